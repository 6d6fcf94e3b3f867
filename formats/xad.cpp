// Songs of the players that AdPlug's XAD collection gathers ("XAD!"): the
// song name and the author in 36 bytes each, the player's number and its
// speed, then the player's own data from offset 80. BMF Adlib Tracker 1.1
// and 1.2 keep their own song name, author and named instruments there,
// RAT its own song name, channel count and order list, Hybrid 26 named
// instruments; the other players' instruments carry no names.
#include <array>

#include "formats/format.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/reader.h"
#include "formats/xad_layout.h"
#include "formats/zero_strings.h"

namespace sondrix {

namespace {

using namespace xad_layout;

// BMF 1.1 and 1.2: the mark, the song name and the author as zero-ended
// strings, the speed, a bit for each of 32 instruments (the first in the
// top bit) and a record for each instrument that has its bit, beginning
// with its name.
constexpr size_t bmf_mark_size = 6;
constexpr uint32_t bmf_instruments = 32;
constexpr uint64_t bmf_instrument_size = 24;
constexpr uint32_t bmf_name_width = 10;

// RAT: "RAT", the version, the song name, the channels and the order
// list's end.
constexpr uint64_t rat_song_name_at = data_at + 4;
constexpr uint32_t rat_song_name_width = 32;
constexpr uint64_t rat_channels_at = data_at + 36;
constexpr uint64_t rat_orders_end_at = data_at + 38;
constexpr uint8_t rat_most_channels = 9;

// Hybrid: 26 instruments of a 7-byte name and 11 bytes of settings.
constexpr NameTable hybrid_names{.first = data_at, .stride = 18, .count = 26, .width = 7};

struct PlayerName {
    XadPlayer player;
    const char* type_name;
};
constexpr std::array player_names = {
    PlayerName{XadPlayer::hypnosis, "XAD: Hypnosis"},
    PlayerName{XadPlayer::psi, "XAD: PSI"},
    PlayerName{XadPlayer::flash, "XAD: Flash"},
    PlayerName{XadPlayer::bmf, "XAD: BMF Adlib Tracker"},
    PlayerName{XadPlayer::rat, "XAD: RAT"},
    PlayerName{XadPlayer::hybrid, "XAD: Hybrid"},
};

// The names of BMF 1.1 and 1.2; none for BMF 0.9, which has no mark.
NameList read_bmf(Reader& stream, FormatDescriptor& d, MessageLocator& locator) {
    char mark[bmf_mark_size];
    stream.seek(data_at);
    if (!stream.read_exact(mark, sizeof mark) || (std::string_view(mark, sizeof mark) != "BMF1.1" &&
                                                  std::string_view(mark, sizeof mark) != "BMF1.2"))
        return {};
    ZeroString title = next_zero_string(stream);
    ZeroString author = next_zero_string(stream);
    place_song_name(d, title.offset,
                    static_cast<uint32_t>(std::min<uint64_t>(title.length, text_width - 1)));
    locator = MessageLocator{};
    place_text_line(stream, locator, author.offset,
                    static_cast<uint32_t>(std::min<uint64_t>(author.length, text_width - 1)));
    stream.seek(author.offset + author.length + 2); // past the speed
    std::array<uint8_t, 4> bits{};
    if (!stream.read_exact(bits.data(), bits.size())) return {};
    uint32_t present = get_u32be(bits.data());
    NameList names(bmf_instruments);
    uint64_t at = stream.tell();
    for (uint32_t i = 0; i < bmf_instruments; ++i) {
        if ((present >> (31 - i) & 1) == 0) continue;
        names[i] = NamePlace{at, bmf_name_width};
        at += bmf_instrument_size;
    }
    return names;
}

NamePlan read_xad(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    place_text_line(stream, locator, author_at, text_width);
    uint16_t number = 0;
    stream.seek(player_at);
    stream.u16le(number);
    auto player = static_cast<XadPlayer>(number);
    for (const PlayerName& p : player_names)
        if (p.player == player) set_type_name(d, p.type_name);
    switch (player) {
    case XadPlayer::bmf:
        return read_bmf(stream, d, locator);
    case XadPlayer::rat: {
        uint8_t rat_channels = 0;
        uint8_t orders_end = 0;
        place_song_name(d, rat_song_name_at, rat_song_name_width);
        stream.seek(rat_channels_at);
        if (stream.u8(rat_channels) && rat_channels >= 1 && rat_channels <= rat_most_channels)
            d.channel_count = rat_channels;
        stream.seek(rat_orders_end_at);
        if (stream.u8(orders_end)) d.song_length = orders_end;
        return NameList{};
    }
    case XadPlayer::hybrid:
        return hybrid_names;
    default:
        return NameList{};
    }
}

bool detect_xad(const Probe& probe) {
    if (!probe.is(0, "XAD!") || !probe.has(data_at) || probe.size() <= data_at) return false;
    uint16_t player = get_u16le(probe.head() + player_at);
    return player >= 1 && player <= last_player;
}

constexpr std::string_view xad_extensions[] = {"xad"};

} // namespace

extern const Format xad_format = {
    .kind = Kind::xad,
    .id = "xad",
    .descriptor = {.type_name = "XAD",
                   .channel_count = channels,
                   .song_name_offset = song_name_at,
                   .song_name_length = text_width},
    .extensions = xad_extensions,
    .detect = detect_xad,
    .read = read_xad,
    .decode_song = decode_xad_song,
};

} // namespace sondrix
