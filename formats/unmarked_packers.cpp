// Packers without a mark, found by their tables as libxmp's ripper tests
// find them: Heatseeker, The Dark Demon, XANN, Zen, Titanics Player, Game
// Music Creator, Eureka Packer and Module Protector without its mark.
#include "formats/amiga_packer.h"
#include "formats/protracker_layout.h"

namespace sondrix {

// Defined in another source file; eureka_packer_format below uses it as its reader.
NamePlan read_protracker(Reader& stream, ModuleInfo& info, MessageLocator& locator);

namespace {

// Only Heatseeker's test demands this value in the byte after the position count; Module
// Protector's test shares the header layout but leaves that byte alone.
constexpr uint8_t noisetracker_restart = 0x7F;

// Heatseeker: ProPacker's header (31 records of 8 bytes, the position
// count, the Noisetracker byte, 128 positions), then packed notes.
constexpr size_t crb_positions_at = 248;
constexpr size_t crb_list_at = 250;
// 31 records of 8 bytes make 248, two more bytes lead to the list at 250, and its 128 positions
// end at 378. Module Protector's test uses the same three offsets.
constexpr size_t crb_notes_at = 378;

// Walks the packed notes track by track without unpacking them, keeping only the offset and the
// row reached. The tracks have no stored sizes, so one entry read at the wrong length would put
// all later ones out of step.
bool heatseeker_notes(PackedBytes& b, size_t patterns) {
    size_t at = crb_notes_at;
    for (size_t p = 0; p < patterns; ++p)
        for (size_t track = 0; track < 4; ++track)
            for (size_t row = 0; row < 64; ++row) {
                if (!b.need(at + 4)) return false;
                // The top two bits of an entry's first byte choose its kind.
                switch (b.u8(at) & 0xC0) {
                case 0x00: // a note
                    // The low four bits may be 3 at most, so a first byte of 0x13 passes and 0x14
                    // fails.
                    if ((b.u8(at) & 0x0F) > 0x03) return false;
                    at += 4;
                    break;
                case 0x80: // empty rows
                    if (b.u8(at + 1) != 0) return false;
                    // The loop's own step adds one more row, so a count of 3 covers four rows:
                    // this one and three after it.
                    row += b.u8(at + 3);
                    at += 4;
                    break;
                case 0xC0: // a track repeated
                    if (b.u8(at + 1) != 0) return false;
                    // Ends the row loop, since this single entry stands for the whole track.
                    row = 64;
                    at += 4;
                    break;
                default:
                    break;
                }
            }
    return true;
}

// Runs the cheap header tests first and walks the notes only when the position count, the 31
// sample records and the position list all fit.
bool detect_heatseeker(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(crb_notes_at)) return false;
    uint8_t positions = b.u8(crb_positions_at);
    if (positions == 0 || positions > 0x7F || b.u8(crb_positions_at + 1) != noisetracker_restart)
        return false;
    uint32_t total = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        PackedSample s = sample_8(b, i * 8);
        if (s.finetune > max_finetune || s.volume > max_volume) return false;
        if (s.loop_length > 2 && s.loop_start + s.loop_length > s.length) return false;
        // A loop length of 2 or less means no loop here, and then the loop start has to be 0.
        if (s.loop_start != 0 && s.loop_length <= 2) return false;
        total += s.length;
    }
    // Rejects a header with next to no sample data, which a block of zeros would otherwise
    // resemble.
    if (total <= 4) return false;
    std::optional<size_t> highest = highest_pattern(b, crb_list_at);
    if (!highest) return false;
    // Patterns count from 0, so a highest number of 5 means 6 patterns, which is 24 tracks to
    // walk.
    return heatseeker_notes(b, *highest + 1);
}

// The Dark Demon: the position count, a byte, 128 positions, 31 records
// of 14 bytes (the sample's offset, length, volume, loop offset and loop
// length), the sample data, then whole patterns of 1024 bytes.
constexpr size_t tdd_list_at = 2;
constexpr size_t tdd_records_at = 130;
constexpr size_t tdd_record_size = 14;
// 130 + 31 * 14 = 564, the first byte behind the records; no sample may begin before it.
constexpr size_t tdd_samples_at = 564;
constexpr size_t pattern_size = 1024;

