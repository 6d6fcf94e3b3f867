// Poly Tracker modules ("PTMF" at offset 44). The descriptor row gives the
// 28-byte sample names (80-byte records from offset 656) and the song name;
// the header adds the counts, for the one version whose layout is known.
#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/names.h"
#include "formats/reader.h"
#include "formats/scream_tracker_3_layout.h"

namespace sondrix {

namespace {

constexpr uint64_t version_offset = 29;
constexpr uint16_t known_version = 0x0203;
// The counts lie where Scream Tracker 3 keeps them, the channel count
// right behind them.
constexpr uint64_t channel_count_offset =
    scream_tracker_3_layout::counts_offset + scream_tracker_3_layout::HeaderCounts::size;

} // namespace

NamePlan read_poly_tracker(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    NameTable names = d.names;
    uint16_t version = 0;
    stream.seek(version_offset);
    if (!stream.u16le(version) || version != known_version) {
        report_unsupported_version(info);
        return NameList{};
    }
    const auto counts = scream_tracker_3_layout::read_header_counts(stream);
    if (counts.has_orders()) d.song_length = static_cast<int16_t>(counts.orders);
    if (counts.has_instruments()) names.count = static_cast<uint8_t>(counts.instruments & 0xFF);
    uint16_t channels;
    if (counts.complete() && stream.seek(channel_count_offset) && stream.u16le(channels))
        d.channel_count = static_cast<uint8_t>(channels & 0xFF);
    return names;
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_poly_tracker_song(Reader& stream, const ModuleInfo& info);

constexpr std::string_view poly_tracker_extensions[] = {"ptm"};

bool detect_poly_tracker(const Probe& probe) {
    return probe.is(44, "PTMF");
}

// Who made it, in formats/header_facts.cpp.
void read_poly_tracker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format poly_tracker_format = {
    .kind = Kind::poly_tracker,
    .id = "poly_tracker",
    .descriptor = {.type_name = "Poly Tracker",
                   .song_name_length = 28,
                   .names = {.first = 656, .stride = 80, .width = 28}},
    .extensions = poly_tracker_extensions,
    .detect = detect_poly_tracker,
    .read = read_poly_tracker,
    .decode_song = decode_poly_tracker_song,
    .read_facts = read_poly_tracker_facts,
};

} // namespace sondrix
