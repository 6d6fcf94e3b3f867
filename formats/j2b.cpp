// Jazz Jackrabbit 2's music: a "MUSE" header in front of a deflated RIFF
// "AMFF" or "AM  " file (both also met undeflated). The handler reads the
// RIFF file; the record says where the deflated part lies so that the
// examination decodes it first.
#include <algorithm>
#include <array>

#include "formats/j2b_layout.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

using namespace j2b_layout;

namespace {

// The two marks behind "MUSE": DEADBEAF (AM) and DEADBABE (AMFF), in this
// byte order.
constexpr std::string_view mark_am = "\xDE\xAD\xBE\xAF";
constexpr std::string_view mark_amff = "\xDE\xAD\xBA\xBE";

constexpr uint64_t riff_length_offset = 4;

// An AMFF instrument: its number, name and sample count, then 225 bytes on
// its samples follow, each a 64-byte header and its data.
constexpr uint64_t amff_index_offset = 1;
constexpr uint64_t amff_name_offset = 2;
constexpr uint32_t amff_name_size = 28;
constexpr uint64_t amff_sample_count_offset = 30;
constexpr uint64_t amff_instrument_size = 225;
constexpr uint64_t amff_sample_name_offset = 8;
constexpr uint64_t amff_sample_flags_offset = 38;
constexpr uint64_t amff_sample_length_offset = 40;
constexpr uint64_t amff_sample_header_size = 64;
constexpr uint16_t amff_sample_16_bit = 0x04;

// An AM instrument: a RIFF "AI  " holding an "INST" chunk of 326 bytes,
// then a RIFF "AS  " per sample holding its "SAMP" chunk.
constexpr uint64_t am_index_offset = 5;
constexpr uint64_t am_name_offset = 6;
constexpr uint32_t am_name_size = 32;
constexpr uint64_t am_instrument_size = 326;
constexpr uint64_t am_sample_name_offset = 4;
constexpr uint32_t am_sample_name_size = 32;

constexpr uint64_t riff_form_size = 4;
constexpr uint64_t chunk_head_size = 8;

struct Instrument {
    uint8_t index = 0;
    NamePlace name;
    NameList samples;
};

bool form_is(Reader& riff, uint64_t at, std::string_view form) {
    std::array<char, riff_form_size> got{};
    return riff.read_at(at, got.data(), got.size()) == got.size() &&
           std::string_view(got.data(), got.size()) == form;
}

// The samples of an AMFF instrument follow its header inside its chunk. A
// header without its "SAMP" mark still counts as a sample, unnamed, and
// its data is not passed over.
std::optional<Instrument> read_amff_instrument(Reader& riff, const Chunk& chunk) {
    const uint64_t end = std::min(chunk.end(), riff.size());
    if (end - chunk.data_start < amff_instrument_size) return std::nullopt;
    Instrument ins;
    uint8_t sample_count = 0;
    riff.seek(chunk.data_start + amff_index_offset);
    riff.u8(ins.index);
    ins.name = {chunk.data_start + amff_name_offset, amff_name_size};
    riff.seek(chunk.data_start + amff_sample_count_offset);
    riff.u8(sample_count);
    uint64_t at = chunk.data_start + amff_instrument_size;
    for (uint8_t i = 0; i < sample_count && at + amff_sample_header_size <= end; ++i) {
        uint16_t flags = 0;
        uint32_t length = 0;
        if (!form_is(riff, at, "SAMP")) {
            ins.samples.push_back(std::nullopt);
            at += amff_sample_header_size;
            continue;
        }
        if (!riff.seek(at + amff_sample_flags_offset) || !riff.u16le(flags) ||
            !riff.seek(at + amff_sample_length_offset) || !riff.u32le(length))
            break;
        ins.samples.push_back(NamePlace{at + amff_sample_name_offset, amff_name_size});
        uint64_t data = (flags & amff_sample_16_bit) != 0 ? uint64_t{length} * 2 : length;
        at += amff_sample_header_size + data;
    }
    return ins;
}

// An AM instrument, or none when the chunk is no "AI  " form.
std::optional<Instrument> read_am_instrument(Reader& riff, const Chunk& chunk) {
    if (!form_is(riff, chunk.data_start, "AI  ") ||
        !form_is(riff, chunk.data_start + riff_form_size, "INST"))
        return std::nullopt;
    const uint64_t header = chunk.data_start + riff_form_size + chunk_head_size;
    Instrument ins;
    uint16_t sample_count = 0;
    riff.seek(header + am_index_offset);
    if (!riff.u8(ins.index)) return std::nullopt;
    ins.name = {header + am_name_offset, am_name_size};
    riff.seek(header + am_instrument_size - 2);
    riff.u16le(sample_count);
    ChunkLayout nested = chunks_of(Version::am);
    nested.first_chunk = header + am_instrument_size;
    nested.end = chunk.end();
    walk_chunks(riff, nested, [&](const Chunk& c) {
        if (!c.is("RIFF") || !form_is(riff, c.data_start, "AS  ")) return ChunkStep::next;
        if (sample_count == 0) return ChunkStep::stop;
        --sample_count;
        const uint64_t samp = c.data_start + riff_form_size;
        if (!form_is(riff, samp, "SAMP")) return ChunkStep::stop;
        ins.samples.push_back(
            NamePlace{samp + chunk_head_size + am_sample_name_offset, am_sample_name_size});
        return ChunkStep::next;
    });
    return ins;
}

} // namespace