// Sums the sample lengths first, because the patterns' place is not stored: they begin where the
// sample data ends. Only then can the notes be checked.
bool detect_the_dark_demon(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(tdd_samples_at)) return false;
    uint32_t total = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        size_t at = tdd_records_at + i * tdd_record_size;
        // The length is stored in words, hence the doubling.
        uint32_t offset = b.u32(at), length = uint32_t{b.u16(at + 4)} * 2;
        uint32_t loop = b.u32(at + 8), loop_length = b.u16(at + 12);
        // The loop's address counts from the start of the file, as the sample's does, so it is
        // made relative by subtraction. The test of loop against offset has to come first, or the
        // unsigned difference would wrap. Two bytes of slack let an empty sample with a small loop
        // length pass.
        if (b.u8(at + 7) > max_volume || loop < offset || offset < tdd_samples_at ||
            loop - offset > length || loop - offset + loop_length > length + 2)
            return false;
        total += length;
    }
    uint8_t positions = b.u8(0);
    if (total <= 2 || total > amiga_samples * 0xFFFF || positions == 0 || positions > 0x7F)
        return false;
    std::optional<size_t> highest = highest_pattern(b, tdd_list_at, positions);
    if (!highest) return false;
    // With 10000 bytes of samples and a highest pattern of 3, the notes begin at 10564, take 4096
    // bytes and need a file of at least 14660.
    size_t notes_at = tdd_samples_at + total, notes_size = (*highest + 1) * pattern_size;
    if (!b.need(notes_at + notes_size)) return false;
    for (size_t i = 0; i < notes_size; i += 4) {
        size_t at = notes_at + i;
        uint8_t effect = b.u8(at + 2) & 0x0F, argument = b.u8(at + 3);
        // The first byte may not exceed 31, and the second must be an even number from 0 to 72.
        // Effects 0x0C and 0x0D take arguments up to 64, and a single effect 0x0B anywhere rejects
        // the file.
        if (b.u8(at) > 0x1F || b.u8(at + 1) > 0x48 || (b.u8(at + 1) & 1) ||
            ((effect == 0x0C || effect == 0x0D) && argument > 0x40) || effect == 0x0B)
            return false;
    }
    return true;
}

// The position count is the file's first byte, which the test has already limited to 1 to 127.
NamePlan read_the_dark_demon(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, 0)});
}

// XANN Packer: 128 pattern offsets (multiples of four), then 31 records
// of 16 bytes from 518, the patterns from 1084.
constexpr size_t xann_records_at = 518;
constexpr size_t xann_record_size = 16;
// 1084 + 1024: the patterns' start plus one whole pattern, the lowest address a sample may have.
constexpr uint32_t xann_header_size = 2108;
// 1084 + 128 * 1024, so an offset may lie at most 128 patterns behind the first.
constexpr uint32_t xann_highest_offset = 132156;

bool detect_xann_packer(const Probe& probe) {
    PackedBytes b(probe);
    // Pattern offsets are 1084 (0x043C) plus multiples of 0x0400, so their lowest byte stays 0x3C.
    // Byte 3 is that byte of the first offset.
    if (!b.need(2048) || b.u8(3) != 0x3C) return false;
    for (size_t i = 0; i < max_positions; ++i) {
        uint32_t offset = b.u32(i * 4);
        if ((offset & 3) || offset > xann_highest_offset) return false;
    }
    // The same lowest byte is tested in the first 64 offsets; 0 is allowed too, since unused
    // entries hold 0.
    for (size_t i = 0; i < 64; ++i)
        if (b.u8(3 + i * 4) != 0x3C && b.u8(3 + i * 4) != 0) return false;
    for (size_t i = 0; i < amiga_samples; ++i)
        if (b.u8(xann_records_at + 1 + i * xann_record_size) > max_volume) return false;
    // Samples must follow one another: the address at byte 8 of a record may not lie beyond the
    // address at byte 2 of the next record. The last record has no successor, so the loop stops
    // one short.
    for (size_t i = 0; i + 1 < amiga_samples; ++i) {
        uint32_t loop = b.u32(xann_records_at + 8 + i * xann_record_size);
        uint32_t next = b.u32(xann_records_at + 2 + (i + 1) * xann_record_size);
        if (loop < xann_header_size || next < xann_header_size || loop > next) return false;
    }
    // Looks at the second byte of each of the 256 notes in the first pattern, from 1084 on; it has
    // to be even.
    for (size_t i = 0; i < 256; ++i)
        if (b.u8(1085 + i * 4) & 1) return false;
    return true;
}

