/*
 * Turns the record left by an examination into a catalogue entry with its texts in UTF-8, and
 * checks and escapes text for output. The character set is settled first, since the song name, the
 * listing and the message are all decoded by it. Padding is cut from the stored bytes before they
 * are decoded. The listing and the facts are moved out of the record, not copied, so one
 * examination fills one entry.
 */
#include "driver/catalogue_entry.h"

#include <algorithm>
#include <cstring>

#include "formats/message.h"
#include "formats/module_info.h"

namespace sondrix {

namespace {

// The text without the blanks and zeros that pad it at its end.
std::string_view trimmed(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
    return text.substr(0, end);
}

std::string trimmed_decoded(std::string_view text, TextCharset charset) {
    std::string out;
    append_decoded(out, trimmed(text), charset);
    return out;
}

std::vector<std::string> message_lines(ModuleInfo& info, Reader& stream, MessageLocator& locator,
                                       TextCharset charset) {
    std::vector<std::string> lines;
    load_song_message(stream, locator, info.message);
    for (int i = 0; i < locator.line_count; ++i) {
        MessageLine line = message_line(info.message, locator, i);
        std::string_view text(line.text, line.length);
        // A line ends at its first zero byte, or runs its whole length when it has none; blanks
        // before that zero go too, so "AB", a blank, a zero and "CD" give "AB".
        lines.push_back(trimmed_decoded(text.substr(0, text.find('\0')), charset));
    }
    // The lines are strings of their own by now, so the loaded message can go.
    free_song_message(info.message);
    return lines;
}

// A name decoded where it stands: most are plain ASCII already and keep
// their bytes, cut of the blanks and zeros behind them.
void decode(ListedName& name, TextCharset charset) {
    std::string& text = name.text;
    // Cut first, so that padding zeros play no part in the test for plain ASCII.
    text.resize(trimmed(text).size());
    if (std::all_of(text.begin(), text.end(), is_plain_ascii)) return;
    std::string decoded;
    decoded.reserve(3 * text.size()); // a byte is at most three in UTF-8
    append_decoded(decoded, text, charset);
    text = std::move(decoded);
}

// The listing, taken from the examination that laid it out, decoded.
NameListing decoded_listing(NameListing names, TextCharset charset) {
    for (ListedName& name : names.samples) decode(name, charset);
    for (ListedInstrument& instrument : names.instruments) {
        decode(instrument.name, charset);
        for (ListedName& sample : instrument.samples) decode(sample, charset);
    }
    return names;
}

} // namespace

std::string decoded_text(const char* field, size_t width, TextCharset charset) {
    // A field filled to its full width has no closing zero, so the search for one stops at width.
    return trimmed_decoded(std::string_view(field, strnlen(field, width)), charset);
}

void fill_identified_entry(CatalogueEntry& e, ModuleInfo& info, Kind kind, Reader& stream,
                           MessageLocator& locator) {
    const FormatDescriptor& d = info.current_descriptor;
    e.kind = kind;
    // A Windows tracker's texts are in its system's code page.
    e.charset = info.facts.windows_texts ? TextCharset::windows_1252 : d.charset;
    // The type name is decoded as cp437 whatever set was chosen for the file's own texts.
    e.type_name = decoded_text(d.type_name, sizeof d.type_name, TextCharset::cp437);
    e.song_name = decoded_text(info.song_name, sizeof info.song_name, e.charset);
    e.channels = d.channel_count;
    // Read before the listing is moved out below; without a listing, patterns stays unset rather
    // than 0.
    if (info.names.form != ListForm::none) e.patterns = d.song_length;
    e.song_length_text =
        decoded_text(info.song_length_text, sizeof info.song_length_text, TextCharset::cp437);
    e.size = info.file_size;
    e.playing_time = info.playing_time;
    e.names = decoded_listing(std::move(info.names), e.charset);
    // Offset 0 stands for no message and leaves the field unset, which differs from a message with
    // no lines.
    if (locator.offset != 0) e.message = message_lines(info, stream, locator, e.charset);
    e.stream = info.stream;
    e.facts = std::move(info.facts);
}

CatalogueEntry identified_entry(ModuleInfo& info, Kind kind, Reader& stream,
                                MessageLocator& locator) {
    CatalogueEntry e;
    fill_identified_entry(e, info, kind, stream, locator);
    return e;
}

CatalogueEntry error_entry(CatalogueError error) {
    CatalogueEntry e;
    e.error = error;
    return e;
}

bool is_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t length = utf8_sequence_length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string escaped_path(std::string_view path, EscapeControls controls) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(path.size());
    auto escape = [&](uint8_t byte) {
        // High half first: byte 0xE9 becomes the four characters \xe9.
        out.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 0x0F]);
    };
    for (size_t i = 0; i < path.size();) {
        auto c = static_cast<uint8_t>(path[i]);
        size_t length = c < 0x80 ? 1 : utf8_sequence_length(path, i);
        // The control characters U+0080 to U+009F are C2 80 to C2 9F in UTF-8; the length test
        // comes first, so the second byte is known to exist.
        bool c1 = length == 2 && c == 0xC2 && static_cast<uint8_t>(path[i + 1]) < 0xA0;
        bool control = c < 0x20 || c == 0x7F || c1;
        // A byte outside UTF-8 is escaped whatever controls says, and only that byte is passed
        // over, so the next is tried afresh.
        if (length == 0) {
            escape(c);
            ++i;
        } else if (control && controls == EscapeControls::yes) {
            for (size_t k = 0; k < length; ++k) escape(static_cast<uint8_t>(path[i + k]));
            i += length;
        } else {
            // Doubled, so that a name really holding \x41 comes out as \\x41 and is not taken for
            // an escaped byte.
            if (c == '\\') out += '\\';
            out.append(path.data() + i, length);
            i += length;
        }
    }
    return out;
}

} // namespace sondrix
