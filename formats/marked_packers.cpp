// Packers with a mark of their own near the start, each checked further
// as the ripper tests do: AC1D Packer, Kefrens Sound Machine, FC-M
// Packer, Novotrade Packer, Fuzzac Packer, SKYT Packer, Slamtilt,
// ProRunner 2 and Module Protector.
#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

// AC1D Packer: the position count, the Noisetracker byte, the mark 0xAC
// 0x1D, the sample data's offset, 31 records of 8 bytes, the pattern
// offsets, then the position list at 0x300.
constexpr size_t ac1d_records_at = 8;
constexpr size_t ac1d_positions_at = 0x300;

bool detect_ac1d_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(ac1d_positions_at + max_positions) || b.u16(2) != 0xAC1D || b.u8(0) > 0x7F)
        return false;
    for (size_t i = 0; i < amiga_samples; ++i)
        if (b.u8(ac1d_records_at + i * 8 + 2) > max_finetune) return false;
    for (size_t i = 0; i < max_positions; ++i)
        if (b.u8(ac1d_positions_at + i) > 0x7F) return false;
    return true;
}

NamePlan read_ac1d_packer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, 0)});
}

// Kefrens Sound Machine: "M.", the song name, 15 sample records of 32
// bytes from 32, then from 512 the positions, four track numbers each,
// ending in 0xFF, then the tracks of 64 rows of 3 bytes from 1536.
constexpr size_t ksm_song_name_at = 2;
constexpr uint32_t ksm_song_name_size = 13;
constexpr size_t ksm_samples = 15;
constexpr size_t ksm_volume_at = 54;
constexpr size_t ksm_record_size = 32;
constexpr size_t ksm_positions_at = 512;
constexpr size_t ksm_tracks_at = 1536;
constexpr size_t ksm_track_size = 192;
constexpr uint8_t ksm_end = 0xFF;
constexpr uint8_t ksm_highest_note = 0x24;

bool detect_kefrens_sound_machine(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.is(0, "M.") || !b.need(ksm_tracks_at) || b.u8(15) != 'a') return false;
    for (size_t i = 0; i < ksm_samples; ++i)
        if (b.u8(ksm_volume_at + i * ksm_record_size) > max_volume) return false;
    size_t i = 0, highest = 0;
    for (; i < 1024 && b.u8(ksm_positions_at + i) != ksm_end; ++i)
        highest = std::max<size_t>(highest, b.u8(ksm_positions_at + i));
    if (i == 1024 || highest == 0) return false;
    if (!b.need(ksm_tracks_at + (highest + 1) * ksm_track_size)) return false;
    for (size_t t = 0; t <= highest; ++t)
        for (size_t row = 0; row < 64; ++row)
            if (b.u8(ksm_tracks_at + t * ksm_track_size + row * 3) > ksm_highest_note) return false;
    return true;
}

NamePlan read_kefrens_sound_machine(Reader& stream, ModuleInfo& info, MessageLocator&) {
    int positions = 0;
    while (positions < int{max_positions} &&
           stream_u8(stream, ksm_positions_at + positions * 4) != ksm_end)
        ++positions;
    return report_packed(info, {.song_length = positions,
                                .samples = ksm_samples,
                                .song_name = {ksm_song_name_at, ksm_song_name_size}});
}

// FC-M Packer: "FC-M", a version word of 1, the "NAME" chunk with the song
// name, "INST" with 31 records of 8 bytes, then "LONG" with the position
// count.
constexpr size_t fcm_song_name_at = 10;
constexpr uint32_t fcm_song_name_size = 20;
constexpr size_t fcm_records_at = 34;
constexpr size_t fcm_positions_at = 286;

bool detect_fc_m_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.is(0, "FC-M") || !b.need(fcm_records_at + amiga_samples * 8) || b.u16(4) != 0x0100)
        return false;
    for (size_t i = 0; i < amiga_samples; ++i)
        if (b.u8(fcm_records_at + i * 8 + 3) > max_volume) return false;
    return true;
}

NamePlan read_fc_m_packer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, fcm_positions_at),
                                .song_name = {fcm_song_name_at, fcm_song_name_size}});
}

// Novotrade Packer: "MODU", the song name, the offset of "BODY", the
// sample count, the position count, the pattern count and the offset of
// "SAMP" behind "BODY".
constexpr size_t ntp_song_name_at = 4;
constexpr uint32_t ntp_song_name_size = 16;
constexpr size_t ntp_body_at = 20;
constexpr size_t ntp_samples_at = 22;
constexpr size_t ntp_positions_at = 24;
constexpr size_t ntp_samp_at = 28;

