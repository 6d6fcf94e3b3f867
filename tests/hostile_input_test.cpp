// The worst inputs for the walks over file data: chunks of length 0 and
// 0xFFFFFFFF, pointers that lead back into the header, counts at their
// largest and string walks over files of nothing but zero lengths. Each
// examination must end (a hang shows as the test's timeout) and leave a
// record within its bounds.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "formats/chunks.h"
#include "tests/song_fixtures.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

constexpr size_t big = 65536;

struct Hostile {
    const char* name;
    std::optional<Kind> kind; // what detection must still say
    std::function<Bytes()> make;
};

// Digitrakker: "DMDL", a version, then chunks of a 2-byte id and a 4-byte
// little-endian length from offset 5.
Bytes digitrakker_head() {
    return Bytes().text(0, "DMDL").u8(4, 0x10);
}

Bytes zero_length_chunks(Bytes b, size_t first, size_t id_size, const std::string& id) {
    for (size_t at = first; at + id_size + 4 <= big; at += id_size + 4)
        b.text(at, id.substr(0, id_size));
    b.reserve(big);
    return b;
}

const Hostile cases[] = {
    {"digitrakker_zero_length_chunks", Kind::digitrakker,
     [] { return zero_length_chunks(digitrakker_head(), 5, 2, "IS"); }},
    {"digitrakker_longest_chunk_first", Kind::digitrakker,
     [] { return digitrakker_head().text(5, "IN").u32le(7, 0xFFFFFFFF).text(11, "song"); }},
    {"digitrakker_message_past_the_end", Kind::digitrakker,
     [] { return digitrakker_head().text(5, "ME").u32le(7, 0xFFFFFFFF).fill(11, 100, 'x'); }},
    {"digitrakker_full_counts_in_a_short_chunk", Kind::digitrakker,
     [] {
         // 255 instruments of 255 samples each, then 255 sample records,
         // all in a few bytes.
         return digitrakker_head()
             .text(5, "II")
             .u32le(7, 3)
             .u8(11, 255)
             .u8(12, 1)
             .u8(13, 255)
             .text(14, "IS")
             .u32le(16, 1)
             .u8(20, 255);
     }},
    {"digitrakker_chunks_repeated", Kind::digitrakker,
     [] {
         // The same sample chunk again and again: each one restarts its table.
         Bytes b = digitrakker_head();
         for (size_t at = 5; at + 8 < big; at += 8)
             b.text(at, "IS").u32le(at + 2, 2).u8(at + 6, 255);
         return b;
     }},
    {"med_pointers_back_to_the_header", Kind::med,
     [] {
         // Song and expansion structures both at offset 0; the annotation
         // and the instrument names claim the largest sizes.
         Bytes b;
         b.text(0, "MMD0").u32be(8, 0).u32be(32, 8);
         b.u32be(8 + 12, 0).u32be(8 + 16, 0xFFFFFFFF);              // annotation: offset 0, longest
         b.u32be(8 + 20, 4).u16be(8 + 24, 0xFFFF).u16be(8 + 26, 0); // stride 0
         b.u32be(8 + 44, 0xFFFFFFFF).u32be(8 + 48, 0xFFFFFFFF);     // song name far away
         b.reserve(1024);
         return b;
     }},
    {"med_pointers_past_the_end", Kind::med,
     [] {
         Bytes b;
         b.text(0, "MMD1").u32be(8, 0xFFFFFFFF).u32be(32, 0xFFFFFFF0);
         return b;
     }},
    {"extreme_tracker_zero_length_strings", Kind::extreme_tracker,
     [] {
         // 255 samples and 65535 patterns, all their names empty strings.
         Bytes b;
         b.text(0, "Extreme").u8(9, 31).u8(10, 255).u16le(11, 0xFFFF).u16le(13, 0xFFFF);
         b.reserve(big);
         return b;
     }},
    {"extreme_tracker_longest_strings", Kind::extreme_tracker,
     [] {
         Bytes b;
         b.text(0, "Extreme").u8(9, 31).u8(10, 255).u16le(11, 0xFFFF);
         b.fill(18 + 17 * 255, 4096, 0xFF);
         return b;
     }},
    {"velvet_studio_full_counts", Kind::velvet_studio,
     [] {
         // 255 instruments, each with 255 samples and envelopes of 255
         // points; lengths of 255 everywhere the walk looks.
         Bytes b;
         b.text(0, "AMShdr").u8(7, 0);
         b.fill(8, 2 + 13, 0xFF);
         b.fill(8 + 2 + 13, 8192, 0xFF);
         return b;
     }},
    {"velvet_studio_zero_lengths", Kind::velvet_studio,
     [] {
         Bytes b;
         b.text(0, "AMShdr").u8(7, 0).u8(8 + 2, 255);
         b.reserve(big);
         return b;
     }},
    {"mikmod_5_full_counts", Kind::mikmod,
     [] {
         // 255 instruments of 255 samples, every string length 0xFFFF.
         Bytes b;
         b.text(0, "UN05").u8(4, 32).u16le(13, 0xFFFF);
         b.fill(306, 8192, 0xFF);
         return b;
     }},
    {"mikmod_1_zero_lengths", Kind::mikmod,
     [] {
         Bytes b;
         b.text(0, "UN01").u16le(11, 0xFFFF);
         b.reserve(big);
         return b;
     }},
    {"fasttracker_2_headers_of_size_0", Kind::fasttracker_2,
     [] {
         // 65535 patterns with header length 0 and no data, then 255
         // instruments of 16 samples whose headers all have size 0.
         Bytes b;
         b.text(0, "Extended Module:").u16le(58, 0x0104).u32le(60, 0);
         b.u16le(64, 0xFFFF).u16le(66, 0).u16le(68, 32).u16le(70, 0xFFFF).u16le(72, 0xFFFF);
         b.u16le(60 + 27, 16);
         b.reserve(4096);
         return b;
     }},
    {"fasttracker_2_longest_sizes", Kind::fasttracker_2,
     [] {
         Bytes b;
         b.text(0, "Extended Module:").u16le(58, 0x0104).u32le(60, 20);
         b.u16le(70, 0xFFFF).u16le(72, 0xFFFF);
         // Each pattern says 0xFFFFFFFF header bytes.
         b.u32le(80, 0xFFFFFFFF).u16le(87, 0xFFFF);
         b.fill(89, 2048, 0xFF);
         return b;
     }},
    {"impulse_tracker_pointers_back_and_away", Kind::impulse_tracker,
     [] {
         // Largest counts; the pointers lead to the header, to themselves
         // and past any file; the message is as long as it can be, at the end.
         Bytes b;
         b.text(0, "IMPM").u16le(32, 0xFFFF).u16le(34, 0xFFFF).u16le(36, 0xFFFF);
         b.u16le(44, 4).u16le(46, 1).u16le(54, 0xFFFF).u32le(56, 0xFFFFFFFF);
         b.fill(192, 0xFFFF, 0); // no end mark in the order list
         for (size_t at = 192 + 0xFFFF; at < 192 + 0xFFFF + 2048; at += 12)
             b.u32le(at, 0).u32le(at + 4, static_cast<uint32_t>(at)).u32le(at + 8, 0xFFFFFFFF);
         return b;
     }},
    {"farandole_longest_text_and_samples", Kind::farandole,
     [] {
         // The text length at its largest, every sample present, each
         // claiming 0xFFFFFFFF bytes of data.
         Bytes b;
         b.text(0, "FAR\xFE").u16le(47, 0xFFFF).u16le(96, 0xFFFF);
         b.fill(98 + 0xFFFF + 259, 512, 0xFF);
         return b;
     }},
    {"riff_zero_length_chunks", Kind::riff_wave,
     [] {
         Bytes b;
         b.text(0, "RIFF").u32le(4, 0xFFFFFFFF).text(8, "WAVE");
         return zero_length_chunks(b, 12, 4, "LIST");
     }},
    {"riff_longest_chunks", Kind::riff_wave,
     [] {
         Bytes b;
         b.text(0, "RIFF").u32le(4, 0xFFFFFFFF).text(8, "WAVE");
         b.text(12, "fmt ").u32le(16, 0xFFFFFFFF).text(20, "data").u32le(24, 0xFFFFFFFF);
         b.reserve(64);
         return b;
     }},
    {"oktalyzer_zero_length_chunks", Kind::oktalyzer,
     [] {
         Bytes b;
         b.text(0, "OKTASONG");
         return zero_length_chunks(b, 8, 4, "SAMP");
     }},
    {"oktalyzer_longest_chunks", Kind::oktalyzer,
     [] {
         Bytes b;
         b.text(0, "OKTASONG").text(8, "CMOD").u32be(12, 0xFFFFFFFF).text(16, "SAMP");
         b.u32be(20, 0xFFFFFFFF);
         b.reserve(512);
         return b;
     }},
    {"mpeg_headers_without_frames", Kind::mpeg_audio,
     [] {
         // Frame heads everywhere that give no length, and a tag mark at the end.
         Bytes b;
         for (size_t at = 0; at + 4 <= big; at += 4) b.u8(at, 0xFF).u8(at + 1, 0xF0);
         b.text(big - 128, "TAG");
         return b;
     }},
    {"mpeg_shorter_than_its_tag", Kind::mpeg_audio,
     [] { return Bytes().u8(0, 0xFF).u8(1, 0xFB).text(2, "TAG"); }},
    {"ultra_tracker_longest_text", Kind::ultra_tracker,
     [] {
         Bytes b;
         b.text(0, "MAS_UTrack_V004").u8(47, 255);
         b.reserve(2048);
         return b;
     }},
    {"multitracker_full_counts", Kind::multitracker,
     [] {
         Bytes b;
         b.text(0, "MTM").fill(24, 10, 0xFF);
         b.reserve(4096);
         return b;
     }},
    {"general_digital_music_tables_in_the_header", Kind::general_digital_music,
     [] {
         // Every offset 0, every count at its largest: the tables are the header.
         Bytes b;
         b.text(0, "GDM\xFE").text(71, "GMFS").u8(81, 0).fill(82, 31, 255);
         b.u8(122, 255).u8(127, 255).u8(136, 255).u32le(141, 0xFFFFFFFF);
         b.reserve(big);
         return b;
     }},
    {"dsmi_amf_full_counts", Kind::dsmi_amf,
     [] {
         // 255 orders of 32 tracks, every track number and map entry 0xFFFF.
         Bytes b;
         b.text(0, "AMF\x0E").u8(36, 255).u8(37, 255).u16le(38, 0xFFFF).u8(40, 32);
         b.fill(41, big - 41, 0xFF);
         return b;
     }},
    {"imago_orpheus_full_counts", Kind::imago_orpheus,
     [] {
         // 65535 patterns of no length, 255 instruments of 65535 samples.
         Bytes b;
         b.u16le(32, 256).u16le(34, 0xFFFF).u16le(36, 255).u8(49, 125).u8(51, 48);
         b.text(60, "IM10");
         for (size_t c = 1; c < 32; ++c) b.u8(64 + c * 16 + 15, 2);
         b.reserve(big);
         for (size_t at = 832 + 2 * 0xFFFF; at + 384 <= big; at += 384) b.u16le(at + 378, 0xFFFF);
         return b;
     }},
    {"epic_psm_zero_length_chunks", Kind::epic_psm,
     [] {
         Bytes b = Bytes().text(0, "PSM ").text(8, "FILE");
         b.text(12, "SONG").u32le(16, 20).u8(30, 64).text(31, "OPLH").u32le(35, 0xFFFFFFFF);
         return zero_length_chunks(b, 39, 4, "PBOD");
     }},
    {"dsik_dsm_zero_length_chunks", Kind::dsik_dsm,
     [] {
         Bytes b = Bytes().text(0, "RIFF").text(8, "DSMF").text(12, "SONG").u32le(16, 192);
         b.u16le(20 + 36, 128).u16le(20 + 42, 16).fill(20 + 64, 128, 0);
         return zero_length_chunks(b, 20 + 192, 4, "PATT");
     }},
    {"digibooster_pro_zero_length_chunks", Kind::digibooster_pro,
     [] { return zero_length_chunks(Bytes().text(0, "DBM0").u8(4, 2), 8, 4, "PATT"); }},
    {"digibooster_pro_full_counts_and_longest_lengths", Kind::digibooster_pro,
     [] {
         // 65535 of everything; a song of 65535 orders; patterns of 65535
         // rows whose packed sizes are the largest.
         Bytes b;
         b.text(0, "DBM0").u8(4, 2).text(8, "INFO").u32be(12, 10).fill(16, 10, 0xFF);
         b.text(26, "SONG").u32be(30, 0xFFFFFFFF).u16be(34 + 44, 0xFFFF);
         b.reserve(4096);
         b.text(4096, "PATT").u32be(4100, 64).u16be(4104, 0xFFFF).u32be(4106, 0xFFFFFFFF);
         b.reserve(8192);
         return b;
     }},
    {"digi_booster_full_counts", Kind::digi_booster,
     [] {
         // 256 packed patterns, each claiming 65535 bytes.
         Bytes b;
         b.bytes(0, {'D', 'I', 'G', 'I', ' ', 'B', 'o', 'o', 's', 't',
                     'e', 'r', ' ', 'm', 'o', 'd', 'u', 'l', 'e', 0});
         b.u8(25, 8).u8(26, 1).u8(46, 255).u8(47, 127).fill(48, 128, 255);
         for (size_t at = 1572; at + 2 <= big; at += 2) b.u16be(at, 0xFFFF);
         return b;
     }},
    {"old_med_med4_full_counts", Kind::old_med,
     [] {
         // Every mask bit set over records of nothing, then 65535 blocks
         // and orders.
         Bytes b;
         b.text(0, "MED\x04").u8(4, 0xFF).fill(5, 8, 0xFF);
         for (size_t at = 13; at + 2 <= 13 + 64 * 2; at += 2) b.u8(at, 0x7F).u8(at + 1, 0);
         b.fill(13 + 128, 4, 0xFF).reserve(big);
         return b;
     }},
    {"old_med_med3_names_without_ends", Kind::old_med,
     [] { return Bytes().text(0, "MED\x03").fill(4, big - 4, 'a'); }},
    {"protracker_36_chunks_of_every_length", Kind::protracker_36,
     [] {
         Bytes b;
         b.text(0, "FORM").text(8, "MODL").text(12, "VERS").u32be(16, 0);
         b.text(20, "PTDT").u32be(24, 0xFFFFFFFF).reserve(2048);
         return b;
     }},
    {"soundtracker_26_every_track_the_last", Kind::soundtracker_26,
     [] {
         Bytes b;
         b.u8(950, 128).u8(951, 255).fill(952, 512, 255).bytes(1464, {'M', 'T', 'N', 0});
         return b.reserve(4096);
     }},
    {"digital_tracker_zero_length_chunks", Kind::digital_tracker,
     [] { return zero_length_chunks(Bytes().text(0, "D.T.").u32be(4, 14), 22, 4, "DAPT"); }},
    {"digital_tracker_longest_sample_list", Kind::digital_tracker,
     [] {
         return Bytes()
             .text(0, "D.T.")
             .u32be(4, 14)
             .text(22, "INST")
             .u32be(26, 0xFFFFFFFF)
             .u16be(30, 0xFFFF)
             .reserve(big);
     }},
    {"digital_symphony_packed_blocks_of_noise", Kind::digital_symphony,
     [] {
         // The most orders, tracks and channels, every block LZW-packed
         // noise, every sample of the longest sigma-delta data.
         Bytes b;
         b.text(0, std::string("\x02\x01\x13\x13\x14\x12\x01\x0B", 8)).u8(8, 1).u8(9, 8);
         b.u16le(10, 4096).u16le(12, 4096).u8(14, 0xFF).u8(15, 0xFF).u8(16, 0xFF);
         for (int i = 0; i < 63; ++i) b.add_u8(0x3F).add({0xFF, 0xFF, 0xFF});
         b.add_u8(0).add_zeros(8).add_u8(1);
         for (size_t i = 0; b.size() < big; ++i) b.add_u8(uint8_t(i * 151 + 7));
         return b;
     }},
    {"madtracker_2_longest_patterns_and_automation", Kind::madtracker_2,
     [] {
         Bytes b;
         b.text(0, "MT20").u16le(8, 0x0250).u16le(106, 256).u16le(110, 0xFFFF).u16le(112, 64);
         b.u32le(118, 0x1B).u16le(122, 255).u16le(124, 3999).reserve(386);
         for (size_t at = 386; at + 6 <= big; at += 6) b.u16le(at, 0xFFFF).u32le(at + 2, 0);
         return b;
     }},
    {"soundtracker_pro_2_most_samples_in_no_room", Kind::soundtracker_pro_2,
     [] {
         Bytes b;
         b.text(0, "STP3").u16be(4, 2).u8(6, 128).u16be(140, 1).u16be(148, 50).u16be(200, 3999);
         for (size_t at = 204; at + 6 <= big; at += 6) b.u16be(at, 1).u32be(at + 2, 2);
         return b;
     }},
    {"graoumf_tracker_zero_length_chunks", Kind::graoumf_tracker,
     [] {
         Bytes b;
         b.text(0, "GT2").u8(3, 6).u32be(4, 236).u16be(202, 2000);
         return zero_length_chunks(b, 236, 4, "PATD");
     }},
    {"symphonie_runs_at_their_longest", Kind::symphonie,
     [] {
         // An event block whose runs unpack 170 times over, then a block of
         // the longest length.
         Bytes b;
         b.text(0, "SymM").u32be(4, 1).u32be(8, 0xFFFFFFFF).u32be(12, 256);
         b.add_u32be(uint32_t(-2)).add_u32be(1024).add_u32be(uint32_t(-13));
         size_t length_at = b.size();
         b.add_u32be(0).add("PACK\xFF\xFF").add_u32be(0xFFFFFFFF);
         while (b.size() + 7 < big) b.add({1, 255, 9, 9, 9, 9});
         b.add_u8(0xFF).u32be(length_at, uint32_t(b.size() - length_at - 4));
         return b.add_u32be(uint32_t(-14)).add_u32be(0xFFFFFFFF);
     }},
};

