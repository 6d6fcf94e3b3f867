// One file of a catalogue run (--json, --list) as values: texts decoded to
// UTF-8 by the character set of the format that stored them, blanks and
// zero padding trimmed as the report trims them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/kind.h"
#include "formats/module_facts.h"
#include "formats/name_listing.h"
#include "formats/song_walk.h"
#include "formats/stream_details.h"
#include "text/charset.h"

namespace sondrix {

struct ModuleInfo;
struct MessageLocator;
class Reader;

enum class CatalogueError : uint8_t {
    none,
    not_found,
    permission_denied,
    not_supported,
    packed,
    io, // with the system's words
};

struct CatalogueEntry {
    std::string given; // the argument that named or matched the file
    std::string path;  // the file found; empty when none was
    // In an archive: the archive's whole name ("songs.zip", or for one inside
    // another "songs.zip/inner.zip") and the member's, "archive/member path".
    std::string archive;
    std::string member;
    CatalogueError error = CatalogueError::none;
    PackedKind packer = PackedKind::none;
    std::string error_text;

    // An identified file:
    std::optional<Kind> kind;
    std::string type_name;
    TextCharset charset = TextCharset::cp437;
    std::string song_name;
    int channels = 0;
    std::optional<int> patterns; // the song length of a module
    std::string song_length_text;
    uint64_t size = 0;
    NameListing names; // the names as laid out, their texts in UTF-8
    std::optional<std::vector<std::string>> message;
    StreamDetails stream;
    std::optional<std::string> md5;
    std::string md5_failure;                 // with --hash, why there is no md5
    std::optional<PlayingTime> playing_time; // with -t
    ModuleFacts facts;
};

// The text of a fixed-width field up to its first zero byte, trailing
// blanks dropped, in UTF-8.
std::string decoded_text(const char* field, size_t width, TextCharset charset);

// The entry of a file the examination identified; the song message is
// loaded from the stream and freed again. Filled into e, a new entry, where
// it is kept.
void fill_identified_entry(CatalogueEntry& e, ModuleInfo& info, Kind kind, Reader& stream,
                           MessageLocator& locator);
CatalogueEntry identified_entry(ModuleInfo& info, Kind kind, Reader& stream,
                                MessageLocator& locator);

CatalogueEntry error_entry(CatalogueError error);

// Whether text is UTF-8 throughout.
bool is_utf8(std::string_view text);

// A path told apart from every other in text: a backslash as "\\", each
// byte that is not part of UTF-8, and with controls each control character,
// as "\xHH". printf '%b' gives the bytes back.
enum class EscapeControls : bool { no, yes };
std::string escaped_path(std::string_view path, EscapeControls controls);

} // namespace sondrix
