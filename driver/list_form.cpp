/*
 * Turns catalogue entries into rows of text, driven by one table of columns that pairs each field
 * name with its heading, its alignment and the function that makes its cell. append_list_row()
 * joins an entry's cells with tabs and uses no shared state, while ListTable either passes such a
 * row on with a line end or splits it again and holds it. Held rows go out in blocks through
 * aligned_block(), which pads them to widths that only grow from block to block. The caller must
 * end with finish(), or the last part of an aligned list is lost.
 */
#include "driver/list_form.h"

#include <algorithm>

#include "driver/catalogue_entry.h"
#include "text/charset.h"
#include "text/text.h"

namespace sondrix {

namespace {

using Cell = std::string (*)(const CatalogueEntry& e);

// An unknown count gives an empty cell, which keeps it apart from a real 0.
std::string count_text(const std::optional<int>& n) {
    return n ? std::to_string(*n) : std::string();
}

// An MPEG or WAVE stream uses its own playing time and never falls back to playing_time; other
// entries have a duration only when playing_time is there and available.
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

// Outside the unnamed namespace because the header declares it and callers hold pointers to it. A
// null cell marks the path column, which append_list_row() fills itself because the name depends
// on the ListChoice as well as on the entry.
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
// Both numbers are positions in all_columns: entries 0 to 5 are the default list and entry 6 is
// the MD5. A new column belongs after these, or the default list changes.
constexpr size_t classic_columns = 6;
constexpr size_t md5_column = 6;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the two bytes C3 A9 count
// as one character.
size_t code_points(std::string_view s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Both ends belong to the range. The tables below must stay sorted and free of overlaps, since
// in_ranges() does a binary search.
struct CodeRange {
    char32_t first;
    char32_t last;
};

// East Asian Wide and Fullwidth, and the emoji shown two cells wide.
constexpr CodeRange wide_ranges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks, joiners, marks of direction and variation selectors.
constexpr CodeRange zero_width_ranges[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A},   {0x064B, 0x065F},   {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x0900, 0x0902},   {0x093A, 0x093A},   {0x093C, 0x093C},
    {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302D},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0x1F3FB, 0x1F3FF}, {0xE0000, 0xE0FFF},
};

// Finds the first range that starts after c; only the one before it can hold c. For 0x231C in
// wide_ranges that is 0x231A to 0x231B, which ends too early, so the answer is no. When c lies
// below the first range there is no range before, hence the test against ranges.
template <size_t N> bool in_ranges(const CodeRange (&ranges)[N], char32_t c) {
    const CodeRange* end = ranges + N;
    const CodeRange* r = std::upper_bound(
        ranges, end, c, [](char32_t value, const CodeRange& range) { return value < range.first; });
    return r != ranges && c <= (r - 1)->last;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new CatalogueError. Only the io case carries text from the entry itself, which is why the caller
// passes the result through printable_text().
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
    // The slash is kept: with the archive "music/set.zip" and the member "a/x.mod" this gives
    // "music/a/x.mod".
    return e.path.substr(0, slash + 1) + e.member;
}

} // namespace

size_t display_cells(std::string_view utf8) {
    size_t cells = 0;
    for (size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<uint8_t>(utf8[i]);
        size_t length = lead < 0x80 ? 1 : utf8_sequence_length(utf8, i);
        if (length <= 1) {
            ++cells; // ASCII, or a byte shown as one replacement character
            ++i;
            continue;
        }
        // The shift leaves just the lead byte's share of the code point: a mask of 0x1F for two
        // bytes, 0x0F for three, 0x07 for four. E3 81 82 starts as 3, becomes 0xC1 and then
        // 0x3042, a wide character of two cells.
        char32_t c = lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
        // Zero width is asked first because some of those ranges, such as 0x3099 to 0x309A, lie
        // inside wide ones and would otherwise count as two cells.
        cells += in_ranges(zero_width_ranges, c) ? 0 : in_ranges(wide_ranges, c) ? 2 : 1;
        i += length;
    }
    return cells;
}

size_t ListTable::width_of(std::string_view text) const {
    return choice_.width == ListChoice::Width::cells ? display_cells(text) : code_points(text);
}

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
            // A C1 control is two bytes long but gives a single '?', as length covers the whole
            // sequence.
            out += '?';
            i += length;
        } else {
            out.append(text.data() + i, length);
            i += length;
        }
    }
    return out;
}

