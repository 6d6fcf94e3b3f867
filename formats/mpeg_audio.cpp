// MPEG audio streams. Only the first frame header is read (no search for a
// sync, no frame count), so the playing time is an estimate for a constant
// bit rate over the whole file, tags included.
#include "formats/mpeg_audio.h"

#include <cstring>

#include "formats/cell_text.h"
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

// The frame header as one big-endian number; bit 31 is the first bit of
// the first byte.
struct FrameHeader {
    uint32_t bits;

    unsigned field(int low, int width) const { return (bits >> low) & ((1u << width) - 1); }
    bool mpeg1() const { return field(19, 1) == 1; } // else MPEG 2
    unsigned layer_code() const { return field(17, 2); }
    bool unprotected() const { return field(16, 1) == 1; }
    unsigned bit_rate_index() const { return field(12, 4); }
    unsigned sampling_rate_index() const { return field(10, 2); }
    unsigned channel_mode() const { return field(6, 2); }
    bool copyright() const { return field(3, 1) == 1; }
    bool original() const { return field(2, 1) == 1; }
    unsigned emphasis() const { return field(0, 2); }
};

constexpr unsigned mono = 3;

// kb/s by bit-rate index; index 0 (free format) and 15 (invalid) give 0.
constexpr uint16_t mpeg1_bit_rates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0}, // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},    // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},     // Layer III
};
constexpr uint16_t mpeg2_bit_rates[2][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0}, // Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},      // Layers II, III
};

// Layer code 3 is Layer I, 2 Layer II, 1 Layer III; 0 is reserved.
unsigned layer_number(const FrameHeader& h) {
    return h.layer_code() == 0 ? 0 : 4 - h.layer_code();
}

unsigned bit_rate(const FrameHeader& h) {
    unsigned layer = layer_number(h);
    if (layer == 0) return 0;
    if (h.mpeg1()) return mpeg1_bit_rates[layer - 1][h.bit_rate_index()];
    return mpeg2_bit_rates[layer == 1 ? 0 : 1][h.bit_rate_index()];
}

// kHz; "22" stands for 22.05.
const char* const sampling_rates[2][4] = {{"22", "24", "16", ""}, {"44.1", "48", "32", ""}};
constexpr uint32_t sampling_rates_hz[2][4] = {{22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}};
const char* const channel_modes[4] = {"Stereo", "Joint stereo", "Dual channel", "Mono"};
const char* const emphases[4] = {"None", "50/15 Microseconds", "", "CITT j.17"};

const char* yes_no(bool set) {
    return set ? "Yes" : "No";
}

CellText cell_of(char* cell) {
    return CellText(cell, cell_width);
}

// Tag layout: offset and width of each field within the 128 bytes.
constexpr size_t identifier_at = 0, identifier_width = 3;
constexpr size_t title_at = 3, artist_at = 33, album_at = 63, text_width = 30;
constexpr size_t year_at = 93, year_width = 4;
constexpr size_t comment_at = 97;
constexpr size_t track_marker_at = 125, track_at = 126; // ID3 version 1.1
constexpr size_t genre_at = 127;

