// Bytes examined through one format's record alone, as detection, the
// handler, the name reader, the song message and the song walk take them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/byte_source.h"
#include "formats/format.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "tests/test_support.h"

namespace sondrix {
extern const Format digital_tracker_format;
extern const Format digital_symphony_format;
extern const Format madtracker_2_format;
extern const Format cdfm_format;
extern const Format soundtracker_pro_2_format;
extern const Format graoumf_tracker_format;
extern const Format fm_tracker_format;
extern const Format symphonie_format;
} // namespace sondrix

namespace sondrix::test {

struct RecordExamined {
    bool detected = false;
    ModuleInfo info;
    MessageLocator locator;
    std::vector<std::string> message;
    std::optional<PlayingTime> time; // when the record has a song decoder
};

// Runs the record over bytes; the handler and the rest only when its
// detection test takes them, unless told to go on regardless.
inline std::unique_ptr<RecordExamined> examine_with(const Format& format,
                                                    const std::vector<uint8_t>& bytes,
                                                    bool even_undetected = false) {
    auto e = std::make_unique<RecordExamined>();
    MemorySource source(bytes);
    Reader file(source);
    e->info.file_size = bytes.size();
    e->detected = format.detect(Probe(file));
    if (!e->detected && !even_undetected) return e;
    e->info.current_descriptor = format.descriptor;
    Reader stream(source);
    NamePlan plan = format.read(stream, e->info, e->locator);
    Reader names(source);
    lay_out_names(names, plan, e->info);
    if (e->locator.offset != 0) {
        MessageLocator copy = e->locator;
        Reader text(source);
        load_song_message(text, copy, e->info.message);
        for (int i = 0; i < copy.line_count; ++i) {
            MessageLine line = message_line(e->info.message, copy, i);
            e->message.emplace_back(line.text, line.length);
        }
        free_song_message(e->info.message);
    }
    if (format.decode_song != no_song_decoder) {
        Reader song_stream(source);
        std::optional<Song> song = format.decode_song(song_stream, e->info);
        e->time = song ? walk_song(*song) : PlayingTime{};
    }
    return e;
}

// The names of the one list as the listing keeps them.
inline std::vector<std::string> listed_samples(const RecordExamined& e) {
    std::vector<std::string> out;
    for (const ListedName& n : e.info.names.samples) out.push_back(n.text);
    return out;
}

// Every prefix of bytes goes through the record without fault and keeps
// the record within its bounds.
inline void examine_prefixes_with(const Format& format, const std::vector<uint8_t>& bytes) {
    for (size_t n : prefix_lengths(bytes.size())) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        auto e = examine_with(format, prefix, true);
        EXPECT_LE(e->info.name_row_count, name_list_rows) << n;
        EXPECT_LT(strnlen(e->info.song_name, sizeof e->info.song_name), sizeof e->info.song_name);
        if (::testing::Test::HasFailure()) return;
    }
}

} // namespace sondrix::test
