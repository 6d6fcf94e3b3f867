#include "driver/list_form.h"

#include <algorithm>

#include "driver/catalogue_entry.h"
#include "formats/charset.h"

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

void append_list_row(std::string& out, const CatalogueEntry& e, bool with_hash) {
    const std::string& shown = !e.member.empty() ? e.member : !e.path.empty() ? e.path : e.given;
    // Every path told apart, whatever its bytes.
    out += escaped_path(shown, EscapeControls::yes);
    auto field = [&](std::string_view text) { out.append(1, '\t').append(text); };
    if (e.error != CatalogueError::none) {
        field(printable_text(error_text(e)));
        // The empty fields of the other columns.
        out.append(with_hash ? md5 - kind : song_name - kind, '\t');
        return;
    }
    field(e.type_name);
    field(std::to_string(e.channels));
    field(e.song_length_text);
    field(std::to_string(e.size));
    field(printable_text(e.song_name));
    if (with_hash) field(e.md5.value_or(""));
}

std::string ListTable::add(const CatalogueEntry& entry) {
    std::string fields;
    append_list_row(fields, entry, hash_);
    return add_row(fields);
}

std::string ListTable::add_row(std::string_view fields) {
    if (!aligned_) return std::string(fields) + '\n';
    Row& row = held_.emplace_back();
    for (size_t at = 0;;) {
        size_t tab = fields.find('\t', at);
        row.emplace_back(fields.substr(at, tab == std::string_view::npos ? tab : tab - at));
        if (tab == std::string_view::npos) break;
        at = tab + 1;
    }
    row.resize(hash_ ? md5 + 1 : md5);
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