std::optional<Version> j2b_layout::version_of(Reader& riff) {
    if (!form_is(riff, 0, "RIFF")) return std::nullopt;
    if (form_is(riff, form_offset, "AMFF")) return Version::amff;
    if (form_is(riff, form_offset, "AM  ")) return Version::am;
    return std::nullopt;
}

namespace {

bool detect_j2b(const Probe& probe) {
    if (probe.is(0, "MUSE")) return probe.is(4, mark_am) || probe.is(4, mark_amff);
    if (!probe.is(0, "RIFF") || !(probe.is(form_offset, "AMFF") || probe.is(form_offset, "AM  ")))
        return false;
    // Room at least for the song chunk.
    uint8_t length[4];
    return probe.bytes(riff_length_offset, length, sizeof length) &&
           get_u32le(length) >= chunk_head_size + main_size;
}

std::optional<CodedPart> locate_j2b_deflated(const Probe& probe) {
    if (!probe.is(0, "MUSE")) return std::nullopt;
    uint8_t packed[4];
    uint8_t unpacked[4];
    if (!probe.bytes(packed_length_offset, packed, sizeof packed) ||
        !probe.bytes(unpacked_length_offset, unpacked, sizeof unpacked))
        return CodedPart{Coding::deflate, muse_header_size, 0, 0};
    return CodedPart{Coding::deflate, muse_header_size, get_u32le(packed), get_u32le(unpacked)};
}

NamePlan read_j2b(Reader& riff, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<Version> version = version_of(riff);
    if (!version) return NameList{};
    std::vector<Instrument> instruments;
    walk_chunks(riff, chunks_of(*version), [&](const Chunk& c) {
        if (c.is(main_chunk_of(*version))) {
            place_song_name(d, c.data_start, std::min(c.length, song_name_size));
            uint8_t channels = 0;
            if (c.length > channels_in_main && riff.seek(c.data_start + channels_in_main) &&
                riff.u8(channels))
                d.channel_count = channels;
        } else if (c.is("ORDR")) {
            uint8_t count_less_one = 0;
            if (riff.u8(count_less_one))
                d.song_length = static_cast<int16_t>(
                    std::min<uint64_t>(count_less_one + 1u, c.length > 0 ? c.length - 1 : 0));
        } else if (c.is("INST") && *version == Version::amff) {
            if (std::optional<Instrument> ins = read_amff_instrument(riff, c))
                instruments.push_back(std::move(*ins));
        } else if (c.is("RIFF") && *version == Version::am) {
            if (std::optional<Instrument> ins = read_am_instrument(riff, c))
                instruments.push_back(std::move(*ins));
        }
        return ChunkStep::next;
    });

    // Instruments are numbered by the index each stores, samples in the
    // order they come.
    uint32_t count = 0;
    for (const Instrument& ins : instruments) count = std::max<uint32_t>(count, ins.index + 1u);
    GroupedNames names(count);
    for (const Instrument& ins : instruments) {
        names.instrument(ins.index, ins.name);
        for (const std::optional<NamePlace>& s : ins.samples) names.sample(ins.index, s);
    }
    return names;
}

constexpr std::string_view j2b_extensions[] = {"j2b"};

} // namespace

extern const Format j2b_format = {
    .kind = Kind::j2b,
    .id = "j2b",
    .descriptor = {.type_name = "Galaxy Sound System", .charset = TextCharset::cp437},
    .extensions = j2b_extensions,
    .detect = detect_j2b,
    .read = read_j2b,
    .decode_song = decode_j2b_song,
    .coded = locate_j2b_deflated,
};

} // namespace sondrix