// The result points into the static table, so it can be kept for the whole run. "duration" is only
// another spelling and has no row of its own, which is why list_column_names() adds it by hand.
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

// The default columns are written into the table's own copy of the choice, because add_row() and
// aligned_block() count and index choice_.columns. with_hash matters only here: columns named by
// the caller are taken as they are.
ListTable::ListTable(const ListChoice& choice) : choice_(choice) {
    if (choice_.columns.empty()) {
        for (size_t c = 0; c < classic_columns; ++c) choice_.columns.push_back(&all_columns[c]);
        if (choice_.with_hash) choice_.columns.push_back(&all_columns[md5_column]);
    }
}

void append_list_row(std::string& out, const CatalogueEntry& e, const ListChoice& choice) {
    // Callers may pass a choice whose columns are still empty, so the defaults are worked out
    // again here and must match those of the ListTable constructor.
    std::vector<const ListColumn*> classic;
    const std::vector<const ListColumn*>* columns = &choice.columns;
    if (columns->empty()) {
        for (size_t c = 0; c < classic_columns; ++c) classic.push_back(&all_columns[c]);
        if (choice.with_hash) classic.push_back(&all_columns[md5_column]);
        columns = &classic;
    }
    bool error = e.error != CatalogueError::none;
    bool error_written = false;
    for (size_t c = 0; c < columns->size(); ++c) {
        // Written even when the cell stays empty, so every row has the same number of fields. In
        // the default list a missing file gives its name, a tab, "not found" and four more tabs.
        if (c > 0) out += '\t';
        const ListColumn& column = *(*columns)[c];
        if (column.cell == nullptr) {
            // Every path told apart, whatever its bytes.
            out += escaped_path(shown_name(e, choice.folders), EscapeControls::yes);
        } else if (error) {
            // The reason stands in the first column after the name.
            if (!error_written) out += printable_text(error_text(e));
            error_written = true;
        } else {
            out += column.cell(e);
        }
    }
}

std::string ListTable::add(const CatalogueEntry& entry) {
    std::string fields;
    append_list_row(fields, entry, choice_);
    return add_row(fields);
}

// Takes one row without its line end. Aligned rows are cut at each tab, so a cell must not hold a
// tab of its own.
std::string ListTable::add_row(std::string_view fields) {
    if (!choice_.aligned) return std::string(fields) + '\n';
    Row& row = held_.emplace_back();
    for (size_t at = 0;;) {
        size_t tab = fields.find('\t', at);
        row.emplace_back(fields.substr(at, tab == std::string_view::npos ? tab : tab - at));
        if (tab == std::string_view::npos) break;
        at = tab + 1;
    }
    // Gives each held row exactly one cell per column, which aligned_block() relies on when it
    // indexes row[c].
    row.resize(choice_.columns.size());
    return held_.size() >= block_rows ? aligned_block() : std::string();
}

// Writes the last, partly filled block. If no row was ever added there is no heading line either.
std::string ListTable::finish() {
    return choice_.aligned ? aligned_block() : std::string();
}

std::string ListTable::aligned_block() {
    if (held_.empty()) return {};
    size_t columns = choice_.columns.size();
    if (!header_written_) {
        // The headings join the block as an ordinary first row, so they are measured and padded
        // like the others. This happens for the first block only.
        Row headings;
        for (const ListColumn* c : choice_.columns) headings.push_back(c->heading);
        held_.insert(held_.begin(), std::move(headings));
    }
    // Adds zeros the first time and changes nothing later: the widths of earlier blocks stay as
    // the minimum for this one.
    widths_.resize(columns, 0);
    for (const Row& row : held_)
        for (size_t c = 0; c < columns; ++c) widths_[c] = std::max(widths_[c], width_of(row[c]));
    std::string out;
    for (const Row& row : held_) {
        std::string line;
        for (size_t c = 0; c < columns; ++c) {
            // Cannot wrap below zero, since the loop above measured this same cell with width_of()
            // and kept the largest result.
            size_t pad = widths_[c] - width_of(row[c]);
            if (c > 0) line += "  ";
            bool right = choice_.columns[c]->right_aligned;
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