// The positions run to the first offset of 0.
NamePlan read_xann_packer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    // Each 32-bit offset is read as two halves and counts as 0 only when both are. A list without
    // a 0 gives the full 128 positions.
    int positions = 0;
    while (positions < int{max_positions} &&
           (stream_u16(stream, positions * 4) != 0 || stream_u16(stream, positions * 4 + 2) != 0))
        ++positions;
    return report_packed(info, {.song_length = positions});
}

// Zen Packer: the position list's offset, a byte, the position count,
// then 31 records of 16 bytes; the list ends in 0xFFFFFFFF.
constexpr size_t zen_positions_at = 5;
// 4 + 1 + 1 bytes of head and 31 records of 16 bytes make 502, so the list cannot begin any
// earlier.
constexpr uint32_t zen_lowest_list = 502;
constexpr uint32_t zen_highest_list = 2163190;
constexpr uint16_t zen_finetune_step = 72;

// Checks the head and the records, then relies on the list's end mark standing exactly where the
// position count puts it.
bool detect_zen_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(9 + 16 * amiga_samples)) return false;
    uint32_t list = b.u32(0);
    if (list < zen_lowest_list || list > zen_highest_list) return false;
    for (size_t i = 0; i < amiga_samples; ++i) {
        // The records begin at 6, so the fields read at 6, 9 and 14 are bytes 0, 3 and 8 of a
        // record.
        size_t at = 16 * i;
        // The word at 6 must be a multiple of 72: 0 and 144 pass, 100 fails. The address at 14 may
        // not lie before the position list.
        if (b.u8(at + 9) > max_volume || b.u16(at + 6) % zen_finetune_step || b.u32(at + 14) < list)
            return false;
    }
    uint8_t positions = b.u8(zen_positions_at);
    // Entries take 4 bytes. A list at 2000 with 10 positions must have its end mark at 2040, so
    // the file needs 2044 bytes. The size is tested before the mark is read.
    return positions != 0 && positions <= 0x7F && b.need(list + positions * 4u + 4) &&
           b.u32(list + positions * 4u) == 0xFFFFFFFF;
}

NamePlan read_zen_packer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, zen_positions_at)});
}

// Titanics Player: 15 records of 12 bytes (the sample's offset, length,
// a zero, volume, loop start, loop length, in words), then the patterns'
// offsets, ending in 0xFFFF.
constexpr size_t titanics_samples = 15;
constexpr size_t titanics_record_size = 12;
// 15 records of 12 bytes end here, so no sample or pattern offset may be lower.
constexpr size_t titanics_list_at = 180;
constexpr uint16_t titanics_end = 0xFFFF;

bool detect_titanics_player(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(titanics_list_at + 2)) return false;
    uint32_t total = 0;
    for (size_t i = 0; i < titanics_samples; ++i) {
        size_t at = i * titanics_record_size;
        uint32_t offset = b.u32(at);
        uint16_t length = b.u16(at + 4), loop_start = b.u16(at + 8), loop_length = b.u16(at + 10);
        // Lengths count words, so 0x8000 is 64 KB. A loop length of 1 stands for no loop and 0 is
        // refused; an empty sample must have loop start 0 and loop length 1. An offset of 0 is
        // accepted for a sample that is not there.
        if (b.u8(at + 7) > max_volume || b.u8(at + 6) != 0 ||
            (offset != 0 && offset < titanics_list_at) || loop_start > length ||
            loop_length > length + 1 || length > 0x8000 || loop_length == 0 ||
            (length == 0 && (loop_start != 0 || loop_length != 1)))
            return false;
        total += length;
    }
    if (total < 2) return false;
    // The list has no stored count, so it is followed until its end mark, with the file's size
    // tested before each entry.
    for (size_t i = 0; i < max_positions; ++i) {
        if (!b.need(titanics_list_at + i * 2 + 2)) return false;
        uint16_t offset = b.u16(titanics_list_at + i * 2);
        if (offset == titanics_end) return true;
        if (offset < titanics_list_at) return false;
    }
    // 128 entries went by without an end mark.
    return false;
}

