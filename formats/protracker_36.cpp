// ProTracker 3.6's IFF form: "FORM", a length, "MODL", then chunks whose
// lengths count their 8-byte heads (the first one's also "MODL"): VERS
// the version text, INFO the song name and the tempo, CMNT the author and
// 40-column lines of text, PTDT a whole 31-sample module.
#include <algorithm>
#include <cstring>
#include <string>

#include "formats/amiga_tags.h"
#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/message.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/part_source.h"

namespace sondrix {

// In the facts file of the Amiga modules.
void read_amiga_31_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

namespace {

constexpr uint64_t first_chunk = 12;
constexpr uint32_t chunk_head = 8;
constexpr uint32_t first_extra = 4; // "MODL" counted in the first chunk
constexpr uint32_t info_name_width = 32;
constexpr uint64_t info_tempo_at = info_name_width + 8;
constexpr uint16_t timer_tempo_flag = 0x100;
constexpr uint32_t author_width = 32;
constexpr uint8_t comment_line_width = 40;
// Files with samples over 64 KiB understate the module chunk by 64 KiB a
// sample; it comes last, so it runs on that much further.
constexpr uint64_t module_slack = 65536ull * 31;
constexpr uint64_t song_length_at = 950;
constexpr uint32_t module_song_name_width = 20;
constexpr int max_chunks = 64;

struct Pt36Layout {
    std::optional<Chunk> version, info, comment, module;
};

Pt36Layout read_layout(Reader& stream) {
    Pt36Layout l;
    uint64_t at = first_chunk;
    for (int n = 0; n < max_chunks && at + chunk_head <= stream.size(); ++n) {
        Chunk c;
        stream.seek(at);
        uint32_t size = 0;
        if (!stream.read_exact(c.id, 4) || !stream.u32be(size)) break;
        uint32_t head = chunk_head + (n == 0 ? first_extra : 0);
        if (size < head) break;
        c.length = size - head;
        c.data_start = at + chunk_head;
        if (c.is("VERS") && !l.version) l.version = c;
        if (c.is("INFO") && !l.info) l.info = c;
        if (c.is("CMNT") && !l.comment) l.comment = c;
        if (c.is("PTDT") && !l.module) l.module = c;
        at = c.end();
    }
    return l;
}

NamePlan read_protracker_36(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    const Pt36Layout l = read_layout(stream);
    if (!l.module) return NameList{};
    const uint64_t module = l.module->data_start;
    uint8_t length, first = 0;
    stream.seek(module + song_length_at);
    if (stream.u8(length)) d.song_length = length;
    if (l.info && l.info->length >= info_name_width &&
        stream.read_at(l.info->data_start, &first, 1) == 1 && first != 0)
        place_song_name(d, l.info->data_start, info_name_width);
    else
        place_song_name(d, module, module_song_name_width);
    if (l.comment && l.comment->length > author_width) {
        locator.offset = static_cast<uint32_t>(
            std::min<uint64_t>(l.comment->data_start + author_width, UINT32_MAX));
        locator.length = std::min<uint32_t>(l.comment->length - author_width, max_message_length);
        locator.line_width = comment_line_width;
        locator.line_end = -1;
    }
    NameTable names = d.names;
    names.first = module + names.first;
    return names;
}

// The module chunk's own song, at the tempo INFO gives when the file is
// timed by the CIA timer.
std::optional<Song> decode_protracker_36_song(Reader& stream, const ModuleInfo& info) {
    const Pt36Layout l = read_layout(stream);
    if (!l.module) return std::nullopt;
    PartSource part(stream, l.module->data_start, uint64_t(l.module->length) + module_slack);
    Reader module(part);
    std::optional<Song> song = decode_amiga_31_song(module, info);
    uint16_t tempo = 0, flags = 0;
    if (song && l.info) {
        stream.seek(l.info->data_start + info_tempo_at);
        if (stream.u16be(tempo) && stream.u16be(flags) && (flags & timer_tempo_flag) && tempo != 0)
            song->tempo = tempo;
    }
    return song;
}

// VERS: four bytes, then "PT" and the version text; without one 3.6.
void read_protracker_36_facts(Reader& stream, const ModuleInfo& info, ModuleFacts& facts) {
    constexpr uint64_t version_text_at = 4 + 2;
    const Pt36Layout l = read_layout(stream);
    std::string version = "3.6";
    if (l.version && l.version->length > version_text_at) {
        char text[16] = {};
        char mark[2] = {};
        stream.read_at(l.version->data_start + 4, mark, sizeof mark);
        size_t n = std::min<size_t>(l.version->length - version_text_at, sizeof text - 1);
        if (mark[0] == 'P' && mark[1] == 'T' &&
            stream.read_at(l.version->data_start + version_text_at, text, n) == n)
            version.assign(text, strnlen(text, n));
    }
    if (!l.module) return;
    PartSource part(stream, l.module->data_start, uint64_t(l.module->length) + module_slack);
    Reader module(part);
    read_amiga_31_facts(module, info, facts);
    facts.tracker = "ProTracker " + version;
}

constexpr std::string_view extensions[] = {"pt36"};

bool detect_protracker_36(const Probe& probe) {
    return probe.is(0, "FORM") && probe.is(8, "MODL");
}

} // namespace

extern const Format protracker_36_format = {
    .kind = Kind::protracker_36,
    .id = "protracker_36",
    .descriptor = {.type_name = "ProTracker 3.6",
                   .channel_count = 4,
                   .names = {.first = 20, .stride = 30, .count = 31, .width = 22},
                   .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_protracker_36,
    .read = read_protracker_36,
    .decode_song = decode_protracker_36_song,
    .read_facts = read_protracker_36_facts,
};

} // namespace sondrix
