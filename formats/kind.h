// The kinds of file Sondrix identifies, and the packers it recognises but
// cannot read. The values are the rows of the descriptor table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sondrix {

enum class Kind : uint8_t {
    protracker = 1,
    fasttracker_taketracker,
    scream_tracker_2,
    soundtracker,
    composer_669,
    scream_tracker_3,
    startrekker,
    fasttracker_2,
    multitracker,
    octalyser,
    sbstudio_2,
    digitrakker,
    med,
    stmik,
    extreme_tracker,
    velvet_studio,
    impulse_tracker,
    extended_669,
    farandole,
    ultra_tracker,
    disorder_tracker_2,
    oktalyzer,
    poly_tracker,
    x_tracker,
    mikmod,
    mpeg_audio,
    riff_wave,
};

constexpr int kind_count = 27;

// A module packed as a whole, which has to be unpacked before it can be read.
enum class PackedKind : uint8_t { none, powerpacker, music_module_compressor };

// 1 for the first kind up to kind_count, as the kind's number in listings.
constexpr int kind_number(Kind kind) {
    return static_cast<int>(kind);
}
// The kind numbered n, or none outside 1..kind_count.
constexpr std::optional<Kind> kind_from_number(int n) {
    if (n < 1 || n > kind_count) return std::nullopt;
    return static_cast<Kind>(n);
}

// Every kind, first kind first.
constexpr std::array<Kind, kind_count> all_kinds = [] {
    std::array<Kind, kind_count> kinds{};
    for (int i = 0; i < kind_count; ++i) kinds[static_cast<size_t>(i)] = static_cast<Kind>(i + 1);
    return kinds;
}();

// A stable lower-case name for machine-readable output: "protracker",
// "riff_wave".
std::string_view kind_id(Kind kind);
// The kind of that name, or none.
std::optional<Kind> kind_from_id(std::string_view id);

} // namespace sondrix
