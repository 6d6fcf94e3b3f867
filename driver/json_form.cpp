/*
 * Turns one catalogue entry into one line of JSON, appended to the caller's string.
 * append_json_line writes where the file came from, then either the error or, through identified,
 * all that was found out about the file. The helpers below it each write a key with its value, or
 * fill one nested object, all through the same writer, so the order of the calls is the order of
 * the output. A value that is not known mostly stays as null, but some keys are left out
 * altogether.
 */
#include "driver/json_form.h"

#include "driver/catalogue_entry.h"
#include "driver/json_facts.h"
#include "driver/json_writer.h"
#include "formats/mpeg_audio.h"

namespace sondrix {

namespace {

// Names by the enums' values, in their order.
constexpr std::string_view error_ids[] = {
    "", "not_found", "permission_denied", "not_supported", "packed", "io"};
constexpr std::string_view list_form_ids[] = {"one_list", "two_lists", "none"};
constexpr std::string_view mode_ids[] = {"stereo", "joint_stereo", "dual_channel", "mono"};
constexpr std::string_view emphasis_ids[] = {"none", "50_15_us", "reserved", "ccitt_j17"};

// The enum's value is the index, so a table must keep the enum's order. A value past the end gives
// an empty string: mode_ids has four names, so 4 yields "" and not a read beyond the table.
template <size_t N, typename Enum>
std::string_view id_of(const std::string_view (&ids)[N], Enum e) {
    auto i = static_cast<size_t>(e);
    return i < N ? ids[i] : std::string_view();
}

std::string_view packer_id(PackedKind packer) {
    // Any packer other than powerpacker gets the second name, so a new PackedKind needs a case of
    // its own here.
    return packer == PackedKind::powerpacker ? "powerpacker" : "music_module_compressor";
}

// A count whose 0 means "not given".
void count_or_null(JsonWriter& w, std::string_view key, uint64_t value) {
    w.key(key);
    if (value == 0)
        w.null();
    else
        w.unsigned_integer(value);
}

void seconds(JsonWriter& w, const StreamDetails& s) {
    w.key("playing_seconds");
    if (s.playing_seconds)
        w.decimal(*s.playing_seconds);
    else
        w.null();
}

// A stream's time comes with its header, a module's from the walk (-t).
void duration(JsonWriter& w, std::optional<double> seconds, const PlayingTime& walk) {
    w.key("duration_seconds");
    if (seconds)
        w.decimal(*seconds);
    else
        w.null();
    w.key("loops");
    w.boolean(walk.loops);
    w.key("incomplete");
    w.boolean(walk.incomplete);
}

// Each name's object stays open after its number and text, so that the sample's facts, if there
// are any for this instrument and number, land inside it. Instrument 0 stands for samples listed
// outside any instrument.
void names(JsonWriter& w, std::string_view key, const std::vector<ListedName>& list,
           SampleFactsInOrder& facts, uint16_t instrument) {
    w.key(key);
    w.begin_array();
    for (const ListedName& n : list) {
        w.begin_numbered_name(n.number, n.text);
        if (const SampleFacts* s = facts.find(instrument, n.number)) write_sample_facts(w, *s);
        w.end_object();
    }
    w.end_array();
}

void instruments(JsonWriter& w, const std::vector<ListedInstrument>& list,
                 SampleFactsInOrder& facts) {
    w.key("instruments");
    w.begin_array();
    for (const ListedInstrument& i : list) {
        w.begin_numbered_name(i.name.number, i.name.text);
        names(w, "samples", i.samples, facts, static_cast<uint16_t>(i.name.number));
        w.end_object();
    }
    w.end_array();
}

// timed is null when the object sits inside a wave object, which has already written
// playing_seconds itself.
void mpeg(JsonWriter& w, const MpegDetails& m, const StreamDetails* timed) {
    w.begin_object();
    w.key("version");
    w.integer(m.version);
    count_or_null(w, "layer", m.layer);
    count_or_null(w, "bit_rate_kbps", m.bit_rate_kbps);
    count_or_null(w, "sampling_rate_hz", m.sampling_rate_hz);
    w.key("mode");
    w.string(id_of(mode_ids, m.mode));
    w.key("emphasis");
    w.string(id_of(emphasis_ids, m.emphasis));
    w.key("protection");
    w.boolean(m.protection);
    w.key("copyright");
    w.boolean(m.copyright);
    w.key("original");
    w.boolean(m.original);
    if (timed != nullptr) seconds(w, *timed);
    w.end_object();
}

void wave(JsonWriter& w, const WaveDetails& d, const StreamDetails& s) {
    w.begin_object();
    w.key("format_tag");
    w.integer(d.format_tag);
    w.key("category");
    w.string(d.category);
    w.key("sampling_rate_hz");
    w.unsigned_integer(d.sampling_rate_hz);
    w.key("channels");
    w.integer(d.channels);
    count_or_null(w, "bits_per_sample", d.bits_per_sample);
    seconds(w, s);
    if (s.mpeg) {
        w.key("mpeg");
        mpeg(w, *s.mpeg, nullptr);
    }
    w.end_object();
}

void id3(JsonWriter& w, const Id3Tag& tag) {
    // The width comes from sizeof at each call, which holds only while the tag's fields are arrays
    // and not pointers.
    auto text = [&](std::string_view key, const char* field, size_t width) {
        w.key(key);
        w.string(decoded_text(field, width, TextCharset::iso_8859_1));
    };
    w.begin_object();
    text("title", tag.title, sizeof tag.title);
    text("artist", tag.artist, sizeof tag.artist);
    text("album", tag.album, sizeof tag.album);
    text("year", tag.year, sizeof tag.year);
    text("comment", tag.comment, sizeof tag.comment);
    w.key("genre");
    w.integer(tag.genre);
    w.key("genre_name");
    const char* genre = id3_genre_name(tag.genre);
    // A genre number without a name still appears as "genre"; only "genre_name" becomes null.
    if (*genre == '\0')
        w.null();
    else
        w.string(genre);
    count_or_null(w, "track", tag.track);
    w.end_object();
}

// Reads e.kind without a check, so the caller must have made sure that it is set.
void identified(JsonWriter& w, const CatalogueEntry& e) {
    w.member("kind", kind_number(*e.kind));
    w.member("kind_id", kind_id(*e.kind));
    w.member("type", e.type_name);
    w.member("charset", charset_id(e.charset));
    w.member("song_name", e.song_name);
    w.member("channels", e.channels);
    w.key("song_length");
    if (e.patterns)
        w.integer(*e.patterns);
    else
        w.null();
    w.member("song_length_text", e.song_length_text);
    w.key("size");
    w.unsigned_integer(e.size);
    // Three outcomes: the digest, the reason it failed, or neither key when the entry has neither.
    if (e.md5) {
        w.key("md5");
        w.string(*e.md5);
    } else if (!e.md5_failure.empty()) {
        w.key("md5_error");
        w.string(e.md5_failure);
    }
    // A stream's own time goes first, even if a walk's time is there too; having no walk, it takes
    // loops and incomplete from a default PlayingTime. A walk without an available time gives a
    // null duration but still writes its two flags. With neither source, all three keys are
    // missing.
    if (e.stream.mpeg || e.stream.wave)
        duration(w, e.stream.playing_seconds, PlayingTime{});
    else if (e.playing_time)
        duration(
            w, e.playing_time->available() ? std::optional(e.playing_time->seconds) : std::nullopt,
            *e.playing_time);
    // That playing_time is set, even if not available, counts as the song having been walked.
    if (e.names.form != ListForm::none) write_module_facts(w, e.facts, e.playing_time.has_value());
    w.member("lists", id_of(list_form_ids, e.names.form));
    // One lookup serves both calls below: first the samples under instrument 0, then those of each
    // instrument in list order.
    SampleFactsInOrder sample_facts(e.facts.samples);
    names(w, "samples", e.names.samples, sample_facts, 0);
    instruments(w, e.names.instruments, sample_facts);
    w.key("message");
    if (e.message) {
        w.begin_array();
        for (const std::string& line : *e.message) w.string(line);
        w.end_array();
    } else {
        w.null();
    }
    const StreamDetails& s = e.stream;
    // The wave is tested first because a wave may carry MPEG details too; those go inside its own
    // object, and the outer "mpeg" key is for a stream without a wave.
    if (s.wave) {
        w.key("wave");
        wave(w, *s.wave, s);
    } else if (s.mpeg) {
        w.key("mpeg");
        mpeg(w, *s.mpeg, &s);
    }
    if (s.id3) {
        w.key("id3");
        id3(w, *s.id3);
    }
}

} // namespace

void append_json_line(std::string& out, const CatalogueEntry& e) {
    JsonWriter w(out);
    w.begin_object();
    w.key("schema");
    w.integer(json_schema_version);
    w.key("given");
    w.string(e.given);
    if (!e.path.empty()) {
        w.key("path");
        w.string(e.path);
        // Bytes that are not UTF-8 read as U+FFFD above: the lossless form.
        if (!is_utf8(e.path)) {
            w.key("path_escaped");
            w.string(escaped_path(e.path, EscapeControls::no));
        }
    }
    if (!e.member.empty()) {
        w.key("archive");
        w.string(e.archive);
        w.key("member");
        w.string(e.member);
    }
    // An error wins over a kind: an entry with both shows the error alone. With neither, the line
    // ends after the names above.
    if (e.error != CatalogueError::none) {
        w.key("error");
        w.string(id_of(error_ids, e.error));
        if (e.error == CatalogueError::packed) {
            w.key("packer");
            w.string(packer_id(e.packer));
        }
        if (e.error == CatalogueError::io) {
            w.key("reason");
            w.string(e.error_text);
        }
    } else if (e.kind) {
        identified(w, e);
    }
    w.end_object();
    // Added once the outermost object is closed, so that each entry takes one line and entries can
    // follow one another in the same string.
    out += '\n';
}

} // namespace sondrix
