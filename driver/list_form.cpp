#include "driver/list_form.h"

#include <algorithm>

#include "driver/catalogue_entry.h"
#include "text/charset.h"

namespace sondrix {

namespace {

enum Column : size_t { path, kind, channels, length, size, song_name, md5 };
const char* const headings[] = {"PATH", "KIND", "CH", "LENGTH", "SIZE", "SONG NAME", "MD5"};

bool right_aligned(size_t column) {
    return column == channels || column == size;
}

// Characters on the screen: one per code point, which holds for the
// character sets the texts come from.
size_t text_width(std::string_view s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string error_text(const CatalogueEntry& e) {
    switch (e.error) {
    case CatalogueError::none:
        break;
    case CatalogueError::not_found:
        return "not found";
    case CatalogueError::permission_denied:
        return "permission denied";
    case CatalogueError::not_supported:
        return "not supported";
    case CatalogueError::packed:
        return e.packer == PackedKind::powerpacker ? "packed (PowerPacker)"
                                                   : "packed (Music Module Compressor)";
    case CatalogueError::io:
        return "error: " + e.error_text;
    }
    return {};
}

} // namespace

std::string printable_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<uint8_t>(text[i]);
        size_t length = utf8_sequence_length(text, i);
        bool c1 = length == 2 && c == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0;
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (c < 0x20 || c == 0x7F || c1) {
            out += '?';
            i += length;
        } else {
            out.append(text.data() + i, length);
            i += length;
        }
    }
    return out;
}

ListTable::ListTable(bool aligned, bool with_hash) : aligned_(aligned), hash_(with_hash) {}

ListTable::Row ListTable::row_of(const CatalogueEntry& e) const {
    Row row(hash_ ? md5 + 1 : md5);
    const std::string& shown = !e.member.empty() ? e.member : !e.path.empty() ? e.path : e.given;
    row[path] = printable_text(shown);
    if (e.error != CatalogueError::none) {
        row[kind] = printable_text(error_text(e));
        return row;
    }
    row[kind] = e.type_name;
    row[channels] = std::to_string(e.channels);
    row[length] = e.song_length_text;
    row[size] = std::to_string(e.size);
    row[song_name] = printable_text(e.song_name);
    if (hash_) row[md5] = e.md5.value_or("");
    return row;
}

std::string ListTable::add(const CatalogueEntry& entry) {
    Row row = row_of(entry);
    if (!aligned_) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) line += '\t';
            line += row[c];
        }
        return line + '\n';
    }
    held_.push_back(std::move(row));
    return held_.size() >= block_rows ? aligned_block() : std::string();
}

std::string ListTable::finish() {
    return aligned_ ? aligned_block() : std::string();
}

std::string ListTable::aligned_block() {
    if (held_.empty()) return {};
    size_t columns = hash_ ? md5 + 1 : md5;
    if (!header_written_) {
        held_.insert(held_.begin(), Row(headings, headings + columns));
    }
    widths_.resize(columns, 0);
    for (const Row& row : held_)
        for (size_t c = 0; c < columns; ++c) widths_[c] = std::max(widths_[c], text_width(row[c]));
    std::string out;
    for (const Row& row : held_) {
        std::string line;
        for (size_t c = 0; c < columns; ++c) {
            size_t pad = widths_[c] - text_width(row[c]);
            if (c > 0) line += "  ";
            if (right_aligned(c)) line.append(pad, ' ');
            line += row[c];
            if (!right_aligned(c)) line.append(pad, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + '\n';
    }
    header_written_ = true;
    held_.clear();
    return out;
}

} // namespace sondrix
