// Everything learnt about the current file: filled by the handler and the
// name reader, read by the console report and the viewer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/descriptor.h"
#include "formats/message.h"
#include "formats/module_facts.h"
#include "formats/name_listing.h"
#include "formats/song_walk.h"
#include "formats/stream_details.h"

namespace sondrix {

constexpr int name_list_rows = 256;
constexpr int cell_width = 41; // 40 characters and the terminator

struct NameRow {
    char left[cell_width];
    char right[cell_width];
};

// Where the names read are kept: the rows that the report and the viewer
// show, the listing that the catalogue forms read, or both. A collection's
// run is faster with only what its form reads.
enum class NameKeeping { rows_only, rows_and_listing, listing_only };

struct ModuleInfo {
    uint64_t file_size = 0;
    char file_name[40] = {};
    // With -r in the report: the file's whole name, its folder and any
    // archive around it included; set, like file_name, by whoever opened it.
    std::string shown_path;
    char song_name[41] = {};
    // "%i Patterns" or a playing time; room for the longest time a 64-bit
    // file size can give.
    char song_length_text[32] = {};
    FormatDescriptor current_descriptor{};
    NameRow name_list[name_list_rows] = {};
    int16_t name_row_count = 0;
    // Each instrument's row has its samples beside and below it (a
    // GroupedNames plan), so a line per instrument can stand for them.
    bool names_grouped = false;

    // The names as laid out in name_list, unless only the rows are kept.
    NameListing names;
    NameKeeping name_keeping = NameKeeping::rows_and_listing; // kept by reset

    SongMessage message;
    // MPEG audio and RIFF WAVE files only.
    StreamDetails stream;
    // The song walked for its playing time, when that was asked for (-t).
    std::optional<PlayingTime> playing_time;
    // What the catalogue forms tell beyond the report, when they ask
    // (facts_wanted, kept by reset).
    ModuleFacts facts;
    bool facts_wanted = false;

    // Everything but file_name, which whoever opened the file has set, and
    // name_keeping.
    void reset();

    // Rows are written through these, so that reset clears only the rows a
    // file used rather than all of name_list.
    NameRow& write_row(size_t row) { return write_rows(row, 1)[0]; }
    NameRow* write_rows(size_t first, size_t count) {
        rows_written_ = std::max(rows_written_, first + count);
        return name_list + first;
    }

  private:
    size_t rows_written_ = 0;
};

// Copies text into a cell of the given width, cut and zero-terminated.
void set_cell(char* cell, size_t width, const char* text);

} // namespace sondrix
