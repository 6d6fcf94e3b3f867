// DSMI's Advanced Music Format (.amf, "AMF" and a version byte: 1 and 8 to
// 14). The header grows with the version: the channel count from 9, a
// pan table from 9 (a remap table before 11), speed and tempo from 13, a
// row count per order from 14. Each order is a pattern of its own, one
// track per channel; the tracks are shared and numbered through a map.
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

constexpr uint64_t version_offset = 3;
constexpr uint64_t counts_offset = 36; // samples, orders, tracks (16 bits), channels
constexpr uint32_t song_name_width = 32;
constexpr uint8_t first_version_with_channels = 9;
constexpr uint8_t first_version_with_32_pans = 12;
constexpr uint8_t first_version_with_timing = 13;
constexpr uint8_t first_version_with_rows = 14;
constexpr uint8_t first_version_with_long_samples = 10;
constexpr uint8_t channels_before_9 = 4;
constexpr uint64_t short_table_size = 16; // the remap table, or the pans of version 11
constexpr uint64_t long_table_size = 32;
constexpr uint32_t old_sample_header_size = 59;
constexpr uint32_t new_sample_header_size = 65;
constexpr uint32_t sample_name_in_header = 1;
constexpr uint32_t sample_name_width = 32;

bool known_version(uint8_t version) {
    return version == 1 || (version >= 8 && version <= 14);
}

// Where the tables lie in one file.
struct AmfLayout {
    uint8_t version = 0;
    uint8_t samples = 0;
    uint8_t orders = 0;
    uint16_t tracks = 0;
    uint8_t channels = channels_before_9;
    uint64_t timing = 0; // tempo, speed
    uint64_t order_table = 0;
    uint64_t order_entry_size = 0;
    uint64_t sample_headers = 0;
    uint32_t sample_header_size = old_sample_header_size;
    uint64_t track_map = 0;
};

// Version 10 files of one converter wrote the long sample headers at the
// length of the short ones; a long header that cannot be one tells them.
bool long_sample_headers_fit(Reader& stream, const AmfLayout& l) {
    constexpr uint64_t index_in_header = 46;  // index, length (32 bits each)
    constexpr uint64_t volume_in_header = 56; // then loop start and end
    constexpr uint32_t longest_sample = 0x100000;
    constexpr uint8_t loudest = 64;
    for (uint32_t i = 0; i < l.samples; ++i) {
        uint64_t at = l.sample_headers + uint64_t(i) * new_sample_header_size;
        uint8_t type = 0;
        uint8_t volume = 0;
        uint32_t index = 0;
        uint32_t length = 0;
        uint32_t loop_start = 0;
        uint32_t loop_end = 0;
        if (!stream.seek(at) || !stream.u8(type) || !stream.seek(at + index_in_header) ||
            !stream.u32le(index) || !stream.u32le(length) || !stream.seek(at + volume_in_header) ||
            !stream.u8(volume) || !stream.u32le(loop_start) || !stream.u32le(loop_end))
            return true;
        if (type > 1 || index > l.samples || length > longest_sample || volume > loudest ||
            loop_start > length || loop_end > length)
            return false;
    }
    return true;
}

std::optional<AmfLayout> read_layout(Reader& stream) {
    AmfLayout l;
    stream.seek(version_offset);
    if (!stream.u8(l.version) || !stream.seek(counts_offset) || !stream.u8(l.samples) ||
        !stream.u8(l.orders) || !stream.u16le(l.tracks))
        return std::nullopt;
    uint64_t at = stream.tell();
    if (l.version >= first_version_with_channels) {
        if (!stream.u8(l.channels)) return std::nullopt;
        ++at;
        if (l.version >= first_version_with_32_pans)
            at += long_table_size;
        else
            at += short_table_size;
    }
    if (l.version >= first_version_with_timing) {
        l.timing = at;
        at += 2;
    }
    l.order_table = at;
    constexpr uint64_t track_number_size = 2;
    constexpr uint64_t row_count_size = 2;
    l.order_entry_size = l.channels * track_number_size +
                         (l.version >= first_version_with_rows ? row_count_size : 0);
    l.sample_headers = l.order_table + l.orders * l.order_entry_size;
    if (l.version >= first_version_with_long_samples) l.sample_header_size = new_sample_header_size;
    if (l.version == first_version_with_long_samples && !long_sample_headers_fit(stream, l))
        l.sample_header_size = old_sample_header_size;
    l.track_map = l.sample_headers + uint64_t(l.samples) * l.sample_header_size;
    return l;
}

bool detect_dsmi_amf(const Probe& probe) {
    constexpr uint8_t most_channels_before_12 = 16;
    constexpr uint8_t most_channels = 32;
    if (!probe.is(0, "AMF") || !probe.has(counts_offset + 5)) return false;
    const uint8_t version = probe.at(version_offset);
    const uint8_t* counts = probe.head() + counts_offset;
    if (!known_version(version) || counts[0] == 0 || counts[1] == 0 || get_u16le(counts + 2) == 0)
        return false;
    if (version < first_version_with_channels) return true;
    const uint8_t channels = counts[4];
    return channels >= 1 &&
           channels <=
               (version < first_version_with_32_pans ? most_channels_before_12 : most_channels);
}

NamePlan read_dsmi_amf(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    std::optional<AmfLayout> l = read_layout(stream);
    if (!l) return NameList{};
    d.channel_count = l->channels;
    d.song_length = l->orders;
    return NameTable{l->sample_headers + sample_name_in_header, l->sample_header_size, l->samples,
                     sample_name_width};
}

