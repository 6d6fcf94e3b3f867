#include <array>

#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// "AmBk" of type 3 with its three sections: the instrument records, one
// song whose first playlist holds `length` entries before `end`, and no
// patterns.
Bytes amos_music_bank(const std::vector<std::string>& instruments, uint16_t length,
                      uint16_t end = 0xFFFE, uint16_t type = 3) {
    Bytes sections;
    sections.add_u16be(uint16_t(instruments.size()));
    for (const std::string& name : instruments) sections.add_zeros(16).add_field(name, 16);
    const uint32_t songs = uint32_t(sections.size());
    sections.add_u16be(1).add_u32be(6);
    const uint16_t playlist = 28;
    for (int c = 0; c < 4; ++c) sections.add_u16be(playlist);
    sections.add_u16be(17).add_u16be(0).add_field("Bank song", 16);
    for (uint16_t i = 0; i < length; ++i) sections.add_u16be(i % 3);
    sections.add_u16be(end);
    const uint32_t patterns = uint32_t(sections.size());
    sections.add_u16be(0);
    Bytes b;
    b.add("AmBk").add_u16be(type).add_u16be(0).add_u32be(0).add("Music   ");
    b.add_u32be(12).add_u32be(12 + songs).add_u32be(12 + patterns).add(sections);
    return b;
}

TEST(AmosMusicBank, SectionsSongAndInstruments) {
    Bytes b = amos_music_bank({"st-00:piano", "st-00:bass"}, 5);
    auto e = examine_bytes(b.data);
    expect_sane_record(*e, Kind::amos_music_bank, &b.data);
    EXPECT_STREQ(e->info.song_name, "Bank song");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
    EXPECT_STREQ(e->info.song_length_text, "5 Patterns");
    EXPECT_EQ(left_cell(*e, 0), "  1  st-00:piano");
    EXPECT_EQ(right_cell(*e, 0), "  2  st-00:bass");
    examine_prefixes(b.data);
    // 0xFFFF ends a playlist too.
    EXPECT_STREQ(examine_bytes(amos_music_bank({}, 3, 0xFFFF).data)->info.song_length_text,
                 "3 Patterns");
    // Another type of bank is no music.
    EXPECT_FALSE(examine_bytes(amos_music_bank({}, 3, 0xFFFE, 2).data)->kind);
}

using TrackWords = std::vector<uint16_t>;
using BankPattern = std::array<TrackWords, 4>;

// A bank of no instruments whose song plays `playlist`, with the patterns
// given as the command words of their four tracks.
Bytes timed_bank(const std::vector<uint16_t>& playlist, const std::vector<BankPattern>& patterns) {
    Bytes sections;
    sections.add_u16be(0);
    const uint32_t songs = uint32_t(sections.size());
    sections.add_u16be(1).add_u32be(6);
    for (int c = 0; c < 4; ++c) sections.add_u16be(28);
    sections.add_u16be(17).add_u16be(0).add_field("timing test", 16);
    for (uint16_t entry : playlist) sections.add_u16be(entry);
    sections.add_u16be(0xFFFF);
    const uint32_t at = uint32_t(sections.size());
    sections.add_u16be(uint16_t(patterns.size()));
    size_t offsets = sections.size();
    sections.add_zeros(patterns.size() * 8);
    for (size_t p = 0; p < patterns.size(); ++p)
        for (size_t c = 0; c < 4; ++c) {
            sections.u16be(offsets + (p * 4 + c) * 2, uint16_t(sections.size() - at));
            for (uint16_t word : patterns[p][c]) sections.add_u16be(word);
            sections.add_u16be(0x8000);
        }
    Bytes b;
    b.add("AmBk").add_u16be(3).add_u16be(0).add_u32be(0).add("Music   ");
    b.add_u32be(12).add_u32be(12 + songs).add_u32be(12 + at).add(sections);
    return b;
}

constexpr uint16_t command(uint8_t c, uint8_t param) {
    return uint16_t(0x8000 | c << 8 | param);
}
constexpr uint16_t wait(uint8_t rows) {
    return command(0x10, rows);
}

// The song as libxmp reads it: 64-row tracks from speed 6 at 125 BPM,
// each ending early breaking from its last row, the tempo command as a
// Protracker F of 100 / parameter, one effect a row, the delay that a
// running effect fills, the jump that ends its track, the repeat that
// loops back to the channel's start.
TEST(AmosMusicBank, PlayingTime) {
    constexpr double row = 0.12;
    const BankPattern empty;
    auto one = [&](const TrackWords& track) {
        return timed_bank({0, 1}, {{track, {}, {}, {}}, empty}).data;
    };
    expect_times({
        {"tracks of 64 rows", timed_bank({0}, {empty}).data, 64 * row},
        {"a track of 32 rows ends the pattern", one({wait(32)}), (32 + 64) * row},
        {"an old note waits its rows", one({0x4000 | 32, 0x01AC}), (32 + 64) * row},
        {"tempo 50: speed 2", one({command(8, 50), wait(64)}), 128 * 2 * 2.5 / 125},
        {"tempo 2: 50 BPM", one({command(8, 2), wait(64)}), 128 * 6 * 2.5 / 50},
        {"a later command takes the row's effect", one({command(8, 50), command(3, 40), wait(64)}),
         128 * row},
        {"a running effect fills the rows waited", one({command(8, 50), command(0xC, 1), wait(64)}),
         128 * row},
        {"a jump on row 0",
         timed_bank({0, 0, 1}, {{TrackWords{command(0x11, 2)}, {}, {}, {}}, empty}).data, 65 * row},
        // The jump ends the track on row 4: row 3 breaks before it.
        {"a jump after row 3", one({wait(4), command(0x11, 0)}), (4 + 64) * row},
        {"repeat 1 on row 4", one({wait(4), command(5, 1), wait(60)}), (5 + 5 + 59 + 64) * row},
        {"an entry past the patterns plays nothing", timed_bank({0, 5}, {empty}).data, 64 * row},
    });
    examine_and_time_prefixes(one({wait(4), command(5, 1), wait(60)}));
}

} // namespace
} // namespace sondrix::test
