#include "driver/list_form.h"

#include <algorithm>

#include "driver/catalogue_entry.h"
#include "formats/charset.h"
#include "formats/text.h"

namespace sondrix {

namespace {

using Cell = std::string (*)(const CatalogueEntry& e);

std::string count_text(const std::optional<int>& n) {
    return n ? std::to_string(*n) : std::string();
}

std::string duration_text(const CatalogueEntry& e) {
    std::optional<double> seconds;
    if (e.stream.mpeg || e.stream.wave)
        seconds = e.stream.playing_seconds;
    else if (e.playing_time && e.playing_time->available())
        seconds = e.playing_time->seconds;
    if (!seconds) return {};
    std::string text;
    append_format(text, "%.3f", *seconds);
    return text;
}

} // namespace

struct ListColumn {
    std::string_view name;
    const char* heading;
    bool right_aligned;
    Cell cell;
};

namespace {

// The classic columns first, in their order.
const ListColumn all_columns[] = {
    {"path", "PATH", false, nullptr}, // the row's name, made by the table
    {"type", "KIND", false, [](const CatalogueEntry& e) { return e.type_name; }},
    {"channels", "CH", true, [](const CatalogueEntry& e) { return std::to_string(e.channels); }},
    {"song_length_text", "LENGTH", false,
     [](const CatalogueEntry& e) { return e.song_length_text; }},
    {"size", "SIZE", true, [](const CatalogueEntry& e) { return std::to_string(e.size); }},
    {"song_name", "SONG NAME", false,
     [](const CatalogueEntry& e) { return printable_text(e.song_name); }},
    {"md5", "MD5", false, [](const CatalogueEntry& e) { return e.md5.value_or(""); }},
    {"kind_id", "KIND ID", false,
     [](const CatalogueEntry& e) { return e.kind ? std::string(kind_id(*e.kind)) : ""; }},
    {"song_length", "PATTERNS", true,
     [](const CatalogueEntry& e) { return count_text(e.patterns); }},
    {"charset", "CHARSET", false,
     [](const CatalogueEntry& e) { return std::string(charset_id(e.charset)); }},
    {"duration_seconds", "DURATION", true, duration_text},
    {"tracker", "TRACKER", false,
     [](const CatalogueEntry& e) { return printable_text(e.facts.tracker); }},
    {"format_version", "VERSION", false,
     [](const CatalogueEntry& e) { return printable_text(e.facts.format_version); }},
    {"patterns", "STORED", true,
     [](const CatalogueEntry& e) { return count_text(e.facts.patterns); }},
    {"orders", "ORDERS", true, [](const CatalogueEntry& e) { return count_text(e.facts.orders); }},
    {"samples_used", "SAMPLES", true,
     [](const CatalogueEntry& e) { return count_text(e.facts.samples_used); }},
    {"instruments_used", "INSTRUMENTS", true,
     [](const CatalogueEntry& e) { return count_text(e.facts.instruments_used); }},
    {"initial_speed", "SPEED", true,
     [](const CatalogueEntry& e) { return count_text(e.facts.initial_speed); }},
    {"initial_tempo", "TEMPO", true,
     [](const CatalogueEntry& e) { return count_text(e.facts.initial_tempo); }},
    {"channels_used", "USED CH", true,
     [](const CatalogueEntry& e) { return count_text(e.facts.channels_used); }},
    {"subsongs", "SONGS", true,
     [](const CatalogueEntry& e) {
         return e.facts.subsongs.empty() ? std::string() : std::to_string(e.facts.subsongs.size());
     }},
};
constexpr size_t classic_columns = 6;
constexpr size_t md5_column = 6;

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

// A member of an archive is named by its archive's folder and its whole
// name; with -r two archives of the same name in two folders stay apart.
std::string shown_name(const CatalogueEntry& e, bool folders) {
    if (e.member.empty()) return !e.path.empty() ? e.path : e.given;
    size_t slash = e.path.rfind('/');
    if (!folders || slash == std::string::npos) return e.member;
    return e.path.substr(0, slash + 1) + e.member;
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

const ListColumn* list_column(std::string_view name) {
    if (name == "duration") name = "duration_seconds";
    for (const ListColumn& c : all_columns)
        if (c.name == name) return &c;
    return nullptr;
}

std::string list_column_names() {
    std::string names;
    for (const ListColumn& c : all_columns) {
        if (!names.empty()) names += ',';
        names += c.name;
    }
    return names + ",duration";
}

ListTable::ListTable(const ListChoice& choice)
    : aligned_(choice.aligned), folders_(choice.folders), columns_(choice.columns) {
    if (columns_.empty()) {
        for (size_t c = 0; c < classic_columns; ++c) columns_.push_back(&all_columns[c]);
        if (choice.with_hash) columns_.push_back(&all_columns[md5_column]);
    }
}

ListTable::Row ListTable::row_of(const CatalogueEntry& e) const {
    Row row(columns_.size());
    bool error = e.error != CatalogueError::none;
    bool error_written = false;
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c]->cell == nullptr) {
            row[c] = printable_text(shown_name(e, folders_));
        } else if (error) {
            // The reason stands in the first column after the name.
            if (!error_written) row[c] = printable_text(error_text(e));
            error_written = true;
        } else {
            row[c] = columns_[c]->cell(e);
        }
    }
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
    size_t columns = columns_.size();
    if (!header_written_) {
        Row headings;
        for (const ListColumn* c : columns_) headings.push_back(c->heading);
        held_.insert(held_.begin(), std::move(headings));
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
            bool right = columns_[c]->right_aligned;
            if (right) line.append(pad, ' ');
            line += row[c];
            if (!right) line.append(pad, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + '\n';
    }
    header_written_ = true;
    held_.clear();
    return out;
}

} // namespace sondrix
