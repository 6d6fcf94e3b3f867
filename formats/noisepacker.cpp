// NoisePacker 1, 2 and 3: the sample count (in the high 12 bits of the
// first word, whose low four are 0xC), the position list's size in bytes
// (two a position), the track data's size, then 16-byte sample records,
// the position list and the tracks. No mark: the records, the list and
// the tracks' notes must hold, as the ripper tests of each version check.
#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

constexpr size_t positions_size_at = 2;
constexpr size_t track_size_at = 6;
constexpr size_t records_at = 12;
constexpr size_t record_size = 16;
constexpr uint8_t count_mark = 0x0C;
constexpr uint8_t highest_note = 0x49;

enum class Version { np1, np2, np3 };

// Where the versions keep the fields, counted as the ripper tests count
// them: from 16 bytes a sample from the file's start.
struct NoiseVersion {
    size_t volume_at;
    size_t length_at;
    // True doubles the stored loop length: a raw 16 counts as 32 bytes in versions 2 and 3, but as
    // 16 in version 1.
    bool loop_length_in_words;
};
// Both loop fields sit at the same place in the three versions. Records begin at byte 12, so 20
// counted from a multiple of 16 is byte 8 of the record.
constexpr size_t loop_start_at = 20;
constexpr size_t loop_length_at = 22;

constexpr NoiseVersion version_of(Version v) {
    return v == Version::np3 ? NoiseVersion{9, 14, true} : NoiseVersion{15, 12, v == Version::np2};
}

// The low bit of the first byte becomes bit 4 and the high half of the second gives the rest:
// 0x01, 0x2C is 0x10 + 2 = 18.
uint32_t sample_number(uint8_t first, uint8_t second) {
    return ((first << 4) & 0x10) | (second >> 4);
}

// np3 lets one wrong note pass: some real rips have one.
bool np3_notes(const PackedBytes& b, size_t at, size_t size, uint32_t samples) {
    // Counts broken rules, not notes: a cell that breaks two of them, such as 0x4A, 0x0D, 0x41, is
    // already refused.
    int errors = 0;
    for (size_t i = 0; i < size; ++i) {
        uint8_t d0 = b.u8(at + i), d1 = b.u8(at + i + 1), d2 = b.u8(at + i + 2);
        // A byte with its top bit set stands alone, so the loop moves on by one byte here; a full
        // cell adds the two at the end of the body and moves by three.
        if (d0 & 0x80) continue;
        errors += d0 > highest_note || (d1 & 0x0F) == 0x0A;
        errors += (d1 & 0x0F) == 0x0D && d2 > 0x40;
        errors += sample_number(d0, d1) > samples;
        // An all-zero cell counts as wrong unless it is the last one.
        errors += d0 == 0 && d1 == 0 && d2 == 0 && i + 3 < size;
        if (errors > 1) return false;
        i += 2;
    }
    return true;
}

bool np12_notes(const PackedBytes& b, size_t at, size_t size, uint32_t samples, Version v) {
    for (size_t i = 0; i < size; i += 3) {
        uint8_t d0 = b.u8(at + i), d1 = b.u8(at + i + 1), d2 = b.u8(at + i + 2);
        if (d0 > highest_note) return false;
        // Version 1 is held to the note limit alone; version 2 must also name an existing sample
        // and have no parameter where the effect is 0.
        if (v == Version::np2 && (sample_number(d0, d1) > samples || ((d1 & 0x0F) == 0 && d2 != 0)))
            return false;
    }
    return true;
}

// The low half of the first byte and the high half of the second: 0x01, 0xFC gives 31.
uint32_t sample_count(uint8_t first, uint8_t second) {
    return ((first << 4) & 0xF0) | (second >> 4);
}