void copy_text(char* dst, const uint8_t* raw, size_t at, size_t width) {
    const char* src = reinterpret_cast<const char*>(raw + at);
    size_t n = strnlen(src, width);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

bool Id3Tag::present() const {
    return std::strcmp(identifier, "TAG") == 0;
}

Id3Tag unpack_id3_tag(const uint8_t (&raw)[id3_tag_size]) {
    Id3Tag tag;
    copy_text(tag.identifier, raw, identifier_at, identifier_width);
    copy_text(tag.title, raw, title_at, text_width);
    copy_text(tag.artist, raw, artist_at, text_width);
    copy_text(tag.album, raw, album_at, text_width);
    copy_text(tag.year, raw, year_at, year_width);
    copy_text(tag.comment, raw, comment_at, text_width);
    tag.genre = raw[genre_at];
    // A zero byte before the comment's last byte makes that byte the track.
    tag.track = raw[track_marker_at] == 0 ? raw[track_at] : 0;
    return tag;
}

Id3Tag read_id3_tag(Reader& stream) {
    uint8_t raw[id3_tag_size];
    if (stream.size() < id3_tag_size ||
        stream.read_at(stream.size() - id3_tag_size, raw, sizeof raw) != sizeof raw)
        return Id3Tag{};
    return unpack_id3_tag(raw);
}

void show_mpeg_details(uint32_t header, const Id3Tag& tag, int start_row, ModuleInfo& info) {
    const FrameHeader h{header};
    NameRow* rows = info.write_rows(static_cast<size_t>(start_row), 8);
    unsigned kbps = bit_rate(h);
    cell_of(rows[0].left) << "*****  MPEG Audio Details  *****";
    cell_of(rows[1].left) << "MPEG " << (h.mpeg1() ? 1u : 2u) << " Layer " << layer_number(h);
    (cell_of(rows[2].left) << kbps << " kb/s, ")
            .right_aligned(sampling_rates[h.mpeg1()][h.sampling_rate_index()], 4)
        << " kHz, " << channel_modes[h.channel_mode()];
    cell_of(rows[3].left) << "Error protection: " << (h.unprotected() ? "Off" : "On");
    cell_of(rows[4].left) << "Copyright: " << yes_no(h.copyright());
    cell_of(rows[5].left) << "Original : " << yes_no(h.original());
    cell_of(rows[6].left) << "Emphasis : " << emphases[h.emphasis()];
    info.name_row_count = static_cast<int16_t>(start_row + 7);
    info.current_descriptor.channel_count = h.channel_mode() == mono ? 1 : 2;
    format_playing_time(uint64_t{kbps} * 1000, info);
    info.stream.mpeg = MpegDetails{
        .version = static_cast<uint8_t>(h.mpeg1() ? 1 : 2),
        .layer = static_cast<uint8_t>(layer_number(h)),
        .bit_rate_kbps = static_cast<uint16_t>(kbps),
        .sampling_rate_hz = sampling_rates_hz[h.mpeg1()][h.sampling_rate_index()],
        .mode = static_cast<MpegChannelMode>(h.channel_mode()),
        .emphasis = static_cast<MpegEmphasis>(h.emphasis()),
        .protection = !h.unprotected(),
        .copyright = h.copyright(),
        .original = h.original(),
    };

    if (!tag.present()) return;
    info.stream.id3 = tag;
    cell_of(rows[0].right) << "      ID3 Tag";
    cell_of(rows[1].right) << "  Artist: " << tag.artist;
    cell_of(rows[2].right) << "Songname: " << tag.title;
    cell_of(rows[3].right) << "   Album: " << tag.album;
    cell_of(rows[4].right) << "    Year: " << tag.year;
    cell_of(rows[5].right) << " Comment: " << tag.comment;
    cell_of(rows[6].right) << "   Genre: " << id3_genre_name(tag.genre);
    set_cell(info.song_name, sizeof info.song_name, tag.title);
    if (tag.track > 0) {
        cell_of(rows[7].right) << "Track no: " << uint64_t(tag.track);
        info.name_row_count = static_cast<int16_t>(start_row + 8);
    }
}

void show_mpeg_stream(Reader& stream, uint64_t audio_start, int start_row, ModuleInfo& info) {
    uint32_t header;
    stream.seek(audio_start);
    if (!stream.u32be(header)) return;
    show_mpeg_details(header, read_id3_tag(stream), start_row, info);
}

void format_playing_time(uint64_t bits_per_second, ModuleInfo& info) {
    info.song_length_text[0] = '\0';
    info.stream.playing_seconds.reset();
    if (bits_per_second == 0) return;
    info.stream.playing_seconds =
        static_cast<double>(info.file_size) * 8 / static_cast<double>(bits_per_second);
    // Wide enough for any file size times 8, so the time is never cut.
    __extension__ using Wide = unsigned __int128;
    Wide seconds = Wide{info.file_size} * 8 / bits_per_second;
    format_duration(static_cast<uint64_t>(seconds / 60), static_cast<unsigned>(seconds % 60), info);
}

void format_duration(uint64_t minutes, unsigned seconds, ModuleInfo& info) {
    CellText text(info.song_length_text, sizeof info.song_length_text);
    // Up to a minute in seconds; beyond, the digits after the point are
    // the seconds left over, 00 to 59.
    if (minutes == 0 || (minutes == 1 && seconds == 0))
        text << uint64_t{minutes * 60 + seconds} << " Seconds";
    else
        (text << minutes << ".").two_digits(seconds) << " Minutes";
}

NamePlan read_mpeg_audio(Reader& stream, ModuleInfo& info, MessageLocator&) {
    show_mpeg_stream(stream, 0, 0, info);
    return OwnRows{};
}

constexpr std::string_view mpeg_audio_extensions[] = {"mp1", "mp2", "mp3", "mpa"};

// A frame's sync word at the very start: eleven set bits, and not the
// reserved all-ones version and layer.
bool detect_mpeg_audio(const Probe& probe) {
    return probe.has(2) && probe.at(0) == 0xFF && (probe.at(1) & 0xF0) == 0xF0 &&
           probe.at(1) != 0xFF;
}

extern const Format mpeg_audio_format = {
    .kind = Kind::mpeg_audio,
    .id = "mpeg_audio",
    .descriptor = {.type_name = "MPEG Audio stream", .charset = TextCharset::iso_8859_1},
    .extensions = mpeg_audio_extensions,
    .detect = detect_mpeg_audio,
    .read = read_mpeg_audio,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
