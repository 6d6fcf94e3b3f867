// The smallest files of each ripped and packed Protracker form that its
// test takes: one sample of 16 bytes looping one word, the other samples
// empty, one position, empty patterns. The example files and the tests
// build on them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/byte_image.h"

namespace sondrix::packer_images {

constexpr size_t samples = 31;
constexpr uint16_t sample_words = 8;

// The 8-byte record most packers keep: length, finetune, volume, loop
// start and loop length, in words.
inline void sample_8(ByteImage& m, size_t at, uint16_t words) {
    m.u16be(at, words).u8(at + 2, 0).u8(at + 3, words ? 64 : 0).u16be(at + 4, 0).u16be(at + 6, 1);
}
inline void samples_8(ByteImage& m, size_t at, size_t count = samples) {
    for (size_t i = 0; i < count; ++i) sample_8(m, at + i * 8, i == 0 ? sample_words : 0);
}

// The Protracker header: song name, 31 named 30-byte records, song
// length, restart byte, position list.
inline void protracker_header(ByteImage& m, std::string_view title, std::string_view sample,
                              size_t records_at = 20) {
    m.text(0, title);
    for (size_t i = 0; i < samples; ++i) {
        size_t at = records_at + i * 30;
        if (i == 0) m.text(at, sample).u16be(at + 22, sample_words).u8(at + 25, 64);
        m.u16be(at + 28, 1);
    }
    m.u8(950, 1).u8(951, 0x7F);
}

inline ByteImage the_player_4() {
    ByteImage m;
    return m.text(0, "P40A").u8(4, 1).u8(5, 1).u8(6, 1).reserve(64);
}

// The Player 5.0a and later: a second pattern that 6.0a's list names (5.0a
// counts positions in twos), and for 6.1a a code that only it knows.
enum class Player { p50, p60, p61 };
inline ByteImage the_player(Player version) {
    ByteImage m;
    const uint8_t patterns = version == Player::p50 ? 1 : 2;
    const size_t positions_at = 4 + 6 + patterns * 8;
    const size_t notes_at = positions_at + 2;
    const size_t sample_data = notes_at + (version == Player::p61 ? 1 : 0);
    m.u16be(0, static_cast<uint16_t>(sample_data)).u8(2, patterns).u8(3, 1);
    m.u16be(4, sample_words).u8(7, 64).u16be(8, 0xFFFF);
    m.u8(positions_at, version == Player::p50 ? 0 : 1).u8(positions_at + 1, 0xFF);
    if (version == Player::p61) m.u8(notes_at, 0x7F);
    return m.reserve(positions_at + 128 + 16);
}

inline ByteImage pha_packer() {
    ByteImage m;
    for (size_t i = 0; i < samples; ++i) {
        size_t at = i * 14;
        m.u16be(at, i == 0 ? sample_words : 0).u8(at + 3, i == 0 ? 64 : 0).u32be(at + 8, 0x3C0);
    }
    for (size_t i = 0; i < 128; ++i) m.u32be(448 + i * 4, i == 0 ? 2024 : 1000);
    return m.reserve(2100);
}

inline ByteImage digital_illusions() {
    ByteImage m;
    m.u16be(0, 1).u32be(2, 22).u32be(6, 24).u32be(10, 100);
    m.u16be(14, sample_words).u8(17, 64);
    m.u8(22, 0).u8(23, 0xFF);
    return m.reserve(120);
}

inline ByteImage promizer(bool v18a) {
    ByteImage m;
    m.bytes(0, {0x60, 0x38, 0x60, 0x00, 0x00, 0xA0, 0x60, 0x00, 0x01, 0x3E, 0x60, 0x00, 0x01, 0x0C,
                0x48, 0xE7});
    m.u8(21, v18a ? 0xD2 : 0xCE).u8(36, v18a ? 0x11 : 0x10).u8(37, v18a ? 0x00 : 0xFC);
    samples_8(m, v18a ? 4464 : 4460);
    m.u16be(v18a ? 4712 : 4708, 4);
    return m.reserve(4800);
}

inline ByteImage startrekker_packer() {
    ByteImage m;
    m.text(0, "Star Pack");
    samples_8(m, 20);
    m.u16be(268, 4).u32be(784, 788).fill(788, 4, 0x80);
    return m.reserve(800);
}

// ProPacker 1.0 keeps whole tracks, 2.1 and 3.0 words that point into a
// table of notes; 3.0's words are byte offsets, so its table is longer.
enum class ProPacker { pp10, pp21, pp30 };
inline ByteImage propacker(ProPacker version) {
    ByteImage m;
    samples_8(m, 0);
    m.u8(248, 1).u8(249, 0x7F);
    if (version == ProPacker::pp10) return m.reserve(1024);
    bool pp30 = version == ProPacker::pp30;
    if (pp30) m.u16be(762 + 2, 4);
    m.u32be(762 + 128, pp30 ? 8 : 4);
    return m.reserve(762 + 128 + 4 + 8 + 16);
}

inline ByteImage tracker_packer(int version, std::string_view title) {
    ByteImage m;
    if (version == 1) {
        m.text(0, "MEXX").u32be(4, 1024).text(8, title).u32be(28, 600);
        for (size_t i = 0; i < samples; ++i)
            m.u8(32 + i * 8 + 1, i == 0 ? 64 : 0).u16be(32 + i * 8 + 2, i == 0 ? sample_words : 0);
        return m.u16be(280, 0).reserve(1024);
    }
    m.text(0, version == 2 ? "MEXX_TP2" : "CPLX_TP3").text(8, title).u16be(28, 8);
    m.u8(31, 64).u16be(32, sample_words).u16be(36, 1).u8(39, 1);
    return m.reserve(1024);
}

inline ByteImage tagged_protracker(std::string_view tag, std::string_view title,
                                   std::string_view sample) {
    ByteImage m;
    protracker_header(m, title, sample);
    return m.text(1080, tag).reserve(1084 + 1024 + 2 * sample_words);
}

// Unic Tracker under a tag of zeros, or under Protracker's, where only
// the file's size, that of Unic's patterns and the samples, tells them
// apart.
inline ByteImage unic_tracker(std::string_view title, std::string_view sample,
                              std::string_view tag = {}) {
    ByteImage m;
    protracker_header(m, title, sample);
    if (tag.empty()) m.u32be(1080, 0);
    return m.text(1080, tag).reserve(1084 + 768 + 16);
}

inline ByteImage power_music(std::string_view title, std::string_view sample) {
    ByteImage m;
    protracker_header(m, title, sample);
    return m.u8(951, 0xFF).text(1080, "!PM!").reserve(1084 + 1024 + 16);
}

// Polka Packer: 18-byte sample names, each followed by an address that is
// not 0.
inline ByteImage polka_packer(std::string_view sample) {
    ByteImage m;
    protracker_header(m, "", sample);
    for (size_t i = 0; i < samples; ++i) m.u32be(20 + i * 30 + 18, 0x10000);
    return m.text(1080, "PWR.").reserve(1084 + 1024 + 16);
}

// NoiseRunner: records of 16 bytes, one sample; the empty samples point
// at 200, a byte that Protracker's table reads as a volume past 64.
inline ByteImage noiserunner() {
    ByteImage m;
    m.u8(1, 64).u16be(6, sample_words).u16be(12, 1);
    for (size_t i = 1; i < samples; ++i) m.u32be(i * 16 + 2, 200).u32be(i * 16 + 8, 200);
    return m.u8(950, 1).u8(951, 0x7F).text(1080, "M.K.").reserve(1084 + 1024 + 16);
}

// Promizer 0.1: one pattern of 1024 bytes.
inline ByteImage promizer_01() {
    ByteImage m;
    samples_8(m, 0);
    m.u16be(248, 4).u32be(762, 1024);
    return m.reserve(766 + 1024 + 16);
}

// Promizer 2.0: the replayer's first words and a byte of its periods.
inline ByteImage promizer_20() {
    ByteImage m;
    m.u32be(0, 0x60000016).u32be(4, 0x60000140).u16be(0x16, 0x4E75).u32be(0x18, 0x48E77FFE);
    m.u8(5094, 0x03).u16be(5200, 2);
    samples_8(m, 5458);
    return m.reserve(5714 + 16);
}

inline ByteImage promizer_40() {
    ByteImage m;
    m.text(0, "PM40").u32be(4, 1);
    samples_8(m, 264);
    return m.u32be(512, 524).reserve(540);
}

// Channel Player: one sample record, one position, 16 bytes of tracks;
// 2 has a command 0x80 in them, 3 also four channels of it in a row.
inline ByteImage channel_player(int version) {
    ByteImage m;
    const uint16_t table = 10 + 16, list = version == 1 ? 4 : 8, tracks = 16;
    m.u16be(0, table).u16be(2, list).u16be(4, tracks).u32be(6, sample_words * 2);
    m.u16be(14, sample_words).u16be(16, 64).u16be(22, 1);
    const size_t tracks_at = table + list;
    if (version >= 2) m.u8(tracks_at + 4, 0x80).u8(tracks_at + 5, 0x01);
    if (version == 3) m.u32be(tracks_at + 8, 0x80808080);
    return m.reserve(tracks_at + tracks + sample_words * 2);
}

// Unic Tracker 2: the records from the start with 20-byte names, the
// position count at 930, the patterns at 1060, among which lies a tag
// that is not zero.
inline ByteImage unic_tracker_2(std::string_view sample, uint32_t tag = 1) {
    ByteImage m;
    for (size_t i = 0; i < samples; ++i) m.u16be(i * 30 + 28, 1);
    m.text(0, sample).u16be(22, sample_words).u8(25, 64);
    m.u8(930, 1).u32be(1080, tag);
    return m.reserve(1060 + 768 + 16);
}

// Laxity Tracker: Unic Tracker 2's layout under a tag of zeros, which
// Unic Tracker 2 does not take.
inline ByteImage laxity_tracker(std::string_view sample) {
    return unic_tracker_2(sample, 0);
}

inline ByteImage chiptracker(std::string_view title, std::string_view sample) {
    ByteImage m;
    protracker_header(m, title, sample, 22);
    return m.text(952, "KRIS").u8(956, 1).u8(957, 0x7F).reserve(1024 + 256);
}

inline ByteImage eureka_packer(std::string_view title, std::string_view sample) {
    ByteImage m;
    protracker_header(m, title, sample);
    m.u8(952, 0).u32be(1080, 1100);
    for (size_t i = 0; i < 4; ++i) m.u16be(1084 + i * 2, 1092);
    return m.reserve(1100 + 16);
}

inline ByteImage ac1d_packer() {
    ByteImage m;
    m.u8(0, 1).u8(1, 0x7F).u8(2, 0xAC).u8(3, 0x1D).u32be(4, 1024);
    samples_8(m, 8);
    return m.reserve(1024);
}

inline ByteImage kefrens_sound_machine(std::string_view title) {
    ByteImage m;
    m.text(0, "M.").text(2, title).u8(15, 'a').u8(54, 64);
    m.fill(512, 4, 1).u8(516, 0xFF);
    return m.reserve(1536 + 2 * 192);
}

inline ByteImage fc_m_packer(std::string_view title) {
    ByteImage m;
    m.text(0, "FC-M").u8(4, 1).u8(5, 0).text(6, "NAME").text(10, title).text(30, "INST");
    samples_8(m, 34);
    return m.text(282, "LONG").u8(286, 1).u8(287, 0x7F).text(288, "PATT").reserve(400);
}

inline ByteImage novotrade_packer(std::string_view title) {
    ByteImage m;
    m.text(0, "MODU").text(4, title).u16be(20, 60).u16be(22, 1).u16be(24, 1).u16be(26, 1);
    return m.u16be(28, 0).text(64, "BODY").text(68, "SAMP").reserve(128);
}

inline ByteImage fuzzac_packer(std::string_view sample) {
    ByteImage m;
    m.text(0, "M1.0").text(6, sample).u16be(6 + 60, sample_words).u8(6 + 67, 64);
    return m.u8(2114, 1).reserve(2118 + 64);
}

inline ByteImage skyt_packer() {
    ByteImage m;
    samples_8(m, 0);
    return m.text(256, "SKYT").u8(260, 0).reserve(300);
}

inline ByteImage slamtilt() {
    ByteImage m;
    return m.text(0, "STIM").u32be(4, 0x100).u16be(16, 1).u16be(18, 1).reserve(300);
}

inline ByteImage prorunner_2() {
    ByteImage m;
    m.text(0, "SNT!").u32be(4, 800);
    samples_8(m, 8);
    return m.u8(256, 1).u8(257, 0x7F).reserve(800);
}

// Module Protector: whole Protracker patterns behind ProPacker's header.
// Without its mark, one note's byte is one that 1.0's tracks may not hold
// and a real rip has.
inline ByteImage module_protector(bool marked) {
    ByteImage m;
    size_t at = marked ? 4 : 0;
    if (marked) m.text(0, "TRK1");
    samples_8(m, at);
    m.u8(at + 248, 1).u8(at + 249, 0x7F);
    if (!marked) m.u8(762, 74);
    return m.reserve(at + 378 + 1024 + 16);
}

inline ByteImage heatseeker() {
    ByteImage m;
    samples_8(m, 0);
    m.u8(248, 1).u8(249, 0x7F);
    for (size_t track = 0; track < 4; ++track) m.u8(378 + track * 4, 0xC0);
    return m.reserve(378 + 16 + 16);
}

inline ByteImage the_dark_demon() {
    ByteImage m;
    m.u8(0, 1);
    for (size_t i = 0; i < samples; ++i) {
        size_t at = 130 + i * 14;
        uint32_t offset = i == 0 ? 564 : 580;
        m.u32be(at, offset).u16be(at + 4, i == 0 ? sample_words : 0).u8(at + 7, i == 0 ? 64 : 0);
        m.u32be(at + 8, offset);
    }
    return m.reserve(580 + 1024);
}

inline ByteImage xann_packer() {
    ByteImage m;
    m.u32be(0, 0x43C);
    for (size_t i = 0; i < samples; ++i) {
        size_t at = 518 + i * 16;
        m.u8(at + 1, 64).u32be(at + 2, 2108).u32be(at + 8, 2108);
    }
    return m.reserve(2108 + 16);
}

inline ByteImage zen_packer() {
    ByteImage m;
    m.u32be(0, 502).u8(5, 1);
    for (size_t i = 0; i < samples; ++i) m.u32be(16 * i + 14, 600);
    m.u8(9, 64).u16be(10, sample_words);
    return m.u32be(502, 0).u32be(506, 0xFFFFFFFF).reserve(620);
}

inline ByteImage titanics_player() {
    ByteImage m;
    for (size_t i = 0; i < 15; ++i) m.u16be(i * 12 + 10, 1);
    m.u32be(0, 200).u16be(4, sample_words).u8(7, 64);
    return m.u16be(180, 200).u16be(182, 0xFFFF).reserve(300);
}

inline ByteImage game_music_creator() {
    ByteImage m;
    m.u16be(4, sample_words).u8(7, 64).u8(243, 1).u16be(244, 0x0400);
    return m.reserve(444 + 2 * 1024);
}

// NoisePacker: one sample; 1's notes name a sample 2 would not take, 3's
// tracks are empty rows.
inline ByteImage noisepacker(int version) {
    ByteImage m;
    m.u8(0, 0x00).u8(1, 0x1C).u16be(2, 2).u16be(6, 192);
    if (version == 3) {
        m.u8(9, 64).u16be(14, sample_words);
        m.fill(38, 192 + 16, 0x80);
    } else {
        m.u16be(12, sample_words).u8(15, 64);
        if (version == 1) m.u8(39, 0x50);
    }
    return m.reserve(38 + 192 + 16);
}

// Every form with the file name of its example.
inline std::vector<std::pair<std::string, ByteImage>> all_forms() {
    return {
        {"intro.p4x", the_player_4()},
        {"demo.p50", the_player(Player::p50)},
        {"demo.p60", the_player(Player::p60)},
        {"demo.p61", the_player(Player::p61)},
        {"menu.pha", pha_packer()},
        {"game.di", digital_illusions()},
        {"intro.pm10", promizer(false)},
        {"intro.pm18", promizer(true)},
        {"pack.stp", startrekker_packer()},
        {"menu.pp10", propacker(ProPacker::pp10)},
        {"menu.pp21", propacker(ProPacker::pp21)},
        {"menu.pp30", propacker(ProPacker::pp30)},
        {"intro.tp1", tracker_packer(1, "mexx one")},
        {"intro.tp2", tracker_packer(2, "mexx two")},
        {"intro.tp3", tracker_packer(3, "complex three")},
        {"demo.hrt", tagged_protracker("HRT!", "hornet tune", "bass")},
        {"demo.wn", tagged_protracker("WN", "wanton tune", "lead")},
        {"demo.pru1", tagged_protracker("SNT.", "runner tune", "snare")},
        {"demo.unic", unic_tracker("unic tune", "pad")},
        {"demo.unic2", unic_tracker_2("strings")},
        {"game.kris", chiptracker("chip tune", "chip")},
        {"club.eu", eureka_packer("eureka tune", "kick")},
        {"intro.ac1d", ac1d_packer()},
        {"drive.ksm", kefrens_sound_machine("kefrens")},
        {"cobalt.fcm", fc_m_packer("fc-m tune")},
        {"bgm.ntp", novotrade_packer("novotrade")},
        {"tropic.fuz", fuzzac_packer("steel drum")},
        {"latex.skyt", skyt_packer()},
        {"pinball.stim", slamtilt()},
        {"demo.pru2", prorunner_2()},
        {"matrix.mp", module_protector(true)},
        {"matrix_noid.mp", module_protector(false)},
        {"beat.crb", heatseeker()},
        {"dreams.tdd", the_dark_demon()},
        {"exit.xann", xann_packer()},
        {"party.zen", zen_packer()},
        {"trax.tit", titanics_player()},
        {"ingame.gmc", game_music_creator()},
        {"title.np1", noisepacker(1)},
        {"multica.np2", noisepacker(2)},
        {"krest.np3", noisepacker(3)},
        {"intro.pm01", promizer_01()},
        {"intro.pm20", promizer_20()},
        {"intro.pm40", promizer_40()},
        {"demo.pm", power_music("power tune", "hihat")},
        {"demo.pwr", polka_packer("organ")},
        {"kefrens.lax", laxity_tracker("choir")},
        {"intro1.chan", channel_player(1)},
        {"intro2.chan", channel_player(2)},
        {"intro3.chan", channel_player(3)},
        {"woc.nru", noiserunner()},
    };
}

} // namespace sondrix::packer_images