bool detect_novotrade_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.is(0, "MODU") || !b.need(64)) return false;
    size_t body = size_t{b.u16(ntp_body_at)} + 4;
    size_t samp = size_t{b.u16(ntp_samp_at)} + body + 4;
    return b.need(samp + 4) && b.is(body, "BODY") && b.is(samp, "SAMP");
}

NamePlan read_novotrade_packer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u16(stream, ntp_positions_at),
                                .samples = stream_u16(stream, ntp_samples_at),
                                .song_name = {ntp_song_name_at, ntp_song_name_size}});
}

// Fuzzac Packer: "M1.0", two bytes, then 31 sample records of 68 bytes
// that keep the names, then the position count.
constexpr size_t fuzzac_records_at = 6;
constexpr size_t fuzzac_record_size = 68;
constexpr size_t fuzzac_positions_at = 2114;

bool detect_fuzzac_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.is(0, "M1.0") || !b.need(fuzzac_positions_at + 1)) return false;
    for (size_t i = 0; i < amiga_samples; ++i) {
        size_t at = fuzzac_records_at + i * fuzzac_record_size;
        if (b.u8(at + 66) > max_finetune || b.u8(at + 67) > max_volume || b.u16(at + 60) > 0x8000)
            return false;
    }
    return b.u8(fuzzac_positions_at) != 0;
}

NamePlan read_fuzzac_packer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    info.current_descriptor.song_length = stream_u8(stream, fuzzac_positions_at);
    return info.current_descriptor.names;
}

// SKYT Packer: 31 records of 8 bytes, 8 bytes of zeros, "SKYT", then the
// last position's number.
constexpr size_t skyt_mark_at = 256;
constexpr size_t skyt_last_position_at = 260;

bool detect_skyt_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.is(skyt_mark_at, "SKYT") || !b.need(skyt_last_position_at)) return false;
    for (size_t i = 0; i < amiga_samples; ++i)
        if (b.u8(i * 8 + 4) > max_volume) return false;
    return true;
}

NamePlan read_skyt_packer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, skyt_last_position_at) + 1});
}

// Slamtilt: "STIM", the sample records' offset, 8 bytes, the sample
// count, the position count.
constexpr size_t stim_samples_at = 16;
constexpr size_t stim_positions_at = 18;

bool detect_slamtilt(const Probe& probe) {
    return probe.has(6) && probe.is(0, "STIM") && get_u16be(probe.head() + 4) <= 16;
}

NamePlan read_slamtilt(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u16(stream, stim_positions_at),
                                .samples = stream_u16(stream, stim_samples_at)});
}

// ProRunner 2: "SNT!", the sample data's offset, 31 records of 8 bytes,
// then the position count.
constexpr size_t pru2_records_at = 8;
constexpr size_t pru2_positions_at = 256;

bool detect_prorunner_2(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.is(0, "SNT!") || !b.need(pru2_records_at + amiga_samples * 8)) return false;
    for (size_t i = 0; i < amiga_samples; ++i) {
        PackedSample s = sample_8(b, pru2_records_at + i * 8);
        if (s.volume > max_volume || s.finetune > max_finetune) return false;
    }
    return true;
}

NamePlan read_prorunner_2(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, pru2_positions_at)});
}

// Module Protector with its mark: "TRK1", then ProPacker's header (31
// records of 8 bytes, the position count, a byte, 128 positions) and
// whole Protracker patterns.
constexpr size_t trk1_header_at = 4;
constexpr size_t mp_positions_in_header = 248;
constexpr size_t mp_list_in_header = 250;
constexpr size_t mp_patterns_in_header = 378;

bool detect_module_protector(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.is(0, "TRK1") || !b.need(trk1_header_at + mp_patterns_in_header)) return false;
    for (size_t i = 0; i < amiga_samples; ++i)
        if (b.u8(trk1_header_at + i * 8 + 2) > max_finetune) return false;
    uint8_t positions = b.u8(trk1_header_at + mp_positions_in_header);
    if (positions == 0 || positions > 0x7F) return false;
    std::optional<size_t> highest = highest_pattern(b, trk1_header_at + mp_list_in_header);
    if (!highest) return false;
    size_t notes = (*highest + 1) * 256, at = trk1_header_at + mp_patterns_in_header;
    if (!b.need(at + notes * 4)) return false;
    for (size_t i = 0; i < notes; ++i)
        if (b.u8(at + i * 4) > 19) return false;
    return true;
}

