// Digitrakker ("DMDL", a version byte, then chunks of a 2-character
// identifier and a 4-byte length). The information chunk gives the song
// name's place, the song length and the channels; the instrument chunk the
// instruments and the sample numbers they use; the sample chunk where each
// sample's name is; the message chunk the song message. The chunks may come
// in any order, so the names are matched up once the walk is done.
#include <vector>

#include "formats/chunks.h"
#include "formats/digitrakker_layout.h"
#include "formats/format.h"
#include "formats/header_tables.h"
#include "formats/message.h"
#include "formats/module_info.h"
#include "formats/offset32.h"
#include "formats/reader.h"

namespace sondrix {

namespace {

using namespace digitrakker_layout;

// "IN": song name at the data start; a channel setting with this bit ends
// the channels.
constexpr uint8_t channel_off = 0x80; // this channel and all after it

// "II": per instrument its number (from 1), its sample count, its name,
// then one entry per sample that begins with the sample number.
constexpr uint64_t instrument_name_size = 32;
constexpr uint64_t instrument_sample_size = 14;

// "IS": per sample record its number, then its name. Version 0 files keep
// a 2-byte playback rate where later ones keep 4.
constexpr uint64_t record_size = 59;
constexpr uint64_t record_size_v0 = 57;

struct Instrument {
    std::optional<NamePlace> name; // none: not listed
    std::vector<uint8_t> samples;  // sample numbers, in the order listed
};

struct Walk {
    uint64_t sample_record_size = record_size;
    bool have_instruments = false;
    std::vector<Instrument> instruments; // by instrument number - 1
    NameList names_by_number;            // by sample number; none: no record
    NameList names_in_order;             // the sample records as they come
};

void read_information(Reader& stream, const Chunk& chunk, FormatDescriptor& d) {
    place_song_name(d, chunk.data_start, d.song_name_length);
    uint16_t length = 0;
    if (stream.seek(chunk.data_start + order_count_at) && stream.u16le(length))
        d.song_length = static_cast<int16_t>(length);
    d.channel_count =
        count_channels(stream, {chunk.data_start + channel_settings_at, channel_settings_size,
                                [](uint8_t s) { return (s & channel_off) == 0; },
                                ChannelSettings::Count::leading_used});
}

void read_instruments(Reader& stream, Walk& walk, uint32_t name_width) {
    uint8_t count = 0;
    stream.u8(count);
    walk.have_instruments = true;
    walk.instruments.assign(count, Instrument{});
    for (uint8_t i = 0; i < count && !stream.at_end(); ++i) {
        uint8_t number = 0;
        uint8_t samples = 0;
        stream.u8(number);
        stream.u8(samples);
        Instrument listed;
        listed.name = NamePlace{stream.tell(), name_width};
        stream.skip(instrument_name_size);
        for (uint8_t s = 0; s < samples && !stream.at_end(); ++s) {
            uint8_t sample_number = 0;
            if (stream.u8(sample_number)) listed.samples.push_back(sample_number);
            stream.skip(instrument_sample_size - 1);
        }
        // Numbers outside the count are passed over.
        if (number >= 1 && number <= count) walk.instruments[number - 1] = std::move(listed);
    }
}

void read_samples(Reader& stream, Walk& walk, uint32_t name_width) {
    uint8_t count = 0;
    stream.u8(count);
    walk.names_by_number.assign(size_t(count) + 1, std::nullopt);
    walk.names_in_order.clear();
    for (uint8_t r = 0; r < count && !stream.at_end(); ++r) {
        uint64_t record = stream.tell();
        uint8_t number = 0;
        if (!stream.u8(number)) break;
        NamePlace name{stream.tell(), name_width};
        walk.names_in_order.push_back(name);
        if (number != 0 && number < walk.names_by_number.size()) // past the count: passed over
            walk.names_by_number[number] = name;
        stream.seek(record + walk.sample_record_size);
    }
}

// Each instrument with the names of the samples it uses.
GroupedNames grouped_names(const Walk& walk) {
    GroupedNames lists(static_cast<uint32_t>(walk.instruments.size()));
    for (size_t i = 0; i < walk.instruments.size(); ++i) {
        const Instrument& instrument = walk.instruments[i];
        lists.instrument(i, instrument.name);
        for (uint8_t number : instrument.samples)
            lists.sample(i, number < walk.names_by_number.size() ? walk.names_by_number[number]
                                                                 : std::nullopt);
    }
    return lists;
}

} // namespace

NamePlan read_digitrakker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    Walk walk;
    uint8_t version = 0;
    if (stream.seek(version_at) && stream.u8(version) && version < first_version_1)
        walk.sample_record_size = record_size_v0;

    walk_chunks(stream, chunk_layout, [&](const Chunk& chunk) {
        if (chunk.is("IN")) {
            read_information(stream, chunk, d);
        } else if (chunk.is("II")) {
            read_instruments(stream, walk, d.names.width);
        } else if (chunk.is("IS")) {
            read_samples(stream, walk, d.names.width);
        } else if (chunk.is("ME") && chunk.length > 0) {
            locator.length = chunk.length;
            locator.offset = offset32(chunk.data_start).value_or(0);
        }
        return ChunkStep::next;
    });

    // A file without an instrument chunk plays its samples directly: they
    // are the one list of names.
    if (walk.have_instruments || walk.names_in_order.empty()) return grouped_names(walk);
    return std::move(walk.names_in_order);
}

// The pattern decoders, in the song file beside this one.
std::optional<Song> decode_digitrakker_song(Reader& stream, const ModuleInfo& info);

constexpr std::string_view digitrakker_extensions[] = {"mdl"};

bool detect_digitrakker(const Probe& probe) {
    return probe.is(0, "DMDL");
}

// Who made it, in formats/header_facts.cpp.
void read_digitrakker_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

extern const Format digitrakker_format = {
    .kind = Kind::digitrakker,
    .id = "digitrakker",
    .descriptor = {.type_name = "Digitrakker", .song_name_length = 32, .names = {.width = 32}},
    .extensions = digitrakker_extensions,
    .detect = detect_digitrakker,
    .read = read_digitrakker,
    .decode_song = decode_digitrakker_song,
    .read_facts = read_digitrakker_facts,
};

} // namespace sondrix