template <Version version> bool detect_noisepacker(const Probe& probe) {
    constexpr NoiseVersion nv = version_of(version);
    PackedBytes b(probe);
    if (!b.need(records_at)) return false;
    uint16_t positions_size = b.u16(positions_size_at);
    uint32_t samples = sample_count(b.u8(0), b.u8(1));
    // The size must be even, so the limit of 0xFF allows at most 254 bytes, or 127 positions. The
    // sample count is bounded before it is used to size the records.
    if (positions_size == 0 || (positions_size & 1) || positions_size > 0xFF ||
        (b.u8(1) & 0x0F) != count_mark || samples == 0 || samples > amiga_samples ||
        !b.need(records_at + samples * record_size))
        return false;
    uint32_t total = 0;
    for (size_t i = 0; i < samples; ++i) {
        size_t at = i * record_size;
        uint32_t length = uint32_t{b.u16(at + nv.length_at)} * 2;
        uint32_t loop_start = uint32_t{b.u16(at + loop_start_at)} * 2;
        uint32_t loop_length =
            uint32_t{b.u16(at + loop_length_at)} * (nv.loop_length_in_words ? 2 : 1);
        // A loop may run one word (2 bytes) past its sample, and one that starts at 0 must have
        // length 0.
        if (b.u8(at + nv.volume_at) > max_volume || length > max_sample_bytes ||
            loop_start > max_sample_bytes || loop_length > max_sample_bytes ||
            loop_start + loop_length > length + 2 || (loop_start == 0 && loop_length != 0))
            return false;
        total += length;
    }
    size_t list_at = records_at + samples * record_size;
    if (total <= 4 || !b.need(list_at + positions_size + 2)) return false;
    uint32_t highest = 0;
    for (size_t i = 0; i < positions_size; i += 2) {
        uint16_t pattern = b.u16(list_at + i);
        if ((pattern & 7) || (version == Version::np2 ? pattern > 0x400 : pattern >= 0x400))
            return false;
        highest = std::max<uint32_t>(highest, pattern);
    }
    // The list's entries are byte offsets into a table of 8 bytes a pattern, so the tracks begin
    // behind the highest entry. With 31 samples the list is at 508; 20 bytes of positions and a
    // highest entry of 24 put the tracks at 508 + 20 + 24 + 8 = 560.
    size_t tracks_at = list_at + positions_size + highest + 8;
    uint16_t tracks_size = b.u16(track_size_at);
    if (version == Version::np3 ? tracks_size <= 63 : tracks_size < 192 || (tracks_size & 0x3F))
        return false;
    // The note checks step by three and can read up to two bytes past the tracks' end; the 16
    // extra bytes cover that.
    if (!b.need(tracks_at + tracks_size + 16)) return false;
    return version == Version::np3 ? np3_notes(b, tracks_at, tracks_size, samples)
                                   : np12_notes(b, tracks_at, tracks_size, samples, version);
}

NamePlan read_noisepacker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    uint8_t head[2] = {};
    stream.read_at(0, head, sizeof head);
    // One reader serves the three versions, since the count and the list size lie at the same
    // offsets in each.
    return report_packed(info, {.song_length = stream_u16(stream, positions_size_at) / 2,
                                .samples = sample_count(head[0], head[1])});
}

constexpr std::string_view noisepacker_extensions[] = {"np", "np1", "np2", "np3"};

} // namespace

extern const Format noisepacker_1_format = {
    .kind = Kind::noisepacker_1,
    .id = "noisepacker_1",
    .descriptor = packed_descriptor("NoisePacker 1"),
    .extensions = noisepacker_extensions,
    .detect = detect_noisepacker<Version::np1>,
    .read = read_noisepacker,
    .decode_song = no_song_decoder,
};

extern const Format noisepacker_2_format = {
    .kind = Kind::noisepacker_2,
    .id = "noisepacker_2",
    .descriptor = packed_descriptor("NoisePacker 2"),
    .extensions = noisepacker_extensions,
    .detect = detect_noisepacker<Version::np2>,
    .read = read_noisepacker,
    .decode_song = no_song_decoder,
};

extern const Format noisepacker_3_format = {
    .kind = Kind::noisepacker_3,
    .id = "noisepacker_3",
    .descriptor = packed_descriptor("NoisePacker 3"),
    .extensions = noisepacker_extensions,
    .detect = detect_noisepacker<Version::np3>,
    .read = read_noisepacker,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
