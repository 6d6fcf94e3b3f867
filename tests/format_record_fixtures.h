// Examining bytes through one format's record: its detection test, its
// handler with the name reader, the song message and the song walk, as an
// examination does once the record is in the ordered list.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_source.h"
#include "formats/detect.h"
#include "formats/format.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/reader.h"
#include "formats/song_walk.h"
#include "tests/test_support.h"

namespace sondrix::test {

// The PC tracker formats of these tests.
constexpr Kind pc_kinds[] = {Kind::general_digital_music,
                             Kind::dsmi_amf,
                             Kind::imago_orpheus,
                             Kind::epic_psm,
                             Kind::asylum_amf,
                             Kind::epic_psm16,
                             Kind::dsik_dsm};
inline bool is_pc_format(const Format* f) {
    return f != nullptr &&
           std::find(std::begin(pc_kinds), std::end(pc_kinds), f->kind) != std::end(pc_kinds);
}

// Every format, in the order detection tries them.
inline std::span<const Format* const> all_formats() {
    return formats_in_detection_order();
}

// The format whose detection test takes the bytes first, or none.
inline const Format* detected_format(const std::vector<uint8_t>& bytes) {
    MemorySource source(bytes);
    Reader file(source);
    Probe probe(file);
    for (const Format* f : formats_in_detection_order())
        if (f->detect(probe)) return f;
    return nullptr;
}

// The classic kind that detection finds without the formats beyond them.
inline std::optional<Kind> classic_kind(const std::vector<uint8_t>& bytes) {
    constexpr int classic_kinds = 27;
    MemorySource source(bytes);
    Reader file(source);
    Probe probe(file);
    for (const Format* f : formats_in_detection_order())
        if (kind_number(f->kind) <= classic_kinds && f->detect(probe)) return f->kind;
    return std::nullopt;
}

struct RecordExamined {
    const Format* format = nullptr; // none: no test took the file
    std::unique_ptr<ModuleInfo> info = std::make_unique<ModuleInfo>();
    MessageLocator locator;
    std::vector<std::string> message;
    std::optional<PlayingTime> time;

    const FormatDescriptor& descriptor() const { return info->current_descriptor; }
    std::string left(int row) const { return info->name_list[row].left; }
    std::string right(int row) const { return info->name_list[row].right; }
};

// The first of the formats whose test takes the bytes reads them.
inline RecordExamined examine_with(std::span<const Format* const> formats,
                                   const std::vector<uint8_t>& bytes) {
    RecordExamined e;
    MemorySource source(bytes);
    Reader file(source);
    e.info->reset();
    e.info->file_size = bytes.size();
    {
        Probe probe(file);
        for (const Format* f : formats)
            if (f->detect(probe)) {
                e.format = f;
                break;
            }
    }
    if (e.format == nullptr) return e;
    e.info->current_descriptor = e.format->descriptor;
    Reader stream(source);
    NamePlan plan = e.format->read(stream, *e.info, e.locator);
    Reader names(source);
    lay_out_names(names, plan, *e.info);
    if (e.locator.offset != 0 &&
        load_song_message(stream, e.locator, e.info->message) == MessageLoad::loaded)
        for (int i = 0; i < e.locator.line_count; ++i) {
            MessageLine line = message_line(e.info->message, e.locator, i);
            e.message.emplace_back(line.text, line.length);
        }
    if (e.format->decode_song != no_song_decoder) {
        Reader song_stream(source);
        std::optional<Song> song = e.format->decode_song(song_stream, *e.info);
        if (song) e.time = walk_song(*song);
    }
    return e;
}

inline RecordExamined examine_with(const Format& format, const std::vector<uint8_t>& bytes) {
    const Format* one[] = {&format};
    return examine_with(one, bytes);
}

// The names the record shows are within their cells, a file taken by one
// of these formats is taken by no classic kind, and the whole examination
// reports it.
inline void expect_sane(const RecordExamined& e, const std::vector<uint8_t>& bytes) {
    EXPECT_FALSE(classic_kind(bytes).has_value());
    ASSERT_NE(e.format, nullptr);
    std::unique_ptr<Examined> whole = examine_bytes(bytes);
    EXPECT_EQ(whole->kind, e.format->kind);
    EXPECT_NE(whole->report.find(std::string("Moduletype: ") + e.format->descriptor.type_name),
              std::string::npos);
    EXPECT_STREQ(e.descriptor().type_name, e.format->descriptor.type_name);
    EXPECT_LE(e.info->name_row_count, name_list_rows);
    for (int row = 0; row < name_list_rows; ++row) {
        EXPECT_LT(std::strlen(e.info->name_list[row].left), size_t(cell_width));
        EXPECT_LT(std::strlen(e.info->name_list[row].right), size_t(cell_width));
    }
    EXPECT_LT(std::strlen(e.info->song_name), sizeof e.info->song_name);
}

// Every prefix of a file is examined without fault.
inline void examine_every_prefix(const std::vector<uint8_t>& bytes) {
    for (size_t n : prefix_lengths(bytes.size())) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
        RecordExamined e = examine_with(all_formats(), prefix);
        if (e.format != nullptr) {
            EXPECT_LE(e.info->name_row_count, name_list_rows) << n;
            if (e.time) {
                EXPECT_GE(e.time->seconds, 0.0) << n;
            }
        }
    }
}

} // namespace sondrix::test
