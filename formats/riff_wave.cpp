// RIFF WAVE files: the "fmt " chunk says what the audio is, the walk ends at
// the "data" chunk. MPEG data gets the MPEG details three rows down.
#include <algorithm>
#include <cstdio>

#include "formats/cell_text.h"
#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/mpeg_audio.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

// No pad byte is skipped after a chunk of odd size.
constexpr ChunkLayout wave_chunks{12, 4, false};

constexpr uint16_t pcm = 0x01;
constexpr uint16_t mpeg_audio = 0x55;
constexpr int mpeg_start_row = 3;

// The "fmt " record, little-endian; bits per sample only for PCM.
constexpr size_t format_tag_at = 0, channels_at = 2, sampling_rate_at = 4;
constexpr size_t bits_per_sample_at = 14, pcm_record_size = 16;

struct WaveFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampling_rate = 0;
    uint16_t bits_per_sample = 0;
};

// A field counts only when the chunk holds all its bytes: a short chunk
// lends nothing from the chunk head after it.
WaveFormat read_format(Reader& stream, const Chunk& chunk) {
    uint8_t body[pcm_record_size] = {};
    size_t got = stream.read(body, std::min<size_t>(chunk.length, sizeof body));
    WaveFormat f;
    if (got >= format_tag_at + 2) f.tag = get_u16le(body + format_tag_at);
    if (got >= channels_at + 2) f.channels = get_u16le(body + channels_at);
    if (got >= sampling_rate_at + 4) f.sampling_rate = get_u32le(body + sampling_rate_at);
    if (f.tag == pcm && got >= bits_per_sample_at + 2)
        f.bits_per_sample = get_u16le(body + bits_per_sample_at);
    return f;
}

const char* known_category(uint16_t tag) {
    const char* known = nullptr;
    switch (tag) {
    case pcm:
        known = "Microsoft Pulse Code Modulation (PCM)";
        break;
    case mpeg_audio:
        known = "MPEG Audio";
        break;
    case 0x101:
        known = "IBM mu-law";
        break;
    case 0x102:
        known = "IBM a-law";
        break;
    case 0x103:
        known = "IBM AVC ADPCM";
        break;
    }
    return known;
}

void write_category(char* cell, uint16_t tag) {
    const char* known = known_category(tag);
    char text[cell_width];
    if (known == nullptr) std::snprintf(text, sizeof text, "Unknown (%4x)", unsigned{tag});
    set_cell(cell, cell_width, known != nullptr ? known : text);
}

void show_wave_details(const WaveFormat& format, ModuleInfo& info) {
    constexpr size_t label_width = 38;
    CellText(info.write_row(0).left, cell_width)
        .right_aligned("RIFF WAVE format Category:", label_width);
    write_category(info.write_row(0).right, format.tag);
    CellText(info.write_row(1).left, cell_width).right_aligned("Samplerate:", label_width);
    CellText(info.write_row(1).right, cell_width) << uint64_t{format.sampling_rate} << " Hz";
    info.name_row_count = 2;
    const char* known = known_category(format.tag);
    info.stream.wave = WaveDetails{
        .format_tag = format.tag,
        .category = known != nullptr ? known : "Unknown",
        .sampling_rate_hz = format.sampling_rate,
        .channels = format.channels,
        .bits_per_sample = format.bits_per_sample,
    };
}

} // namespace

NamePlan read_riff_wave(Reader& stream, ModuleInfo& info, MessageLocator&) {
    WaveFormat format;
    bool have_data = false;
    uint64_t data_start = 0;
    walk_chunks(stream, wave_chunks, [&](const Chunk& chunk) {
        if (chunk.is("fmt ")) format = read_format(stream, chunk);
        if (!chunk.is("data")) return ChunkStep::next;
        have_data = true;
        data_start = chunk.data_start;
        return ChunkStep::stop;
    });

    info.current_descriptor.channel_count = static_cast<uint8_t>(format.channels);
    show_wave_details(format, info);
    // Without a data chunk there is no audio to time or to take a frame
    // header from.
    if (!have_data) return OwnRows{};
    if (format.tag == pcm) {
        uint64_t bit_rate =
            uint64_t{format.sampling_rate} * format.bits_per_sample * format.channels;
        format_playing_time(bit_rate, info);
    } else if (format.tag == mpeg_audio) {
        show_mpeg_stream(stream, data_start, mpeg_start_row, info);
    }
    return OwnRows{};
}

constexpr std::string_view riff_wave_extensions[] = {"wav"};

bool detect_riff_wave(const Probe& probe) {
    return probe.is(0, "RIFF") && probe.is(8, "WAVE");
}

extern const Format riff_wave_format = {
    .kind = Kind::riff_wave,
    .id = "riff_wave",
    .descriptor = {.type_name = "RIFF", .charset = TextCharset::iso_8859_1},
    .extensions = riff_wave_extensions,
    .detect = detect_riff_wave,
    .read = read_riff_wave,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
