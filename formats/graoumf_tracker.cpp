// Graoumf Tracker modules (Atari Falcon, then PC): the older "GTK" files,
// a header, the sample records, the order list and patterns of one size;
// and the later "GT2" files, a header, then big-endian chunks whose
// lengths count their heads: "PATS" the channels, "SONG" the order list,
// "XCOM" the song text, "INST", "SAMP" and "SAM2" each one numbered
// instrument or sample, "PATD" each one pattern, "ENDC" the end.
#include <algorithm>
#include <array>
#include <string_view>

#include "formats/chunks.h"
#include "formats/format.h"
#include "formats/module_facts.h"
#include "formats/module_info.h"
#include "formats/offset32.h"
#include "formats/song_decoders.h"

namespace sondrix {

namespace {

// Recognises two related module layouts and serves each through four entry points: detection,
// metadata reading, song decoding and facts. Detection checks the signature, the size and then the
// header values. The other three look at the signature again and treat whatever is not "GTK" as
// the later layout, so they depend on detection having accepted the file. The older layout is
// reached by arithmetic from its header counts; the later one by a chunk walk whose callback picks
// out what it needs. Both song decoders hand their cells to one reader and one effect translation,
// and turn orders without a loaded pattern into skips.
constexpr uint64_t version_offset = 3;
constexpr uint64_t song_name_offset = 4; // of the older files
constexpr uint32_t song_name_length = 32;
constexpr uint32_t name_width = 28;
constexpr size_t max_listed = 255;

// The older files.
constexpr uint64_t gtk_comment_offset = 36;
constexpr uint64_t gt2_comment_offset = 40;
constexpr uint32_t comment_length = 160;
// Five big-endian words fill 196 to 205, so the sample records start right behind them at 206.
constexpr uint64_t gtk_counts_offset = 196; // samples, rows, channels, orders, restart
constexpr uint64_t gtk_samples_offset = 206;
constexpr uint8_t gtk_first_version = 1;
constexpr uint8_t gtk_last_version = 4;
constexpr uint16_t gtk_max_rows = 256;
constexpr uint16_t gtk_max_channels = 32;
constexpr size_t gtk_order_entries = 256;

// The later files.
constexpr uint64_t gt2_header_size_offset = 4;
constexpr uint64_t gt2_song_name_offset = 8;
constexpr uint64_t gt2_year_offset = 202;
constexpr uint64_t gt2_tracker_name_offset = 204;
constexpr size_t gt2_tracker_name_width = 24;
constexpr uint64_t gt2_speed_offset = 228;
// The four words at 228 end here (228 + 8 = 236), so a file of this size can be checked without
// reading past its end.
constexpr uint64_t gt2_header_size = 236;
constexpr uint8_t gt2_last_version = 9;
constexpr uint8_t gt2_last_falcon_version = 5;
constexpr uint16_t gt2_max_channels = 127;

enum class Generation : uint8_t { gtk, gt2 };

// gtk_header fills this by position, so the order of the fields must stay that of its initialiser
// list.
struct GtkHeader {
    uint8_t version = 0;
    uint16_t samples = 0;
    uint16_t rows = 0;
    uint16_t channels = 0;
    uint16_t orders = 0;
    uint16_t restart = 0;

