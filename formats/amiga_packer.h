// What the ripped and packed forms of Amiga Protracker modules share: the
// ripper tests read the tables a packer left (sample records whose
// volumes, finetunes and loops must hold, position lists, pattern
// offsets) far into the file, and the report shows four channels, the
// position count and the samples, most of them without names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "formats/format.h"
#include "formats/module_info.h"
#include "formats/name_plan.h"

namespace sondrix {

// The first bytes of a file for a ripper test: the probe's head, or more
// of the file (read once for all the tests) when a test looks further.
// Reads past what was made available give 0; a test asks with need()
// first.
class PackedBytes {
  public:
    explicit PackedBytes(const Probe& probe) : probe_(probe), data_(probe.head(), probe.got()) {}
    // The first n bytes are there.
    bool need(size_t n);
    uint8_t u8(size_t at) const { return at < data_.size() ? data_[at] : 0; }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(u8(at) << 8 | u8(at + 1)); }
    uint32_t u32(size_t at) const { return uint32_t{u16(at)} << 16 | u16(at + 2); }
    bool is(size_t at, std::string_view sig) const;

  private:
    const Probe& probe_;
    std::span<const uint8_t> data_;
};

// A sample record as the packers keep it, lengths in bytes.
struct PackedSample {
    uint32_t length = 0;
    uint32_t loop_start = 0;
    uint32_t loop_length = 0;
    uint8_t finetune = 0;
    uint8_t volume = 0;
};

constexpr uint8_t max_volume = 0x40;
constexpr uint8_t max_finetune = 0x0F;
constexpr uint32_t max_sample_bytes = 0xFFFF;
constexpr size_t amiga_samples = 31;
constexpr size_t max_positions = 128;
// The Amiga periods the trackers' notes span, B-3 to C-1.
constexpr uint16_t lowest_period = 0x71;
constexpr uint16_t highest_period = 0x358;

// The 8-byte record most packers keep: length, finetune, volume, loop
// start and loop length, the lengths in words.
PackedSample sample_8(const PackedBytes& b, size_t at);

// Finetune and volume in range, the loop inside the sample (a word of
// slack, as the trackers leave it).
bool sample_holds(const PackedSample& s);

// The fixed fields of a packed form: its type name, four channels, the
// Amiga's character set.
constexpr FormatDescriptor packed_descriptor(std::string_view type_name) {
    FormatDescriptor d{};
    for (size_t i = 0; i < type_name.size() && i + 1 < sizeof d.type_name; ++i)
        d.type_name[i] = type_name[i];
    d.channel_count = 4;
    d.charset = TextCharset::iso_8859_1;
    return d;
}

// A packed form that keeps the Protracker header (song name, 31 named
// sample records, song length, position list) under its own tag.
constexpr FormatDescriptor tagged_protracker_descriptor(std::string_view type_name) {
    FormatDescriptor d = packed_descriptor(type_name);
    d.song_name_length = 20;
    d.names = {.first = 20, .stride = 30, .count = 31, .width = 22};
    return d;
}

// The loop inside the sample, with a word of slack.
bool loop_inside(const PackedSample& s);

// The highest pattern a 128-entry position list names, or none where an
// entry is above 0x7F or one from zeros_from on is not 0.
std::optional<size_t> highest_pattern(const PackedBytes& b, size_t list_at,
                                      size_t zeros_from = max_positions);

// The highest of the first `count` entries of a position list.
size_t highest_listed(const PackedBytes& b, size_t list_at, size_t count);

// Rippers leave the last bytes of a file off: the tables may reach this
// far past its end.
constexpr uint64_t missing_bytes_allowed = 256;
inline bool ends_within(const Probe& probe, uint64_t end) {
    return end <= probe.size() + missing_bytes_allowed;
}

// The position count at offset 248, where ProPacker's header keeps it
// behind its 31 records of 8 bytes (ProPacker, Heatseeker, Module
// Protector).
NamePlan read_propacker_header(Reader& stream, ModuleInfo& info, MessageLocator& locator);

// Packers that keep Protracker's tag "M.K." (NoiseRunner, Unic Tracker):
// their files are taken from Protracker only where its sample table
// plainly does not hold (finetunes or volumes out of range, or the file
// just the size of Unic Tracker's patterns and the samples) and the
// packer's own tables do.
bool plainly_not_protracker(const Probe& probe);
bool unic_tracker_behind_protracker_tag(const Probe& probe);
bool packed_behind_protracker_tag(const Probe& probe);

// What the report shows of a packed module.
struct PackedModule {
    int song_length = 0;
    size_t samples = amiga_samples;
    // Where a packer keeps the song name; none where it drops it.
    NamePlace song_name{};
};

// Fills in the song length and the song name's place; the samples are
// listed without names, for the packers drop them.
NamePlan report_packed(ModuleInfo& info, const PackedModule& module);

// A byte or a big-endian word of the stream; 0 where the file ends.
uint8_t stream_u8(Reader& stream, uint64_t at);
uint16_t stream_u16(Reader& stream, uint64_t at);

} // namespace sondrix
