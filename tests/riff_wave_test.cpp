// RIFF WAVE files: format category, sampling rate, PCM playing time and the
// MPEG details of MPEG data.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

const char* const category_label = "            RIFF WAVE format Category:";
const char* const rate_label = "                           Samplerate:";
const char* const pcm_text = "Microsoft Pulse Code Modulation (PCM)";

ChunkFile wave() {
    ChunkFile f("RIFF", 12, false);
    f.bytes.text(8, "WAVE");
    return f;
}

std::vector<uint8_t> format_record(uint16_t tag, uint16_t channels, uint32_t rate,
                                   uint16_t bits = 16) {
    Bytes b(16);
    b.u16le(0, tag).u16le(2, channels).u32le(4, rate);
    b.u32le(8, rate * channels * bits / 8).u16le(12, uint16_t(channels * bits / 8));
    b.u16le(14, bits);
    return b.data;
}

// A PCM file of exactly the given size: the data chunk takes the rest.
std::vector<uint8_t> pcm_file(uint16_t channels, uint32_t rate, uint16_t bits, size_t size) {
    auto f = wave().chunk("fmt ", format_record(1, channels, rate, bits));
    f.head("data", uint32_t(size - f.bytes.size() - 8));
    f.bytes.reserve(size);
    return f.file();
}

TEST(RiffWave, PcmRowsAndPlayingTime) {
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        size_t size;
        const char* time;
    };
    for (const Case& c :
         {Case{2, 44100, 16, 1764044, "10 Seconds"}, Case{1, 44100, 8, 8820000, "3.20 Minutes"},
          Case{1, 8000, 8, 60 * 8000 + 7999, "60 Seconds"}}) {
        auto e = examine_bytes(pcm_file(c.channels, c.rate, c.bits, c.size), "a.wav");
        ASSERT_EQ(e->kind, Kind::riff_wave);
        EXPECT_STREQ(e->info.current_descriptor.type_name, "RIFF");
        EXPECT_EQ(left_cell(*e, 0), category_label);
        EXPECT_EQ(right_cell(*e, 0), pcm_text);
        EXPECT_EQ(left_cell(*e, 1), rate_label);
        EXPECT_EQ(right_cell(*e, 1), std::to_string(c.rate) + " Hz");
        EXPECT_EQ(e->info.name_row_count, 2);
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels);
        EXPECT_STREQ(e->info.song_length_text, c.time) << c.size;
        EXPECT_EQ(e->locator.offset, 0u);
    }
}

TEST(RiffWave, CategoryTexts) {
    struct Case {
        uint16_t tag;
        const char* text;
    };
    for (const Case& c :
         {Case{0x55, "MPEG Audio"}, Case{0x101, "IBM mu-law"}, Case{0x102, "IBM a-law"},
          Case{0x103, "IBM AVC ADPCM"}, Case{2, "Unknown (   2)"}, Case{0x161, "Unknown ( 161)"},
          Case{0xFFFE, "Unknown (fffe)"}}) {
        auto f = wave().chunk("fmt ", format_record(c.tag, 2, 22050)).chunk("data", "");
        auto e = examine_bytes(f.file());
        EXPECT_EQ(right_cell(*e, 0), c.text);
        EXPECT_EQ(e->info.current_descriptor.channel_count, 2);
        if (c.tag != 0x55) {
            EXPECT_STREQ(e->info.song_length_text, "") << c.text;
        }
    }
}

TEST(RiffWave, ChunksBeforeTheFormatAreSkippedBySize) {
    auto f = wave()
                 .chunk("LIST", std::string(90, 'L'))
                 .chunk("odd ", "abc") // no pad byte follows
                 .chunk("fmt ", format_record(1, 1, 11025, 8))
                 .chunk("data", std::string(11025 * 3, '\x80'));
    auto e = examine_bytes(f.file());
    EXPECT_EQ(right_cell(*e, 0), pcm_text);
    EXPECT_EQ(right_cell(*e, 1), "11025 Hz");
    EXPECT_STREQ(e->info.song_length_text, "3 Seconds");
}

