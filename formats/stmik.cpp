// STMIK 0.2 (.stx). The sample headers follow each other 80 bytes apart;
// the header leads to the first of them through two paragraph pointers.
#include <cstdint>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

constexpr uint64_t pointer_table_field = 34; // paragraph of the sample pointer table
constexpr uint64_t counts_offset = 50;       // sample count, order count
constexpr uint32_t paragraph = 16;
constexpr uint32_t sample_name_field = 48;

} // namespace

NamePlan read_stmik(Reader& stream, ModuleInfo& info, MessageLocator&) {
    FormatDescriptor& d = info.current_descriptor;
    NameTable names = d.names;
    uint16_t sample_count;
    uint16_t order_count;
    stream.seek(counts_offset);
    if (stream.u16le(sample_count)) names.count = static_cast<uint8_t>(sample_count & 0xFF);
    if (stream.u16le(order_count)) d.song_length = static_cast<int16_t>(order_count - 1);

    // Without the first sample header the samples are listed without names.
    uint16_t table;
    uint16_t first_sample;
    stream.seek(pointer_table_field);
    if (!stream.u16le(table)) return NameList(names.count);
    stream.seek(uint64_t(table) * paragraph);
    if (!stream.u16le(first_sample)) return NameList(names.count);
    names.first = uint64_t{first_sample} * paragraph + sample_name_field;
    return names;
}

constexpr std::string_view stmik_extensions[] = {"stx"};

bool detect_stmik(const Probe& probe) {
    return probe.is(60, "SCRM");
}

extern const Format stmik_format = {
    .kind = Kind::stmik,
    .id = "stmik",
    .descriptor = {.type_name = "STMIK 0.2",
                   .channel_count = 4,
                   .song_name_length = 21,
                   .names = {.stride = 80, .width = 28}},
    .extensions = stmik_extensions,
    .detect = detect_stmik,
    .read = read_stmik,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