void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

class HostileInput : public ::testing::TestWithParam<Hostile> {};

void expect_bounded(const Examined& e) {
    EXPECT_GE(e.info.name_row_count, 0);
    EXPECT_LE(e.info.name_row_count, name_list_rows);
    EXPECT_LE(e.message.size(), size_t(max_message_lines));
}

// The song walk over the same bytes ends, with a time that is a number.
void expect_walk_ends(const std::vector<uint8_t>& bytes) {
    PlayingTime t = time_of(bytes);
    EXPECT_TRUE(std::isfinite(t.seconds));
    EXPECT_GE(t.seconds, 0);
}

TEST_P(HostileInput, ExaminationEndsWithABoundedRecord) {
    const Hostile& c = GetParam();
    Bytes bytes = c.make();
    auto e = examine_bytes(bytes.data);
    EXPECT_EQ(e->kind, c.kind);
    expect_bounded(*e);
    expect_walk_ends(bytes.data);
    if (e->kind) {
        EXPECT_NE(e->report.find("Moduletype:"), std::string::npos);
    }
}

// Every length the file may have been cut at, in coarse steps past the
// headers, so each walk also meets the end of the file in the middle.
TEST_P(HostileInput, CutOffCopiesEnd) {
    Bytes bytes = GetParam().make();
    for (size_t n = 0; n < bytes.size(); n += (n < 1200 ? 1 : 4093)) {
        std::vector<uint8_t> cut(bytes.data.begin(),
                                 bytes.data.begin() + static_cast<std::ptrdiff_t>(n));
        auto e = examine_bytes(cut);
        expect_bounded(*e);
        expect_walk_ends(cut);
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, HostileInput, ::testing::ValuesIn(cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The chunk walk itself: it always moves forward and ends at the file's end.
struct WalkResult {
    int chunks = 0;
    uint64_t last_head = 0;
};

WalkResult walk(const Bytes& b, ChunkLayout layout,
                std::function<ChunkStep(Reader&, const Chunk&)> on_chunk = nullptr) {
    MemorySource source(b.data);
    Reader file(source);
    WalkResult r;
    walk_chunks(file, layout, [&](const Chunk& chunk) {
        ++r.chunks;
        EXPECT_GE(chunk.data_start, r.last_head);
        r.last_head = chunk.data_start;
        return on_chunk ? on_chunk(file, chunk) : ChunkStep::next;
    });
    return r;
}

TEST(ChunkWalk, ZeroLengthChunksAreEachVisitedOnce) {
    Bytes b(6000);
    EXPECT_EQ(walk(b, {0, 4, true}).chunks, 6000 / 8);
    EXPECT_EQ(walk(b, {0, 2, false}).chunks, 6000 / 6);
}

TEST(ChunkWalk, LongestLengthEndsTheWalk) {
    Bytes b(64);
    b.text(0, "AAAA").u32le(4, 0xFFFFFFFF);
    EXPECT_EQ(walk(b, {0, 4, false}).chunks, 1);
    b.u32be(4, 0xFFFFFFFF);
    EXPECT_EQ(walk(b, {0, 4, true}).chunks, 1);
}

TEST(ChunkWalk, LengthThatWrapsPastTheFileEndsTheWalk) {
    // A length that would bring a 32-bit sum back to the start.
    Bytes b(64);
    b.text(8, "AAAA").u32le(12, 0xFFFFFFFF - 15);
    EXPECT_EQ(walk(b, {8, 4, false}).chunks, 1);
}

TEST(ChunkWalk, HandlingThatSeeksBackDoesNotRestartTheWalk) {
    Bytes b(4000);
    for (size_t at = 0; at < 4000; at += 16) b.text(at, "BACK").u32le(at + 4, 8);
    WalkResult r = walk(b, {0, 4, false}, [](Reader& file, const Chunk&) {
        file.seek(0); // a handler reading an earlier header again
        uint32_t v;
        file.u32le(v);
        return ChunkStep::next;
    });
    EXPECT_EQ(r.chunks, 4000 / 16);
}

TEST(ChunkWalk, HeadCutByTheEndEndsTheWalk) {
    Bytes b(13);
    b.text(0, "AAAA").u32le(4, 0);
    EXPECT_EQ(walk(b, {0, 4, false}).chunks, 1); // 5 bytes left: no whole head
}

} // namespace
} // namespace sondrix::test