NamePlan read_titanics_player(Reader& stream, ModuleInfo& info, MessageLocator&) {
    // The test has found the end mark within the first 128 entries, so this count stops there.
    int positions = 0;
    while (positions < int{max_positions} &&
           stream_u16(stream, titanics_list_at + positions * 2) != titanics_end)
        ++positions;
    return report_packed(info, {.song_length = positions, .samples = titanics_samples});
}

// Game Music Creator: 15 records of 16 bytes, the position count at 243,
// 100 positions as pattern offsets (multiples of 1024), then the patterns.
constexpr size_t gmc_samples = 15;
constexpr size_t gmc_positions_at = 243;
constexpr size_t gmc_list_at = 244;
constexpr size_t gmc_list_entries = 100;
// 244 + 100 * 2: the patterns follow the list directly.
constexpr size_t gmc_patterns_at = 444;

// The records and the list are checked first, then all notes of the patterns that the list
// implies, since the limits on effect arguments are what tells this format from similar tables.
bool detect_game_music_creator(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(1024)) return false;
    uint32_t total = 0;
    for (size_t i = 0; i < gmc_samples; ++i) {
        size_t at = 16 * i;
        uint32_t length = uint32_t{b.u16(at + 4)} * 2;
        if (b.u8(at + 7) > max_volume || length > max_sample_bytes || b.u16(at + 12) > length)
            return false;
        total += length;
    }
    uint8_t positions = b.u8(gmc_positions_at);
    if (total <= 4 || positions == 0 || positions > 100) return false;
    size_t patterns = 0;
    // Goes through all 100 entries, beyond the position count too, so an unused entry must also be
    // a multiple of 1024. The shift turns an offset into a pattern number: 3072 becomes 3.
    for (size_t i = 0; i < gmc_list_entries; ++i) {
        uint16_t offset = b.u16(gmc_list_at + i * 2);
        if (offset & 0x03FF) return false;
        patterns = std::max<size_t>(patterns, offset >> 10);
    }
    // Turns the highest number into a count. A count of 1 means that the list held nothing but
    // zeros, and is refused.
    ++patterns;
    if (patterns == 1 || patterns > 100) return false;
    for (size_t i = 0; i < patterns * 256; ++i) {
        size_t at = gmc_patterns_at + i * 4;
        // The notes must end within the first 64 KB: 63 patterns end at 444 + 63 * 1024 = 64956
        // and fit, 64 would not.
        if (at > 0x10000 - 4 || !b.need(at + 4)) return false;
        uint8_t effect = b.u8(at + 2) & 0x0F, argument = b.u8(at + 3);
        // Arguments are limited by effect: 64 for effect 3, 99 for effect 4, the position count
        // plus one for effect 5, and 0 or 1 for effects 6 and 7.
        if ((effect == 3 && argument > 0x40) || (effect == 4 && argument > 0x63) ||
            (effect == 5 && argument > positions + 1) ||
            ((effect == 6 || effect == 7) && argument >= 2))
            return false;
    }
    return true;
}

NamePlan read_game_music_creator(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(
        info, {.song_length = stream_u8(stream, gmc_positions_at), .samples = gmc_samples});
}

// Eureka Packer: the Protracker header with the sample data's offset in
// place of the tag, then four track offsets a pattern and the tracks.
using protracker_layout::layout_31;
constexpr size_t eu_list_at = 952;
constexpr size_t eu_sample_data_at = 1080;
constexpr size_t eu_tracks_at = 1084;