TEST(RiffWave, FormatAfterTheDataIsNeverSeen) {
    auto f = wave().chunk("data", "").chunk("fmt ", format_record(1, 2, 44100));
    auto e = examine_bytes(f.file());
    EXPECT_EQ(right_cell(*e, 0), "Unknown (   0)");
    EXPECT_EQ(right_cell(*e, 1), "0 Hz");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 0);
    EXPECT_STREQ(e->info.song_length_text, "");
}

TEST(RiffWave, NoDataChunkEndsAtTheEndOfTheFile) {
    // The format shows; without audio there is no playing time.
    auto f = wave().chunk("fmt ", format_record(1, 2, 44100)).chunk("LIST", std::string(5000, 'x'));
    auto e = examine_bytes(f.file());
    EXPECT_EQ(right_cell(*e, 0), pcm_text);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 2);
    EXPECT_STREQ(e->info.song_length_text, "");
}

TEST(RiffWave, WorstChunkLengths) {
    // Zero-length chunks are walked through.
    auto zeros = wave();
    for (int i = 0; i < 1000; ++i) zeros.head("zero", 0);
    zeros.chunk("fmt ", format_record(1, 1, 8000, 8)).chunk("data", std::string(16000, 0));
    // 2 s of audio; the 8000 bytes of heads count too (24044 bytes).
    EXPECT_STREQ(examine_bytes(zeros.file())->info.song_length_text, "3 Seconds");
    // Lengths that leave the file end the walk; 0xFFFFFFF4 would bring a
    // 32-bit position back to its own head.
    for (uint32_t length : {0xFFFFFFFFu, 0xFFFFFFF4u, 0x80000000u}) {
        auto f = wave().chunk("fmt ", format_record(1, 1, 8000, 8)).head("LIST", length);
        f.chunk("data", std::string(16000, 0));
        auto e = examine_bytes(f.file());
        EXPECT_EQ(right_cell(*e, 0), pcm_text);
        EXPECT_STREQ(e->info.song_length_text, "") << length;
    }
}

TEST(RiffWave, ShortFormatChunkLendsNothingFromTheNextHead) {
    // Two bytes of format: the tag, and nothing read from the data head.
    auto f = wave().chunk("fmt ", std::vector<uint8_t>{0xFF, 0xFF}).chunk("data", "");
    auto e = examine_bytes(f.file());
    EXPECT_EQ(right_cell(*e, 0), "Unknown (ffff)");
    EXPECT_EQ(right_cell(*e, 1), "0 Hz");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 0);
    // A 14-byte record of PCM has no bits per sample: no bit rate.
    std::vector<uint8_t> record = format_record(1, 1, 8000, 8);
    record.resize(14);
    auto old = wave().chunk("fmt ", record);
    old.chunk("data", std::string(100, 0));
    auto o = examine_bytes(old.file());
    EXPECT_EQ(right_cell(*o, 1), "8000 Hz");
    EXPECT_STREQ(o->info.song_length_text, "");
}

TEST(RiffWave, PcmBitRateIsNotCutTo16Bits) {
    // 32 bits times 2048 channels is 65536: its low 16 bits would be 0.
    auto e = examine_bytes(pcm_file(2048, 1, 32, 65536 * 5 / 8 + 100));
    EXPECT_STREQ(e->info.song_length_text, "5 Seconds");
    EXPECT_EQ(e->info.current_descriptor.channel_count, 0); // low 8 bits of 2048
    // Any factor of 0: no time, and no division.
    EXPECT_STREQ(examine_bytes(pcm_file(2, 44100, 0, 1000))->info.song_length_text, "");
    EXPECT_STREQ(examine_bytes(pcm_file(0, 44100, 16, 1000))->info.song_length_text, "");
    EXPECT_STREQ(examine_bytes(pcm_file(2, 0, 16, 1000))->info.song_length_text, "");
}