    uint32_t record_size() const { return version < 3 ? 48 : 64; }
    uint32_t name_width() const { return version == 1 ? 32 : 28; }
    uint32_t cell_size() const { return version < 4 ? 4 : 5; }
    // The order list has no stored position. With 10 samples in version 4 it starts at 206 + 10 *
    // 64 = 846; the product is taken in 64 bits.
    uint64_t orders_at() const { return gtk_samples_offset + uint64_t{samples} * record_size(); }
};

// The caller must supply at least gtk_samples_offset bytes, since the last word ends exactly
// there.
GtkHeader gtk_header(const uint8_t* b) {
    const uint8_t* c = b + gtk_counts_offset;
    return {b[version_offset], get_u16be(c),     get_u16be(c + 2),
            get_u16be(c + 4),  get_u16be(c + 6), get_u16be(c + 8)};
}

// Because restart must be below orders, a file with no orders at all is refused too, even with a
// restart of 0.
bool gtk_valid(const GtkHeader& h) {
    return h.version >= gtk_first_version && h.version <= gtk_last_version && h.samples <= 255 &&
           h.rows > 0 && h.rows <= gtk_max_rows && h.channels > 0 &&
           h.channels <= gtk_max_channels && h.orders <= gtk_order_entries && h.restart < h.orders;
}

// Versions 6 to 9 pass on version and year alone; up to 5 the four words at gt2_speed_offset must
// be plausible as well. Needs gt2_header_size readable bytes.
bool gt2_valid(const uint8_t* b) {
    uint8_t version = b[version_offset];
    uint16_t year = get_u16be(b + gt2_year_offset);
    if (version > gt2_last_version || year < 1980 || year > 9999) return false;
    if (version > gt2_last_falcon_version) return true;
    const uint8_t* t = b + gt2_speed_offset;
    return get_u16be(t) > 0 && get_u16be(t + 2) > 0 && get_u16be(t + 4) <= 0xFFF &&
           get_u16be(t + 6) <= 99;
}

std::optional<Generation> generation_of(const Probe& probe) {
    // The order of the tests matters: the size is confirmed before the header is parsed from the
    // probe's bytes.
    if (probe.is(0, "GTK") && probe.has(gtk_samples_offset) && gtk_valid(gtk_header(probe.head())))
        return Generation::gtk;
    if (probe.is(0, "GT2") && probe.has(gt2_header_size) && gt2_valid(probe.head()))
        return Generation::gt2;
    return std::nullopt;
}

bool detect_graoumf_tracker(const Probe& probe) {
    return generation_of(probe).has_value();
}

// Runs the callback on the chunks in file order until it asks to stop or "ENDC" turns up. The
// first chunk's position comes from the header's own size field, not from gt2_header_size, so a
// header of another length still works.
template <typename OnChunk> void walk_gt2_chunks(Reader& stream, OnChunk on) {
    uint32_t header_size = 0;
    stream.seek(gt2_header_size_offset);
    if (!stream.u32be(header_size)) return;
    const ChunkLayout layout{.first_chunk = header_size,
                             .id_size = 4,
                             .big_endian_length = true,
                             .length_counts_head = true};
    walk_chunks(stream, layout, [&](const Chunk& chunk) {
        if (chunk.is("ENDC")) return ChunkStep::stop;
        return on(chunk);
    });
}

// The small comment of the header, its trailing blanks left out.
void place_comment(Reader& stream, uint64_t at, MessageLocator& locator) {
    char text[comment_length];
    stream.seek(at);
    // A short read, like a comment of blanks only, leaves the locator as it was.
    if (!stream.read_exact(text, sizeof text)) return;
    uint32_t length = comment_length;
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\0')) --length;
    if (length == 0) return;
    locator.offset = static_cast<uint32_t>(at);
    locator.length = length;
    locator.line_end = line_end_cr_lf;
}

// A numbered record's name goes to its number's place, numbers from 1.
void place_numbered(NameList& list, uint16_t number, uint64_t name_at) {
    // Number 0 has to go first, as number - 1 would index far outside the list; the upper limit
    // also bounds the resize below.
    if (number == 0 || number > max_listed) return;
    // Records may come in any order and with gaps. Number 5 on an empty list makes five entries
    // and fills index 4; the others keep default places until their own record comes. A repeated
    // number replaces the earlier place.
    if (list.size() < number) list.resize(number);
    list[number - 1u] = NamePlace{name_at, name_width};
}

NamePlan read_gtk(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    uint8_t head[gtk_samples_offset];
    if (!stream.seek(0) || !stream.read_exact(head, sizeof head)) return NameList{};
    GtkHeader h = gtk_header(head);
    // The narrowing loses nothing for a header that passed gtk_valid, which allows at most 32
    // channels and 256 orders.
    d.channel_count = static_cast<uint8_t>(h.channels);
    d.song_length = static_cast<int16_t>(h.orders);
    place_comment(stream, gtk_comment_offset, locator);
    return NameTable{gtk_samples_offset, h.record_size(), h.samples, h.name_width()};
}

// The numbered records, each a chunk of its own: instruments, samples of
// the first and of the second layout. Those of a kind or a coding the
// tracker does not load are left out.
struct Record {
    const char* id;
    bool instrument;
    // Least chunk length accepted, so that the fields read from the record lie inside its chunk.
    uint32_t size;
    // Counted from the chunk's data start, as is coding_at. Offset 0 can mean "none" because the
    // record's number sits there.
    uint64_t kind_at; // 0: none
    uint16_t last_kind;
    uint64_t coding_at; // 0: none
    uint16_t last_coding;
};
// A kind or coding passes from 0 up to its last value: "INST" takes kind 0 only, "SAM2" takes 0 or
// 1 for both, and "SAMP" has no kind to test.
constexpr Record records[] = {
    {"INST", true, 308, 30, 0, 0, 0},
    {"SAMP", false, 56, 0, 0, 54, 0},
    {"SAM2", false, 78, 30, 1, 48, 1},
};

const Record* record_of(const Chunk& chunk) {
    for (const Record& r : records)
        if (chunk.is(r.id)) return &r;
    return nullptr;
}

NamePlan read_gt2(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    FormatDescriptor& d = info.current_descriptor;
    // The descriptor row holds the older files' name offset, so the later position has to be set
    // here.
    place_song_name(d, gt2_song_name_offset, song_name_length);
    SideBySide lists;
    // Set once an "XCOM" chunk supplies a text, which then takes precedence over the small header
    // comment.
    bool text = false;
    walk_gt2_chunks(stream, [&](const Chunk& chunk) {
        uint16_t value = 0;
        if (chunk.is("PATS") && stream.u16be(value)) {
            d.channel_count = static_cast<uint8_t>(std::min(value, gt2_max_channels));
        } else if (chunk.is("SONG") && stream.u16be(value)) {
            // The stated count is held to the entries the chunk has room for after its two leading
            // words: a count of 200 in 104 bytes gives (104 - 4) / 2 = 50. The 0x7FFF keeps the
            // signed field from going negative.
            d.song_length = static_cast<int16_t>(
                std::min<uint32_t>({value, chunk.length > 4 ? (chunk.length - 4) / 2 : 0, 0x7FFF}));
        } else if (chunk.is("XCOM") && stream.u16be(value) && value > 0) {
            text = true;
            locator.offset = offset32(chunk.data_start + 2).value_or(0);
            // The text starts after its length word, so at most the chunk's length less 2 belongs
            // to it.
            locator.length = std::min<uint32_t>(value, chunk.length > 2 ? chunk.length - 2 : 0);
            locator.line_end = line_end_cr_lf;
        } else if (const Record* r = record_of(chunk); r && chunk.length >= r->size) {
            uint16_t kind = 0;
            uint16_t coding = 0;
            stream.seek(chunk.data_start);
            stream.u16be(value);
            // An unreadable kind counts as one that is not loaded: the record is passed over and
            // the walk goes on.
            if (r->kind_at != 0 && (!stream.seek(chunk.data_start + r->kind_at) ||
                                    !stream.u16be(kind) || kind > r->last_kind))
                return ChunkStep::next;
            if (r->coding_at != 0 && (!stream.seek(chunk.data_start + r->coding_at) ||
                                      !stream.u16be(coding) || coding > r->last_coding))
                return ChunkStep::next;
            // The name follows the two bytes of the number.
            place_numbered(r->instrument ? lists.instruments : lists.samples, value,
                           chunk.data_start + 2);
        }
        return ChunkStep::next;
    });
    // Has to wait for the end of the walk, since an "XCOM" chunk may stand anywhere among the
    // others.
    if (!text) place_comment(stream, gt2_comment_offset, locator);
    return lists;
}

NamePlan read_graoumf_tracker(Reader& stream, ModuleInfo& info, MessageLocator& locator) {
    char sig[3] = {};
    stream.seek(0);
    stream.read(sig, sizeof sig);
    if (std::string_view(sig, 3) == "GTK") return read_gtk(stream, info, locator);
    return read_gt2(stream, info, locator);
}

// The song. Effects as the tracker numbers them: 0B jump, 0D break (a
// row number, not decimal digits), 0F speed (from 0x20 on the tempo),
// A8 ticks per row, AA row delay and, in the later files, B1 the pattern
// loop.
constexpr uint8_t effect_jump = 0x0B;
constexpr uint8_t effect_break = 0x0D;
constexpr uint8_t effect_speed = 0x0F;
constexpr uint8_t effect_ticks = 0xA8;
constexpr uint8_t effect_row_delay = 0xAA;
constexpr uint8_t effect_loop = 0xB1;
constexpr uint8_t first_later_effect = 0xB0;

// Turns one cell's effect into a timing event on the pattern. Effects that do not touch timing add
// nothing.
void add_graoumf_effect(Pattern& p, uint16_t row, size_t channel, uint8_t effect, uint8_t param,
                        Generation g) {
    // Numbers from 0xB0 on have no meaning in the older files, so a loop effect there must not
    // act.
    if (effect >= first_later_effect && g == Generation::gtk) return;
    // Limits the value rather than masking it: 0x25 becomes 15, not 5.
    uint8_t small = std::min<uint8_t>(param, 0x0F);
    switch (effect) {
    case effect_jump:
        p.add(row, channel, Timing::position_jump, param);
        break;
    case effect_break:
        p.add(row, channel, Timing::pattern_break, param);
        break;
    case effect_speed:
        // 0x1F sets speed 31 and 0x20 sets tempo 32; 0 changes nothing.
        if (param != 0)
            p.add(row, channel, param < 0x20 ? Timing::set_speed : Timing::set_tempo, param);
        break;
    case effect_ticks:
        if (param != 0) p.add(row, channel, Timing::set_speed, param);
        break;
    case effect_row_delay:
        p.add(row, channel, Timing::row_delay, small);
        break;
    case effect_loop:
        // Parameter 0 marks the start of the loop, 1 to 15 give the repeats.
        p.add(row, channel, small == 0 ? Timing::loop_start : Timing::loop_repeat, small);
        break;
    default:
        break;
    }
}

// The parameter is the byte after it. Both places are the same in cells of 4 and of 5 bytes, so
// one reader serves both sizes.
constexpr size_t effect_in_cell = 2;

// Reads a block of cells stored row by row, one cell per channel, and keeps only the timing
// effects.
Pattern read_cells(Reader& stream, uint64_t at, uint16_t rows, size_t channels, size_t cell_size,
                   Generation g, Song& song) {
    Pattern p;
    p.rows = rows;
    PackedData data(stream, at, size_t{rows} * channels * cell_size);
    const std::vector<uint8_t>& cells = data.bytes();
    uint16_t done = 0;
    for (; done < rows; ++done) {
        size_t row_at = size_t{done} * channels * cell_size;
        // Only whole rows are used. With 4 channels of 5 bytes a row takes 20 bytes, so 1000 bytes
        // of a 64-row pattern give 50 rows; that number goes to finish_pattern along with the
        // data.
        if (row_at + channels * cell_size > cells.size()) break;
        for (size_t c = 0; c < channels; ++c) {
            const uint8_t* cell = &cells[row_at + c * cell_size];
            add_graoumf_effect(p, done, c, cell[effect_in_cell], cell[effect_in_cell + 1], g);
        }
    }
    finish_pattern(p, done, data, song);
    return p;
}

std::optional<Song> decode_gtk_song(Reader& stream) {
    Song song;
    uint8_t head[gtk_samples_offset];
    if (!stream.seek(0) || !stream.read_exact(head, sizeof head)) {
        song.cut = true;
        return song;
    }
    GtkHeader h = gtk_header(head);
    stream.seek(h.orders_at());
    uint16_t highest = 0;
    for (uint16_t i = 0; i < h.orders; ++i) {
        uint16_t order = 0;
        // Orders read before the end of the file are kept, and the song is marked as cut.
        if (!stream.u16be(order)) {
            song.cut = true;
            break;
        }
        song.orders.push_back({OrderType::play, order});
        highest = std::max(highest, order);
    }
    // Tested against the orders really read, which may be fewer than the header says.
    if (h.restart != 0 && h.restart < song.orders.size()) song.restart = h.restart;
    // The patterns follow the order list, as many as its highest number.
    const uint64_t first = h.orders_at() + gtk_order_entries * 2;
    // 64 rows of 8 channels at 5 bytes make 2560 bytes per pattern.
    const uint64_t size = uint64_t{h.rows} * h.channels * h.cell_size();
    // Patterns count from 0, so a highest order of 12 means 13 patterns; no orders means none.
    const size_t count = song.orders.empty() ? 0 : size_t{highest} + 1;
    std::vector<bool> played = played_patterns(song, count);
    song.patterns.resize(count);
    for (size_t n = 0; n < count; ++n) {
        // Compares the end of pattern n with the file size. As all patterns have one size, the
        // first that does not fit rules out those after it.
        if (first + (n + 1) * size > stream.size()) {
            // A pattern the file does not hold whole is not loaded.
            for (OrderEntry& o : song.orders)
                if (o.pattern >= n) o.type = OrderType::skip;
            break;
        }
        // Patterns that are not played stay empty but keep their slot, so order numbers still
        // index the vector directly.
        if (played[n])
            song.patterns[n] = read_cells(stream, first + n * size, h.rows, h.channels,
                                          h.cell_size(), Generation::gtk, song);
    }
    return song;
}

constexpr size_t gt2_max_patterns = 4096;
// Number (2), 16 skipped bytes, coding, rows and tracks (2 each) come before the cells.
constexpr uint64_t pattern_cells_in_chunk = 24;
constexpr size_t gt2_cell_size = 5;

std::optional<Song> decode_gt2_song(Reader& stream) {
    Song song;
    uint8_t version = 0;
    uint16_t speed = 0;
    uint16_t tempo = 0;
    if (!stream.seek(version_offset) || !stream.u8(version) || !stream.seek(gt2_speed_offset) ||
        !stream.u16be(speed) || !stream.u16be(tempo)) {
        song.cut = true;
        return song;
    }
    // Later versions do not take these header words, which gt2_valid leaves unchecked for them; a
    // "TCN2" chunk can set speed and tempo instead.
    if (version <= gt2_last_falcon_version) {
        song.speed = static_cast<uint8_t>(std::clamp<uint16_t>(speed, 1, 255));
        song.tempo = std::max<uint16_t>(tempo, 1);
    }
    // Records which numbers had a usable "PATD" chunk, as the vector holds an empty pattern for
    // every number from the start.
    std::vector<bool> stored(gt2_max_patterns, false);
    song.patterns.resize(gt2_max_patterns);
    walk_gt2_chunks(stream, [&](const Chunk& chunk) {
        if (chunk.is("SONG")) {
            uint16_t count = 0;
            uint16_t restart = 0;
            if (chunk.length < 4 || !stream.u16be(count) || !stream.u16be(restart))
                return ChunkStep::next;
            // Dividing by 2 gives whole entries; the length test above keeps the subtraction from
            // wrapping.
            count = static_cast<uint16_t>(std::min<uint32_t>(count, (chunk.length - 4) / 2));
            for (uint16_t i = 0; i < count; ++i) {
                uint16_t order = 0;
                if (!stream.u16be(order)) break;
                song.orders.push_back({OrderType::play, order});
            }
            if (restart != 0 && restart < song.orders.size()) song.restart = restart;
        } else if (chunk.is("TCN2")) {
            uint16_t v[4] = {};
            for (uint16_t& x : v)
                if (!stream.u16be(x)) return ChunkStep::next;
            // The third word is a fraction in 65536ths: 125 and 32768 give a tempo of 125.5.
            song.tempo = std::clamp<uint16_t>(v[1], 32, 999) + v[2] / 65536.0;
            song.speed = static_cast<uint8_t>(std::clamp<uint16_t>(v[3], 1, 255));
        } else if (chunk.is("PATD") && chunk.length >= pattern_cells_in_chunk) {
            uint16_t number = 0;
            uint16_t coding = 0;
            uint16_t rows = 0;
            uint16_t tracks = 0;
            // The cells must fit in the chunk. The product is taken in 64 bits because two 16-bit
            // counts times 5 can exceed 32 bits. A pattern that fails a test stays unstored, and
            // its orders are skipped later.
            if (!stream.u16be(number) || !stream.skip(16) || !stream.u16be(coding) ||
                !stream.u16be(rows) || !stream.u16be(tracks) || coding > 1 ||
                number >= gt2_max_patterns ||
                uint64_t{rows} * tracks * gt2_cell_size > chunk.length - pattern_cells_in_chunk)
                return ChunkStep::next;
            stored[number] = true;
            song.patterns[number] = read_cells(stream, chunk.data_start + pattern_cells_in_chunk,
                                               rows, tracks, gt2_cell_size, Generation::gt2, song);
        }
        return ChunkStep::next;
    });
    // Done after the walk, because the order list may precede the patterns it names. The range
    // test comes first to protect the index into stored.
    for (OrderEntry& o : song.orders)
        if (o.pattern >= gt2_max_patterns || !stored[o.pattern]) o.type = OrderType::skip;
    return song;
}

std::optional<Song> decode_graoumf_tracker_song(Reader& stream, const ModuleInfo&) {
    char sig[3] = {};
    stream.seek(0);
    stream.read(sig, sizeof sig);
    if (std::string_view(sig, 3) == "GTK") return decode_gtk_song(stream);
    return decode_gt2_song(stream);
}

// The later files name the tracker in their header.
void read_graoumf_tracker_facts(Reader& stream, const ModuleInfo&, ModuleFacts& facts) {
    char sig[3] = {};
    uint8_t name[gt2_tracker_name_width];
    // Without a full signature the facts are left untouched.
    if (stream.read_at(0, sig, sizeof sig) != sizeof sig) return;
    if (std::string_view(sig, 3) == "GTK")
        facts.tracker = "Graoumf Tracker";
    else if (stream.read_at(gt2_tracker_name_offset, name, sizeof name) == sizeof name)
        facts.tracker = field_text(name, sizeof name, TextCharset::iso_8859_1);
}

constexpr std::array<std::string_view, 2> extensions = {"gt2", "gtk"};

} // namespace

// The extern is needed: a const object at namespace scope would otherwise have internal linkage
// and be invisible to other source files.
extern const Format graoumf_tracker_format = {
    .kind = Kind::graoumf_tracker,
    .id = "gt2",
    .descriptor = {.type_name = "Graoumf Tracker",
                   .song_name_offset = song_name_offset,
                   .song_name_length = song_name_length,
                   .names = {.width = name_width},
                   .charset = TextCharset::iso_8859_1},
    .extensions = extensions,
    .detect = detect_graoumf_tracker,
    .read = read_graoumf_tracker,
    .decode_song = decode_graoumf_tracker_song,
    .read_facts = read_graoumf_tracker_facts,
};

} // namespace sondrix