// Steps through packed track data by the top two bits of each entry: 0xC0 takes one byte, 0x80
// three, 0x40 two and a plain note four. The additions to i are one less than these sizes because
// the loop adds the last byte.
bool eureka_tracks(const PackedBytes& b, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        uint8_t d = b.u8(i);
        switch (d & 0xC0) {
        case 0xC0:
            break;
        case 0x80:
            i += 2;
            break;
        case 0x40:
            // A two-byte entry whose bits are all zero would carry nothing, so it marks the data
            // as something else.
            if ((d & 0x3F) == 0 && b.u8(i + 1) == 0) return false;
            ++i;
            break;
        default:
            if (d > 0x13) return false;
            i += 3;
        }
    }
    return true;
}

bool detect_eureka_packer(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(eu_tracks_at)) return false;
    uint8_t positions = b.u8(layout_31.song_length);
    if (positions == 0 || positions > 0x7F) return false;
    for (size_t i = 0; i < amiga_samples; ++i) {
        // The records are Protracker's: 30 bytes each from offset 20, with the length behind a
        // name of 22 bytes, at 42.
        size_t at = i * 30;
        uint32_t length = uint32_t{b.u16(at + 42)} * 2, loop_start = uint32_t{b.u16(at + 46)} * 2;
        uint32_t loop_length = uint32_t{b.u16(at + 48)} * 2;
        // The 2 bytes of slack admit the usual empty sample, whose length is 0 and whose loop
        // length is one word.
        if (loop_start + loop_length > length + 2 || b.u8(at + 44) > max_finetune ||
            b.u8(at + 45) > max_volume)
            return false;
    }
    uint32_t sample_data = b.u32(eu_sample_data_at);
    if (sample_data < eu_tracks_at) return false;
    std::optional<size_t> highest = highest_pattern(b, eu_list_at, positions);
    if (!highest) return false;
    size_t tracks = (*highest + 1) * 4;
    if (!b.need(eu_tracks_at + tracks * 2 + 1)) return false;
    // The range of track starts is gathered here. Several patterns may share a track, and the
    // offsets need not be in order.
    size_t lowest = SIZE_MAX, last = 0;
    for (size_t i = 0; i < tracks; ++i) {
        uint16_t track = b.u16(eu_tracks_at + i * 2);
        if (track > sample_data || track < eu_tracks_at) return false;
        lowest = std::min<size_t>(lowest, track);
        last = std::max<size_t>(last, track);
    }
    // The data between the lowest and the highest track start is read as one unbroken run of
    // entries, so a wrong length in one track shows up in those after it.
    return b.need(last) && eureka_tracks(b, lowest, last);
}

// Module Protector without its mark: ProPacker's header, then whole
// Protracker patterns, whose notes must be Amiga periods.

bool detect_module_protector_unmarked(const Probe& probe) {
    PackedBytes b(probe);
    if (!b.need(crb_notes_at)) return false;
    uint32_t total = 0;
    for (size_t i = 0; i < amiga_samples; ++i) {
        PackedSample s = sample_8(b, i * 8);
        total += s.length;
        // A loop length of 2 means no loop and skips the end test, so an empty sample with loop
        // length 2 passes. A sample with data may not have loop length 0.
        if (s.finetune > max_finetune ||
            (s.loop_length != 2 && s.loop_start + s.loop_length > s.length) ||
            s.loop_length > s.length + 2 || (s.loop_start != 0 && s.loop_length <= 2) ||
            (s.length != 0 && s.loop_length == 0) || !loop_inside(s))
            return false;
    }
    uint8_t positions = b.u8(crb_positions_at);
    if (total <= 2 || positions == 0 || positions > 0x7F) return false;
    std::optional<size_t> highest = highest_pattern(b, crb_list_at, positions + 4u);
    if (!highest) return false;
    // A pattern is 64 rows of 4 channels, 256 notes of 4 bytes.
    size_t notes = (*highest + 1) * 256;
    if (!b.need(crb_notes_at + notes * 4)) return false;
    for (size_t i = 0; i < notes; ++i) {
        size_t at = crb_notes_at + i * 4;
        // One real rip has 74 here.
        if (b.u8(at) > 19 && b.u8(at) != 74) return false;
        // The top four bits belong to the sample number: 0x11AC leaves the period 0x1AC, 428. A
        // period of 0 is an empty note and passes.
        uint16_t period = b.u16(at) & 0x0FFF;
        if (period > 0 && period < lowest_period) return false;
    }
    return true;
}