// MPEG data: the WAVE rows, an empty row 2, the MPEG rows from row 3.
std::vector<uint8_t> mpeg_wave(const std::vector<uint8_t>& audio) {
    return wave()
        .chunk("fmt ", format_record(0x55, 2, 22050))
        .chunk("fact", std::vector<uint8_t>(4, 0))
        .chunk("data", audio)
        .file();
}

TEST(RiffWave, MpegDataShowsTheMpegDetails) {
    Bytes audio(5000);
    audio.u32be(0, 0xFFF380C4); // MPEG 2 Layer III, 64 kb/s, 22 kHz, mono
    auto bytes = mpeg_wave(audio.data);
    auto e = examine_bytes(bytes);
    EXPECT_EQ(right_cell(*e, 0), "MPEG Audio");
    EXPECT_EQ(right_cell(*e, 1), "22050 Hz");
    EXPECT_EQ(left_cell(*e, 2), "");
    EXPECT_EQ(right_cell(*e, 2), "");
    EXPECT_EQ(left_cell(*e, 3), "*****  MPEG Audio Details  *****");
    EXPECT_EQ(left_cell(*e, 4), "MPEG 2 Layer 3");
    EXPECT_EQ(left_cell(*e, 5), "64 kb/s,   22 kHz, Mono");
    EXPECT_EQ(left_cell(*e, 9), "Emphasis : None");
    EXPECT_EQ(e->info.name_row_count, 10);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 1); // the frame's, not the chunk's
    // The whole file at 64 kb/s.
    EXPECT_EQ(std::string(e->info.song_length_text),
              std::to_string(bytes.size() * 8 / 64000) + " Seconds");

    // With a tag and a track number: eleven rows, the tag beside the details.
    Bytes tagged(5000);
    tagged.u32be(0, 0xFFFB9064);
    size_t t = tagged.size() - 128;
    tagged.text(t, "TAG").text(t + 3, "Wave Title").u8(t + 126, 3).u8(t + 127, 17);
    auto te = examine_bytes(mpeg_wave(tagged.data));
    EXPECT_EQ(right_cell(*te, 3), "      ID3 Tag");
    EXPECT_EQ(right_cell(*te, 5), "Songname: Wave Title");
    EXPECT_EQ(right_cell(*te, 9), "   Genre: Rock");
    EXPECT_EQ(right_cell(*te, 10), "Track no: 3");
    EXPECT_EQ(te->info.name_row_count, 11);
    EXPECT_STREQ(te->info.song_name, "Wave Title");
}

// The values behind the rows, for the machine-readable forms.
TEST(RiffWave, DetailsAsValues) {
    auto pcm = examine_bytes(pcm_file(2, 44100, 16, 1764044), "a.wav");
    ASSERT_TRUE(pcm->info.stream.wave.has_value());
    const WaveDetails& w = *pcm->info.stream.wave;
    EXPECT_EQ(w.format_tag, 1);
    EXPECT_STREQ(w.category, pcm_text);
    EXPECT_EQ(w.sampling_rate_hz, 44100u);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bits_per_sample, 16);
    ASSERT_TRUE(pcm->info.stream.playing_seconds.has_value());
    EXPECT_DOUBLE_EQ(*pcm->info.stream.playing_seconds, 1764044.0 / (44100 * 4));
    EXPECT_FALSE(pcm->info.stream.mpeg.has_value());

    Bytes audio(5000);
    audio.u32be(0, 0xFFF380C4);
    auto mp = examine_bytes(mpeg_wave(audio.data));
    ASSERT_TRUE(mp->info.stream.wave.has_value());
    EXPECT_EQ(mp->info.stream.wave->format_tag, 0x55);
    EXPECT_EQ(mp->info.stream.wave->bits_per_sample, 0) << "PCM only";
    ASSERT_TRUE(mp->info.stream.mpeg.has_value());
    EXPECT_EQ(mp->info.stream.mpeg->bit_rate_kbps, 64);

    auto odd = examine_bytes(wave().chunk("fmt ", format_record(0x1234, 1, 8000)).file());
    ASSERT_TRUE(odd->info.stream.wave.has_value());
    EXPECT_STREQ(odd->info.stream.wave->category, "Unknown");
    EXPECT_FALSE(odd->info.stream.playing_seconds.has_value()) << "no data chunk";
}

