// Digital Tracker's modules (Atari Falcon): a 31-sample Amiga module whose
// tag FA04 to FA08 names 4 to 8 channels, with four more bytes before the
// patterns.
#include "formats/amiga_tags.h"
#include "formats/format.h"
#include "formats/module_facts.h"

namespace sondrix {

// In the facts file of the Amiga modules.
void read_amiga_31_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

namespace {

constexpr std::string_view extensions[] = {"mod"};

bool detect_digital_tracker_mod(const Probe& probe) {
    return amiga_tag_kind(probe) == Kind::digital_tracker_mod;
}

} // namespace

extern const Format digital_tracker_mod_format = {
    .kind = Kind::digital_tracker_mod,
    .id = "digital_tracker_mod",
    .descriptor = {.type_name = "Digital Tracker MOD",
                   .channel_count = 4,
                   .song_name_length = 20,
                   .names = {.first = 20, .stride = 30, .count = 31, .width = 22},
                   .charset = TextCharset::atari_st},
    .extensions = extensions,
    .detect = detect_digital_tracker_mod,
    .read = read_protracker,
    .decode_song = decode_amiga_31_song,
    .read_facts = read_amiga_31_facts,
};

} // namespace sondrix
