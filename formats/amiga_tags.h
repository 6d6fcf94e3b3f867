// The tag at offset 1080 of the 31-sample Amiga modules: which tracker
// wrote the file, how many channels its patterns have and where they
// begin. Detection, the handlers and the pattern decoder read it here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/descriptor.h"
#include "formats/kind.h"
#include "formats/protracker_layout.h"
#include "formats/song_walk.h"

namespace sondrix {

class Probe;
class Reader;
struct ModuleInfo;

constexpr uint64_t amiga_tag_offset = protracker_layout::tag_offset;
constexpr size_t amiga_tag_size = 4;
constexpr uint64_t amiga_patterns_offset = protracker_layout::layout_31.patterns;

struct AmigaTag {
    Kind kind;
    // The channels the tag names; 0 where the kind's own count stands.
    uint8_t channels = 0;
    // Startrekker's 8-channel files keep each pattern as two 4-channel
    // halves.
    bool split_patterns = false;
    uint64_t patterns_at = amiga_patterns_offset;
};

// The tags known from the start: FLT?, CD81, OKTA, M?K?, ?CHN, ??CH, each
// read as it always was.
std::optional<AmigaTag> first_amiga_tag(const uint8_t* tag, size_t got);
// The tags of other trackers and of odd files (FEST, N.T., NSMS, LARD,
// PATT, CD61, OCTA, EXO4, EXO8, TDZ1 to TDZ9, ??CN, WARD, FA04 to FA08), tried
// only where a first tag is not found.
std::optional<AmigaTag> later_amiga_tag(const uint8_t* tag, size_t got);
// The file's tag, of either group.
std::optional<AmigaTag> read_amiga_tag(Reader& file);
// The kind the probed file's tag names.
std::optional<Kind> amiga_tag_kind(const Probe& probe);

// What the 31-sample kinds share: the handler, which takes the channel
// count from the tag, and the pattern decoder.
NamePlan read_protracker(Reader& stream, ModuleInfo& info, MessageLocator& locator);
std::optional<Song> decode_amiga_31_song(Reader& stream, const ModuleInfo& info);

} // namespace sondrix