TEST(RiffWave, MpegDataWithoutAFrameHeader) {
    // The data chunk ends the file two bytes into the header.
    auto e = examine_bytes(mpeg_wave({0xFF, 0xFB}));
    EXPECT_EQ(right_cell(*e, 0), "MPEG Audio");
    EXPECT_EQ(e->info.name_row_count, 2);
    EXPECT_EQ(e->info.current_descriptor.channel_count, 2);
    EXPECT_STREQ(e->info.song_length_text, "");
}

TEST(RiffWaveCorpus, EveryFileGivesASaneRecord) {
    SONDRIX_REQUIRE_CORPUS(dir);
    auto paths = corpus_files_of_kind(dir, Kind::riff_wave);
    EXPECT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        auto e = examine_bytes(read_file(path));
        ASSERT_EQ(e->kind, Kind::riff_wave) << path;
        EXPECT_EQ(left_cell(*e, 0), category_label) << path;
        EXPECT_EQ(left_cell(*e, 1), rate_label) << path;
        EXPECT_FALSE(right_cell(*e, 0).empty()) << path;
        std::string rate = right_cell(*e, 1);
        EXPECT_EQ(rate.substr(rate.size() - 3), " Hz") << path;
        EXPECT_TRUE(e->info.name_row_count == 2 || e->info.name_row_count >= 10) << path;
        if (right_cell(*e, 0) == pcm_text && e->info.current_descriptor.channel_count > 0) {
            EXPECT_NE(std::string(e->info.song_length_text), "") << path;
        }
    }
}

TEST(RiffWaveCorpus, SpotChecks) {
    SONDRIX_REQUIRE_CORPUS(dir);
    // fmt: PCM, 2 channels, 11025 Hz (2B11), 16 bits; a LIST chunk of 0x5A
    // bytes before the data; 13370 bytes at 352800 bits/s.
    auto pluck = examine_bytes(read_file(dir + "/libpython3.11-testsuite/pluck-pcm16.wav"));
    EXPECT_EQ(right_cell(*pluck, 0), pcm_text);
    EXPECT_EQ(right_cell(*pluck, 1), "11025 Hz");
    EXPECT_EQ(pluck->info.current_descriptor.channel_count, 2);
    EXPECT_STREQ(pluck->info.song_length_text, "0 Seconds");
    // PCM, 2 channels, 44100 Hz (AC44), 16 bits; 723364 bytes: 4 s.
    auto fanfare = examine_bytes(read_file(dir + "/solfege/fanfare.wav"));
    EXPECT_EQ(right_cell(*fanfare, 1), "44100 Hz");
    EXPECT_STREQ(fanfare->info.song_length_text, "4 Seconds");
    // Format tag 6 (A-law), 2 channels, 8000 Hz (1F40): no time.
    auto alaw = examine_bytes(read_file(dir + "/src-taglib/alaw.wav"));
    EXPECT_EQ(right_cell(*alaw, 0), "Unknown (   6)");
    EXPECT_EQ(right_cell(*alaw, 1), "8000 Hz");
    EXPECT_EQ(alaw->info.current_descriptor.channel_count, 2);
    EXPECT_STREQ(alaw->info.song_length_text, "");
    // A "fmt " chunk of 2 bytes (FF FF) right before an empty "data" chunk.
    auto broken = examine_bytes(read_file(dir + "/src-taglib/segfault.wav"));
    EXPECT_EQ(right_cell(*broken, 0), "Unknown (ffff)");
    EXPECT_EQ(right_cell(*broken, 1), "0 Hz");
}

TEST(RiffWaveTruncation, EveryPrefixExaminesCleanly) {
    Bytes audio(600);
    audio.u32be(0, 0xFFFB9064);
    audio.text(600 - 128, "TAG");
    examine_prefixes(mpeg_wave(audio.data), "MPEG in WAVE");
}

} // namespace
} // namespace sondrix::test
