// Channel Player 1, 2 and 3: the sizes of the sample table, the position
// list and the tracks, the samples' size, then records of 16 bytes (the
// sample's address, length, volume, loop address, loop length, finetune
// in steps of 72), the positions as track numbers (four bytes a position
// in 1, eight in 2 and 3) and the tracks. The versions differ in the
// tracks: 2 and 3 know a command 0x80 that 1 does not, and only 3 packs
// four channels of it in a row.
#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

constexpr size_t table_size_at = 0;
constexpr size_t list_size_at = 2;
constexpr size_t tracks_size_at = 4;
constexpr size_t sample_bytes_at = 6;
constexpr size_t records_at = 10;
constexpr size_t record_size = 16;
constexpr size_t address_field = 0;
constexpr size_t length_field = 4; // in words
constexpr size_t volume_field = 6;
constexpr size_t loop_field = 8;
constexpr size_t finetune_field = 14;
// The table's size is 10 and 16 a record, so its low and high bits are
// fixed.
constexpr uint16_t table_size_fixed_bits = 0xF00F;
constexpr uint16_t records_bits = 0x0FF0;
constexpr uint32_t highest_address = 0x1FE000;
constexpr uint16_t finetune_step = 0x48;
constexpr uint8_t command = 0x80;
constexpr uint8_t highest_command_argument = 0x0F;
constexpr uint32_t four_commands = 0x80808080;

enum class Version { one = 1, two, three };

struct ChannelPlayer {
    Version version;
    size_t samples;
};

std::optional<ChannelPlayer> read_tables(const Probe& probe) {
    PackedBytes b(probe);
    uint16_t table_size = b.u16(table_size_at);
    if ((table_size & table_size_fixed_bits) != records_at) return std::nullopt;
    size_t samples = (table_size & records_bits) >> 4;
    uint16_t list_size = b.u16(list_size_at), tracks_size = b.u16(tracks_size_at);
    if (samples == 0 || samples > amiga_samples || list_size == 0 || tracks_size < 4 ||
        !b.need(records_at + samples * record_size))
        return std::nullopt;
    uint32_t sample_bytes = 0;
    for (size_t i = 0; i < samples; ++i) {
        size_t at = records_at + i * record_size;
        uint32_t address = b.u32(at + address_field), loop = b.u32(at + loop_field);
        uint16_t length = b.u16(at + length_field);
        if (address > highest_address || loop > highest_address || (length & 0x8000) ||
            b.u16(at + volume_field) > max_volume || (length == 0 && loop != address) ||
            b.u16(at + finetune_field) % finetune_step)
            return std::nullopt;
        sample_bytes += length * 2u;
    }
    size_t tracks_at = size_t{table_size} + list_size;
    size_t tracks_end = tracks_at + tracks_size - 4;
    if (sample_bytes != b.u32(sample_bytes_at) ||
        !ends_within(probe, tracks_at + tracks_size + uint64_t{sample_bytes}) ||
        !b.need(tracks_end + 4))
        return std::nullopt;
    ChannelPlayer found{.version = Version::one, .samples = samples};
    for (size_t at = tracks_at; at < tracks_end; ++at)
        if (b.u8(at) == command && b.u8(++at) <= highest_command_argument) {
            found.version = Version::two;
            break;
        }
    if (found.version == Version::two)
        for (size_t at = tracks_at; at < tracks_end; at += 4)
            if (b.u32(at) == four_commands) {
                found.version = Version::three;
                break;
            }
    return found;
}

template <Version version> bool detect_channel_player(const Probe& probe) {
    // The table size's fixed bits first, from the head.
    if (!probe.has(2) || ((probe.at(0) << 8 | probe.at(1)) & table_size_fixed_bits) != records_at)
        return false;
    std::optional<ChannelPlayer> found = read_tables(probe);
    return found && found->version == version;
}

template <Version version>
NamePlan read_channel_player(Reader& stream, ModuleInfo& info, MessageLocator&) {
    size_t position_bytes = version == Version::one ? 4 : 8;
    uint16_t table_size = stream_u16(stream, table_size_at);
    return report_packed(
        info, {.song_length = stream_u16(stream, list_size_at) / static_cast<int>(position_bytes),
               .samples = static_cast<size_t>((table_size & records_bits) >> 4)});
}

constexpr std::string_view channel_player_extensions[] = {"chan"};

} // namespace

extern const Format channel_player_1_format = {
    .kind = Kind::channel_player_1,
    .id = "channel_player_1",
    .descriptor = packed_descriptor("Channel Player 1"),
    .extensions = channel_player_extensions,
    .detect = detect_channel_player<Version::one>,
    .read = read_channel_player<Version::one>,
    .decode_song = no_song_decoder,
};

extern const Format channel_player_2_format = {
    .kind = Kind::channel_player_2,
    .id = "channel_player_2",
    .descriptor = packed_descriptor("Channel Player 2"),
    .extensions = channel_player_extensions,
    .detect = detect_channel_player<Version::two>,
    .read = read_channel_player<Version::two>,
    .decode_song = no_song_decoder,
};

extern const Format channel_player_3_format = {
    .kind = Kind::channel_player_3,
    .id = "channel_player_3",
    .descriptor = packed_descriptor("Channel Player 3"),
    .extensions = channel_player_extensions,
    .detect = detect_channel_player<Version::three>,
    .read = read_channel_player<Version::three>,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