NamePlan read_module_protector(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(
        info, {.song_length = stream_u8(stream, trk1_header_at + mp_positions_in_header)});
}

constexpr std::string_view slamtilt_extensions[] = {"stim"};
constexpr std::string_view prorunner_2_extensions[] = {"pru2"};
constexpr std::string_view module_protector_extensions[] = {"mp"};
constexpr std::string_view ac1d_packer_extensions[] = {"ac1d"};
constexpr std::string_view kefrens_sound_machine_extensions[] = {"ksm"};
constexpr std::string_view fc_m_packer_extensions[] = {"fcm"};
constexpr std::string_view novotrade_packer_extensions[] = {"ntp"};
constexpr std::string_view fuzzac_packer_extensions[] = {"fuz"};
constexpr std::string_view skyt_packer_extensions[] = {"skyt"};

constexpr FormatDescriptor fuzzac_descriptor() {
    FormatDescriptor d = packed_descriptor("Fuzzac Packer");
    d.names = {.first = fuzzac_records_at, .stride = fuzzac_record_size, .count = 31, .width = 22};
    return d;
}

} // namespace

extern const Format ac1d_packer_format = {
    .kind = Kind::ac1d_packer,
    .id = "ac1d_packer",
    .descriptor = packed_descriptor("AC1D Packer"),
    .extensions = ac1d_packer_extensions,
    .detect = detect_ac1d_packer,
    .read = read_ac1d_packer,
    .decode_song = no_song_decoder,
};

extern const Format kefrens_sound_machine_format = {
    .kind = Kind::kefrens_sound_machine,
    .id = "kefrens_sound_machine",
    .descriptor = packed_descriptor("Kefrens Sound Machine"),
    .extensions = kefrens_sound_machine_extensions,
    .detect = detect_kefrens_sound_machine,
    .read = read_kefrens_sound_machine,
    .decode_song = no_song_decoder,
};

extern const Format fc_m_packer_format = {
    .kind = Kind::fc_m_packer,
    .id = "fc_m_packer",
    .descriptor = packed_descriptor("FC-M Packer"),
    .extensions = fc_m_packer_extensions,
    .detect = detect_fc_m_packer,
    .read = read_fc_m_packer,
    .decode_song = no_song_decoder,
};

extern const Format novotrade_packer_format = {
    .kind = Kind::novotrade_packer,
    .id = "novotrade_packer",
    .descriptor = packed_descriptor("Novotrade Packer"),
    .extensions = novotrade_packer_extensions,
    .detect = detect_novotrade_packer,
    .read = read_novotrade_packer,
    .decode_song = no_song_decoder,
};

extern const Format fuzzac_packer_format = {
    .kind = Kind::fuzzac_packer,
    .id = "fuzzac_packer",
    .descriptor = fuzzac_descriptor(),
    .extensions = fuzzac_packer_extensions,
    .detect = detect_fuzzac_packer,
    .read = read_fuzzac_packer,
    .decode_song = no_song_decoder,
};

extern const Format skyt_packer_format = {
    .kind = Kind::skyt_packer,
    .id = "skyt_packer",
    .descriptor = packed_descriptor("SKYT Packer"),
    .extensions = skyt_packer_extensions,
    .detect = detect_skyt_packer,
    .read = read_skyt_packer,
    .decode_song = no_song_decoder,
};

extern const Format slamtilt_format = {
    .kind = Kind::slamtilt,
    .id = "slamtilt",
    .descriptor = packed_descriptor("Slamtilt"),
    .extensions = slamtilt_extensions,
    .detect = detect_slamtilt,
    .read = read_slamtilt,
    .decode_song = no_song_decoder,
};

extern const Format prorunner_2_format = {
    .kind = Kind::prorunner_2,
    .id = "prorunner_2",
    .descriptor = packed_descriptor("ProRunner 2"),
    .extensions = prorunner_2_extensions,
    .detect = detect_prorunner_2,
    .read = read_prorunner_2,
    .decode_song = no_song_decoder,
};

extern const Format module_protector_format = {
    .kind = Kind::module_protector,
    .id = "module_protector",
    .descriptor = packed_descriptor("Module Protector"),
    .extensions = module_protector_extensions,
    .detect = detect_module_protector,
    .read = read_module_protector,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