// One event of a track: its row, and a command with its value. Commands
// from 0x81 on are effects.
struct TrackEvent {
    uint8_t row;
    uint8_t effect;
    uint8_t param;
};
constexpr size_t event_size = 3;
constexpr uint8_t first_effect = 0x81;
constexpr uint8_t effect_bits = 0x7F;

constexpr TimingCommand amf_timing[] = {
    {0x01, TimingRole::speed},
    {0x0C, TimingRole::pattern_break},
    {0x0D, TimingRole::position_jump},
    {0x15, TimingRole::tempo},
};

// The tracks behind the track map, read once each when a pattern plays
// them.
class Tracks {
  public:
    Tracks(Reader& stream, const AmfLayout& l, Song& song) : stream_(stream) {
        constexpr uint64_t track_head_size = 3; // event count, type
        // Version 1 tracks end with one event more than they count.
        const uint64_t extra = l.version == 1 ? event_size : 0;
        // The map is read at once: it may hold 65535 entries.
        PackedData map(stream, l.track_map, size_t{l.tracks} * 2);
        if (map.cut_short()) song.cut = true;
        map_.resize(map.bytes().size() / 2);
        uint16_t stored = 0;
        for (size_t i = 0; i < map_.size(); ++i) {
            map_[i] = get_u16le(map.bytes().data() + 2 * i);
            stored = std::max(stored, map_[i]);
        }
        uint64_t at = l.track_map + uint64_t(l.tracks) * 2;
        for (uint16_t i = 0; i < stored; ++i) {
            uint16_t events = 0;
            stream.seek(at);
            if (!stream.u16le(events)) {
                song.cut = true;
                break;
            }
            uint64_t length = events == 0 ? 0 : events * event_size + extra;
            places_.push_back({at + track_head_size, length});
            at += track_head_size + length;
        }
    }

    // The timing events of the track a pattern's channel names (1 on),
    // none for a number past the map or a track not stored.
    const std::vector<TrackEvent>& of(uint16_t number, Song& song) {
        static const std::vector<TrackEvent> none;
        if (number == 0 || number > map_.size()) return none;
        uint16_t stored = map_[number - 1u];
        if (stored == 0 || stored > places_.size()) return none;
        auto [found, fresh] = read_.try_emplace(stored);
        if (fresh) found->second = read_track(places_[stored - 1u], song);
        return found->second;
    }

  private:
    struct Place {
        uint64_t at;
        uint64_t length;
    };

    std::vector<TrackEvent> read_track(const Place& place, Song& song) {
        std::vector<TrackEvent> events;
        PackedData data(stream_, place.at, static_cast<size_t>(place.length));
        if (data.cut_short()) song.cut = true;
        const std::vector<uint8_t>& b = data.bytes();
        for (size_t i = 0; i + event_size <= b.size(); i += event_size) {
            uint8_t command = b[i + 1];
            if (command < first_effect) continue;
            uint8_t effect = command & effect_bits;
            if (changes_timing(amf_timing, effect)) events.push_back({b[i], effect, b[i + 2]});
        }
        return events;
    }

    Reader& stream_;
    std::vector<uint16_t> map_;
    std::vector<Place> places_;
    std::map<uint16_t, std::vector<TrackEvent>> read_;
};

std::optional<Song> decode_dsmi_amf_song(Reader& stream, const ModuleInfo&) {
    Song song;
    std::optional<AmfLayout> l = read_layout(stream);
    if (!l) {
        song.cut = true;
        return song;
    }
    constexpr uint8_t slowest_tempo = 32;
    uint8_t tempo = 0;
    uint8_t speed = 0;
    if (l->timing != 0 && stream.seek(l->timing) && stream.u8(tempo) && stream.u8(speed))
        set_speed_and_tempo(song, speed, tempo >= slowest_tempo ? tempo : 0);

    Tracks tracks(stream, *l, song);
    song.patterns.resize(l->orders);
    for (uint16_t order = 0; order < l->orders; ++order) {
        song.orders.push_back({OrderType::play, order});
        Pattern& p = song.patterns[order];
        stream.seek(l->order_table + order * l->order_entry_size);
        if (l->version >= first_version_with_rows) {
            // Longer patterns than the module libraries keep are cut there.
            constexpr uint16_t most_rows = 1024;
            uint16_t rows = 0;
            if (stream.u16le(rows) && rows != 0) p.rows = std::min(rows, most_rows);
        }
        std::vector<uint16_t> numbers(l->channels);
        for (uint16_t& n : numbers)
            if (!stream.u16le(n)) song.cut = true;
        for (size_t c = 0; c < numbers.size(); ++c)
            for (const TrackEvent& e : tracks.of(numbers[c], song)) {
                if (e.row >= p.rows) break;
                add_timing_command(p, e.row, c, amf_timing, e.effect, e.param);
            }
        sort_events_by_row(p);
    }
    return song;
}

constexpr std::string_view dsmi_amf_extensions[] = {"amf"};

} // namespace

extern const Format dsmi_amf_format = {
    .kind = Kind::dsmi_amf,
    .id = "dsmi_amf",
    .descriptor = {.type_name = "DSMI AMF",
                   .song_name_offset = 4,
                   .song_name_length = song_name_width,
                   .names = {.width = sample_name_width}},
    .extensions = dsmi_amf_extensions,
    .detect = detect_dsmi_amf,
    .read = read_dsmi_amf,
    .decode_song = decode_dsmi_amf_song,
};

} // namespace sondrix
