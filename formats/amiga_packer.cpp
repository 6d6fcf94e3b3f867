/*
 * Helps ripper tests judge the tables of packed Amiga modules and fills in what is reported of
 * them. A test first widens its view with PackedBytes::need, then reads sample records and
 * position lists through it and checks their ranges. The report side reads the stream itself and
 * ends in report_packed.
 */
#include "formats/amiga_packer.h"

#include <algorithm>
#include <cstring>

#include "formats/reader.h"

namespace sondrix {

bool PackedBytes::need(size_t n) {
    if (n <= data_.size()) return true;
    std::span<const uint8_t> far = probe_.far(n);
    // On failure the earlier, shorter view stays in use.
    if (far.empty()) return false;
    data_ = far;
    return true;
}

bool PackedBytes::is(size_t at, std::string_view sig) const {
    // Comparing with the bytes left, not with a sum of offset and length, keeps a huge offset from
    // wrapping round.
    return at <= data_.size() && sig.size() <= data_.size() - at &&
           std::memcmp(data_.data() + at, sig.data(), sig.size()) == 0;
}

PackedSample sample_8(const PackedBytes& b, size_t at) {
    return PackedSample{.length = uint32_t{b.u16(at)} * 2,
                        .loop_start = uint32_t{b.u16(at + 4)} * 2,
                        .loop_length = uint32_t{b.u16(at + 6)} * 2,
                        .finetune = b.u8(at + 2),
                        .volume = b.u8(at + 3)};
}

bool loop_inside(const PackedSample& s) {
    // An empty sample with loop start 0 and loop length 2 passes, as 2 <= 0 + 2; the 64-bit sum
    // cannot wrap.
    return uint64_t{s.loop_start} + s.loop_length <= uint64_t{s.length} + 2;
}

bool sample_holds(const PackedSample& s) {
    return s.finetune <= max_finetune && s.volume <= max_volume && loop_inside(s);
}

std::optional<size_t> highest_pattern(const PackedBytes& b, size_t list_at, size_t zeros_from) {
    size_t highest = 0;
    for (size_t i = 0; i < max_positions; ++i) {
        uint8_t p = b.u8(list_at + i);
        // Bytes past the view read as 0 and pass as pattern 0, so the whole list must be made
        // available first.
        if (p > 0x7F || (i >= zeros_from && p != 0)) return std::nullopt;
        highest = std::max<size_t>(highest, p);
    }
    return highest;
}

size_t highest_listed(const PackedBytes& b, size_t list_at, size_t count) {
    size_t highest = 0;
    for (size_t i = 0; i < count; ++i) highest = std::max<size_t>(highest, b.u8(list_at + i));
    return highest;
}

constexpr size_t propacker_positions_at = 248;

NamePlan read_propacker_header(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u8(stream, propacker_positions_at)});
}

NamePlan report_packed(ModuleInfo& info, const PackedModule& module) {
    FormatDescriptor& d = info.current_descriptor;
    // Clamped before the cast, as a count above INT16_MAX would not survive it.
    d.song_length = static_cast<int16_t>(std::clamp(module.song_length, 0, int{INT16_MAX}));
    if (module.song_name.width) place_song_name(d, module.song_name.offset, module.song_name.width);
    return NameList(std::min(module.samples, amiga_samples));
}

uint8_t stream_u8(Reader& stream, uint64_t at) {
    uint8_t b = 0;
    stream.read_at(at, &b, 1);
    return b;
}

uint16_t stream_u16(Reader& stream, uint64_t at) {
    uint8_t b[2] = {};
    stream.read_at(at, b, 2);
    return get_u16be(b);
}

} // namespace sondrix