constexpr std::string_view heatseeker_extensions[] = {"crb"};
constexpr std::string_view the_dark_demon_extensions[] = {"tdd"};
constexpr std::string_view xann_packer_extensions[] = {"xann"};
constexpr std::string_view zen_packer_extensions[] = {"zen"};
constexpr std::string_view titanics_player_extensions[] = {"tit"};
constexpr std::string_view game_music_creator_extensions[] = {"gmc"};
constexpr std::string_view eureka_packer_extensions[] = {"eu"};
constexpr std::string_view module_protector_unmarked_extensions[] = {"mp"};

} // namespace

extern const Format heatseeker_format = {
    .kind = Kind::heatseeker,
    .id = "heatseeker",
    .descriptor = packed_descriptor("Heatseeker 1.0"),
    .extensions = heatseeker_extensions,
    .detect = detect_heatseeker,
    .read = read_propacker_header,
    .decode_song = no_song_decoder,
};

extern const Format the_dark_demon_format = {
    .kind = Kind::the_dark_demon,
    .id = "the_dark_demon",
    .descriptor = packed_descriptor("The Dark Demon"),
    .extensions = the_dark_demon_extensions,
    .detect = detect_the_dark_demon,
    .read = read_the_dark_demon,
    .decode_song = no_song_decoder,
};

extern const Format xann_packer_format = {
    .kind = Kind::xann_packer,
    .id = "xann_packer",
    .descriptor = packed_descriptor("XANN Packer"),
    .extensions = xann_packer_extensions,
    .detect = detect_xann_packer,
    .read = read_xann_packer,
    .decode_song = no_song_decoder,
};

extern const Format zen_packer_format = {
    .kind = Kind::zen_packer,
    .id = "zen_packer",
    .descriptor = packed_descriptor("Zen Packer"),
    .extensions = zen_packer_extensions,
    .detect = detect_zen_packer,
    .read = read_zen_packer,
    .decode_song = no_song_decoder,
};

extern const Format titanics_player_format = {
    .kind = Kind::titanics_player,
    .id = "titanics_player",
    .descriptor = packed_descriptor("Titanics Player"),
    .extensions = titanics_player_extensions,
    .detect = detect_titanics_player,
    .read = read_titanics_player,
    .decode_song = no_song_decoder,
};

extern const Format game_music_creator_format = {
    .kind = Kind::game_music_creator,
    .id = "game_music_creator",
    .descriptor = packed_descriptor("Game Music Creator"),
    .extensions = game_music_creator_extensions,
    .detect = detect_game_music_creator,
    .read = read_game_music_creator,
    .decode_song = no_song_decoder,
};

// The header up to the tag is Protracker's, so Protracker's reader and descriptor serve here.
extern const Format eureka_packer_format = {
    .kind = Kind::eureka_packer,
    .id = "eureka_packer",
    .descriptor = tagged_protracker_descriptor("Eureka Packer"),
    .extensions = eureka_packer_extensions,
    .detect = detect_eureka_packer,
    .read = read_protracker,
    .decode_song = no_song_decoder,
};

// The header has ProPacker's layout, so this format shares its reader with Heatseeker and differs
// from it only in the test of the notes.
extern const Format module_protector_unmarked_format = {
    .kind = Kind::module_protector_unmarked,
    .id = "module_protector_unmarked",
    .descriptor = packed_descriptor("Module Protector noID"),
    .extensions = module_protector_unmarked_extensions,
    .detect = detect_module_protector_unmarked,
    .read = read_propacker_header,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
