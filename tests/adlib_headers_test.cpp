// The AdLib formats read from their headers: EdLib D00, the XAD players
// (the author of each shown as the song message), AdLib Tracker II, DeFy
// Adlib Tracker, BoomTracker 4, Master Tracker, Bob's Adlib Music and
// HSC-Tracker.
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// Builds the smallest header the D00 tests need. The mark is followed by the version at 7, the
// rate at 8, the song count at 9 and, at 10, a byte that must be 0 for the file to be taken.
// HeadersOutOfRangeAreNotTaken changes these bytes one at a time, so the values written here must
// stay acceptable.
Bytes d00(uint8_t version) {
    Bytes b;
    b.text(0, "JCH\x26\x02\x66").u8(6, 0).u8(7, version).u8(8, 70).u8(9, 1).u8(10, 0);
    // Song name and author are 32-byte fields padded with blanks: the name has 10 characters from
    // 11, so 22 blanks run from 21 to 42 and the author starts at 43.
    b.text(11, "A D00 Song").fill(21, 22, ' ').text(43, "Its Author").fill(53, 22, ' ');
    b.reserve(119);
    // A version with the top bit set carries a second, older header at 0x6B with its own version,
    // rate and song count. It reuses the bytes where d00_song() stores its pointers at 107 and
    // 109, so d00_song() must be given a version below 0x80.
    if ((version & 0x80) != 0) b.u8(0x6B, 1).u8(0x6C, 70).u8(0x6D, 1).reserve(0x6B + 14);
    return b;
}

// A D00 song of one channel: the tracks record, the channel's speed and
// arrangement, the table of one sequence, the sequence's events.
std::vector<uint8_t> d00_song(uint8_t version, uint16_t speed,
                              const std::vector<uint16_t>& arrangement,
                              const std::vector<uint16_t>& events) {
    // The tracks record follows the 119-byte header directly and takes 32 bytes, so the channel's
    // data starts at 151. Only the first word of the record is filled; the zeros after it leave
    // the other channels without data.
    constexpr uint16_t tracks = 119;
    constexpr uint16_t channel = tracks + 32;
    Bytes b = d00(version);
    // The reserve() pads the tracks record up to 151 before anything is appended; without it the
    // speed would land inside the record.
    b.u16le(107, tracks).u16le(tracks, channel).reserve(channel).add_u16le(speed);
    for (uint16_t e : arrangement) b.add_u16le(e);
    // Taken once the arrangement is complete, because the table goes right behind it. With the
    // arrangement {0, 0xFFFE} the speed is at 151, the two entries at 153 and 155, the table at
    // 157, and its single entry holds 159, where the events begin.
    const auto table = static_cast<uint16_t>(b.size());
    b.u16le(109, table).add_u16le(static_cast<uint16_t>(table + 2));
    for (uint16_t e : events) b.add_u16le(e);
    return b.data;
}

// The wrapper common to the XAD players: name at 4, author at 40, player number at 76 and the
// player's own data from 80. The zeros behind it let a test write player data in place, and stand
// for an empty tune when it writes none.
Bytes xad(uint16_t player) {
    Bytes b;
    b.text(0, "XAD!").text(4, "xad song").text(40, "xad author").u16le(76, player);
    return b.reserve(80 + 0x200);
}

// Checks what the listing shows for each header. Where a player's data holds its own texts they
// win over the wrapper's: BMF 1.2 replaces name and author, RAT only the name. The same player 4
// without the BMF1.2 mark falls back to the wrapper's texts.
TEST(AdlibHeaders, SongNameTypeAndAuthor) {
    Bytes bmf = xad(4);
    // The texts of BMF 1.2 end in a zero byte and follow each other: "bmf song" fills 86 to 93,
    // its zero is at 94, the author starts at 95 and ends with the zero at 105, which puts the
    // next field at 106. Changing the length of a text moves everything behind it.
    bmf.text(80, "BMF1.2").text(86, "bmf song").text(95, "bmf author").u8(106, 3);
    // The highest bit stands for instrument 1, so 0x50000000 (bits 30 and 28) selects 2 and 4.
    // Only selected instruments have a record: the 24-byte records of 2 and 4 lie next to each
    // other at 111 and 135, while the list still shows rows 1 and 3 with no name.
    bmf.u32be(107, 0x50000000); // instruments 2 and 4
    bmf.text(111, "lead").text(111 + 24, "bass drum");
    Bytes rat = xad(5);
    // Offsets 116 and 118 are 0x24 and 0x26 of the RAT data, the channel and pattern counts that
    // rat_tune() sets too.
    rat.text(80, "RAT\x10").text(84, "rat song").u8(116, 6).u8(118, 17);
    Bytes hybrid = xad(6);
    hybrid.text(80, "chimer ").text(80 + 18, "korgstr");
    struct Case {
        const char* what;
        Bytes file;
        Kind kind;
        const char* type_name;
        const char* song_name;
        const char* author;
        int channels;
        const char* song_length;
        std::vector<std::string> names; // the left column's first ones
    } cases[] = {
        {"D00 4",
         d00(4),
         Kind::edlib_d00,
         "EdLib D00",
         "A D00 Song",
         "Its Author",
         9,
         "0 Patterns",
         {}},
        {"D00 2",
         d00(2),
         Kind::edlib_d00,
         "EdLib D00",
         "A D00 Song",
         "Its Author",
         9,
         "0 Patterns",
         {}},
        {"old D00 with the new header",
         d00(0x81),
         Kind::edlib_d00,
         "EdLib D00",
         "A D00 Song",
         "Its Author",
         9,
         "0 Patterns",
         {}},
        {"XAD Hypnosis",
         xad(1),
         Kind::xad,
         "XAD: Hypnosis",
         "xad song",
         "xad author",
         9,
         "0 Patterns",
         {}},
        {"XAD Flash",
         xad(3),
         Kind::xad,
         "XAD: Flash",
         "xad song",
         "xad author",
         9,
         "0 Patterns",
         {}},
        {"XAD BMF 1.2",
         bmf,
         Kind::xad,
         "XAD: BMF Adlib Tracker",
         "bmf song",
         "bmf author",
         9,
         "0 Patterns",
         {"  1  ", "  2  lead", "  3  ", "  4  bass drum"}},
        {"XAD BMF 0.9",
         xad(4),
         Kind::xad,
         "XAD: BMF Adlib Tracker",
         "xad song",
         "xad author",
         9,
         "0 Patterns",
         {}},
        {"XAD RAT", rat, Kind::xad, "XAD: RAT", "rat song", "xad author", 6, "17 Patterns", {}},
        {"XAD Hybrid",
         hybrid,
         Kind::xad,
         "XAD: Hybrid",
         "xad song",
         "xad author",
         9,
         "0 Patterns",
         {"  1  chimer", "  2  korgstr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = examine_bytes(c.file.data);
        // A wrong kind makes the checks below meaningless, so this ends the whole test, and the
        // cases after it do not run.
        ASSERT_EQ(e->kind, c.kind);
        expect_record_within_bounds(*e);
        EXPECT_STREQ(e->info.current_descriptor.type_name, c.type_name);
        // Trailing blanks are shown as stored.
        auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
        // Needed for the D00 cases, whose fields are filled with blanks. For a text of blanks
        // alone find_last_not_of() gives npos, and npos + 1 wraps to 0, so the whole text is
        // erased.
        EXPECT_EQ(trimmed(e->info.song_name), c.song_name);
        // Must stop the test on failure, since the next line reads the first message line.
        ASSERT_EQ(e->message.size(), 1u);
        EXPECT_EQ(trimmed(e->message[0]), c.author);
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels);
        EXPECT_STREQ(e->info.song_length_text, c.song_length);
        // Row i of the left column shows name i + 1. Only the start of the cell is compared, so
        // the padding behind a name does not matter.
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(left_cell(*e, static_cast<int>(i)).substr(0, c.names[i].size()), c.names[i]);
        examine_prefixes(c.file.data, c.what);
    }
}

// The version at 14 and the pattern count at 15 are the last bytes of the 16-byte header; the 68
// bytes behind it are zeros.
Bytes a2m(uint8_t version, uint8_t patterns) {
    Bytes b;
    return b.text(0, "_A2module_").u8(14, version).u8(15, patterns).reserve(16 + 68);
}

// The channel count is written at 26 whatever the version, so that a version 8 file can show that
// the reader ignores the byte there.
Bytes a2t(uint8_t version, uint8_t patterns, uint8_t channels) {
    Bytes b;
    b.text(0, "_A2tiny_module_").u8(19, version).u8(20, patterns).u8(21, 50).u8(22, 6);
    return b.u16le(24, 64).u8(26, channels).reserve(23 + 111);
}

// The pattern count and, in a tiny module from version 9 on, the channel
// count; 18 channels (both chips of an OPL3) elsewhere.
TEST(AdlibHeaders, AdlibTracker2) {
    struct Case {
        const char* what;
        Bytes file;
        Kind kind;
        int channels;
        const char* song_length;
    } cases[] = {
        {"module 1", a2m(1, 12), Kind::adlib_tracker_2, 18, "12 Patterns"},
        {"module 14", a2m(14, 59), Kind::adlib_tracker_2, 18, "59 Patterns"},
        {"tiny 11, 12 channels", a2t(11, 4, 12), Kind::adlib_tracker_2_tiny, 12, "4 Patterns"},
        {"tiny 11, 21 channels", a2t(11, 4, 21), Kind::adlib_tracker_2_tiny, 18, "4 Patterns"},
        {"tiny 8, whose byte there is no count", a2t(8, 4, 12), Kind::adlib_tracker_2_tiny, 18,
         "4 Patterns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = examine_bytes(c.file.data);
        expect_sane_record(*e, c.kind, &c.file.data);
        // The count is also limited to 18: a version 11 module claiming 21 channels is shown with
        // 18, one claiming 12 with 12.
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels);
        EXPECT_STREQ(e->info.song_length_text, c.song_length);
        examine_prefixes(c.file.data, c.what);
    }
    // The versions just outside the range: 1 and 14 are taken in the module cases above, 0 and 15
    // must be refused in both forms.
    for (const Bytes& b : {a2m(0, 1), a2m(15, 1), a2t(0, 1, 9), a2t(15, 1, 9)}) {
        std::optional<Kind> kind = examine_bytes(b.data)->kind;
        // An empty optional differs from every kind, so a file nobody recognises passes, as does
        // one that another format takes.
        EXPECT_TRUE(kind != Kind::adlib_tracker_2 && kind != Kind::adlib_tracker_2_tiny);
    }
}

Bytes dtm() {
    Bytes b;
    b.text(0, "DeFy DTM ").u8(12, 0x10).text(13, "dtm song").text(33, "dtm author");
    // The byte at 54 is one less than the number of instruments: 1 stands for the two appended
    // below.
    b.u8(53, 1).u8(54, 1); // one pattern, two instruments
    b.u8(55, 5).text(56, "about");
    // Starts at 1 because "about" is the first of sixteen strings stored with a length byte; the
    // other fifteen are empty, one zero byte each. These strings do not reach the message, which
    // holds the author alone.
    for (size_t i = 1; i < 16; ++i) b.add_u8(0);
    // The second name has 15 characters and the list is expected to show 12 of them, "a name too
    // l".
    b.add_pascal("piano").add_zeros(12).add_pascal("a name too long").add_zeros(12);
    // The order list, 100 bytes long: three orders of pattern 0 and the end mark 0x80. The song
    // length shown, "3 Patterns", counts these orders and not the one stored pattern.
    b.add_u8(0).add_u8(0).add_u8(0).add_u8(0x80);
    return b.add_zeros(100 - 4);
}

// Everything from 32 on is written unpacked even when the packed flag is set. The packed case
// expects no name, author, instruments or patterns, so it shows that the reader does not take
// packed data for plain text.
Bytes cff(uint8_t packed) {
    Bytes b;
    b.text(0, "<CUD-FM-File>\x1A\xDE\xE0").u8(16, 1).u16le(17, 0x2000).u8(19, packed);
    // Instrument records are 32 bytes with the name at 12. They end at 0x5E0, which is 47 * 32,
    // hence the 47 names expected although only two are filled.
    b.text(32 + 12, "Lead").text(32 + 32 + 12, "Bass");
    b.u8(32 + 0x5E0, 2).text(32 + 0x5E1, "CUD-FM-File - SEND A POSTCARD -");
    b.text(32 + 0x600, "cff author").text(32 + 0x614, "cff song");
    // A 0x80 ends the order list, but not in first place: 0x80, 1, 0x80 makes two orders, shown as
    // "2 Patterns".
    b.u8(32 + 0x628, 0x80).u8(32 + 0x629, 1).u8(32 + 0x62A, 0x80); // the first always plays
    return b.reserve(32 + 0x669 + 64 * 9 * 3);
}

// The counts are hexadecimal text, one less than the real number. In version 2, 03 gives 4
// channels and 12 gives 19 patterns; in version 1, 8 gives 9 channels and 0C gives 13 patterns.
// The blanks fill each header up to offset 50.
Bytes mtr(bool version_2) {
    Bytes b;
    if (version_2)
        b.text(0, "MTRACK NC 03 00 0B 12 02 00 428F 00004000").fill(41, 9, ' ').text(50, "mtr 2");
    else
        b.text(0, "MTRAC mtr 1").fill(11, 14, ' ').text(26, "8 07 0C 00 0000310E").fill(45, 5, ' ');
    size_t names = version_2 ? 50 + 20 + 256 : 50 + 3 + 256;
    b.text(names, "first").text(names + 64, "second");
    // Instrument records are 64 bytes. Version 1 has room for 64 of them and lists them all, named
    // or not; version 2 lists the two its header announces.
    return b.reserve(names + 64 * (version_2 ? 2 : 64));
}

// The counts and places each header gives.
TEST(AdlibHeaders, TrackersOfNamedInstruments) {
    struct Case {
        const char* what;
        Bytes file;
        Kind kind;
        const char* song_name;
        std::optional<std::string> author;
        int channels;
        const char* song_length;
        std::vector<std::string> names; // cells of the list, as shown
        size_t name_count;
    } cases[] = {
        {"DeFy",
         dtm(),
         Kind::defy_adlib_tracker,
         "dtm song",
         "dtm author",
         9,
         "3 Patterns",
         {"  1  piano", "  2  a name too l"},
         2},
        {"BoomTracker",
         cff(0),
         Kind::cud_fm,
         "cff song",
         "cff author",
         9,
         "2 Patterns",
         {"  1  Lead", "  2  Bass"},
         47},
        {"BoomTracker packed", cff(1), Kind::cud_fm, "", std::nullopt, 9, "0 Patterns", {}, 0},
        {"Master Tracker 1",
         mtr(false),
         Kind::master_tracker,
         "mtr 1",
         std::nullopt,
         9,
         "13 Patterns",
         {"  1  first", "  2  second"},
         64},
        {"Master Tracker 2",
         mtr(true),
         Kind::master_tracker,
         "mtr 2",
         std::nullopt,
         4,
         "19 Patterns",
         {"  1  first", "  2  second"},
         2},
        {"Bob's Adlib Music",
         Bytes().text(0, "CBMF").reserve(64),
         Kind::bobs_adlib_music,
         "",
         std::nullopt,
         9,
         "0 Patterns",
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = examine_bytes(c.file.data);
        expect_sane_record(*e, c.kind);
        std::string song_name = e->info.song_name;
        EXPECT_EQ(song_name.erase(song_name.find_last_not_of(' ') + 1), c.song_name);
        // No author means that there must be no message at all, which an empty string could not
        // tell apart from an empty message line.
        if (c.author) {
            ASSERT_EQ(e->message.size(), 1u);
            EXPECT_EQ(e->message[0], *c.author);
        } else {
            EXPECT_TRUE(e->message.empty());
        }
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels);
        EXPECT_STREQ(e->info.song_length_text, c.song_length);
        EXPECT_EQ(e->info.names.name_count(), static_cast<int>(c.name_count));
        // A name may stand in either column, so all rows of both are searched for the exact cell
        // text.
        for (const std::string& name : c.names) {
            bool shown = false;
            for (int row = 0; row < e->info.name_row_count; ++row)
                shown = shown || left_cell(*e, row) == name || right_cell(*e, row) == name;
            EXPECT_TRUE(shown) << name;
        }
        examine_prefixes(c.file.data, c.what);
    }
}

// An HSC song of `patterns` patterns whose orders are `orders`.
Bytes hsc(size_t patterns, std::vector<uint8_t> orders, size_t extra = 0) {
    // With two patterns the file has 1536 + 51 + 2 * 1152 = 3891 bytes. Orders not given stay 0,
    // which names pattern 0; a list therefore needs its own 0xFF to end.
    Bytes b;
    b.bytes(1536, orders);
    return b.reserve(1536 + 51 + patterns * 1152 + extra);
}

// The same packed: the unpacked size, then runs of a count and a byte.
Bytes hsp(const Bytes& song, uint16_t claimed_size = 0) {
    // A claimed size of 0 means the true one; another value builds a file whose header and runs
    // disagree.
    Bytes b;
    b.add_u16le(claimed_size ? claimed_size : static_cast<uint16_t>(song.size()));
    // A run is cut at 255 because its count is one byte. For the orders 0, 1, 0x81, 0xFF the song
    // starts with 1537 equal zeros (1536 and the first order), which become six runs of 255 and
    // one of 7; the next three orders are runs of 1.
    for (size_t at = 0; at < song.size();) {
        size_t run = 1;
        while (run < 255 && at + run < song.size() && song.data[at + run] == song.data[at]) ++run;
        b.add_u8(static_cast<uint8_t>(run)).add_u8(song.data[at]);
        at += run;
    }
    return b;
}

// No mark: the size must hold whole patterns (and at most a zero byte
// more), and the orders up to an end mark must name stored patterns.
TEST(AdlibHeaders, HscByItsSizeAndOrders) {
    // In the accepted lists 0x81 counts as an order without having to name a stored pattern. The
    // file of 51 patterns has a fitting size and is refused for their number. The packed song
    // claiming 3892 bytes is refused because its runs give 3891, although an unpacked song may
    // have one zero byte more.
    struct Case {
        const char* what;
        Bytes file;
        bool taken;
        const char* song_length;
    } cases[] = {
        {"three orders of two patterns", hsc(2, {0, 1, 0x81, 0xFF}), true, "3 Patterns"},
        {"a zero byte more", hsc(2, {0, 1, 0xFF}, 1), true, "2 Patterns"},
        {"two bytes more", hsc(2, {0, 1, 0xFF}, 2), false, ""},
        {"a pattern not stored", hsc(2, {0, 2, 0xFF}), false, ""},
        {"no end mark", hsc(2, std::vector<uint8_t>(51, 0)), false, ""},
        {"no order before the end", hsc(2, {0xFF}), false, ""},
        {"51 patterns", hsc(51, {0, 0xFF}), false, ""},
        {"packed", hsp(hsc(2, {0, 1, 0x81, 0xFF})), true, "3 Patterns"},
        {"packed, claiming a byte more", hsp(hsc(2, {0, 1, 0xFF}), 1536 + 51 + 2 * 1152 + 1), false,
         ""},
        {"packed, a pattern not stored", hsp(hsc(2, {0, 2, 0xFF})), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = examine_bytes(c.file.data);
        if (!c.taken) {
            EXPECT_TRUE(e->kind != Kind::hsc_tracker && e->kind != Kind::hsc_packed);
            continue;
        }
        // The expected kind follows from the label, so the label of a packed case must start with
        // "packed".
        expect_sane_record(*e, std::string(c.what).starts_with("packed") ? Kind::hsc_packed
                                                                         : Kind::hsc_tracker);
        EXPECT_EQ(e->info.current_descriptor.channel_count, 9);
        EXPECT_STREQ(e->info.song_length_text, c.song_length);
        examine_prefixes(c.file.data, c.what);
    }
}

TEST(AdlibHeaders, AuthorOfBlanksIsNoMessage) {
    Bytes b = d00(4);
    // Covers the whole author field, 43 to 74, including the text d00() put there.
    b.fill(43, 32, ' ');
    auto e = examine_bytes(b.data);
    ASSERT_EQ(e->kind, Kind::edlib_d00);
    EXPECT_TRUE(e->message.empty());
}

// EdLib D00 at 70 calls a second. Version 4 adds the speed 0x80 to the
// delay on each call and reads when it passes 0x7F: the first call only
// adds; version 2 counts a delay of the speed down. A note waiting 3
// calls, then the end: the song ends on the call that reads the end.
TEST(AdlibHeaders, EdlibD00PlayingTime) {
    // The high byte is the duration and the low byte the note: 0x0330 holds note 0x30 for 3. On a
    // note 0x20 in the high byte marks a tie and adds no time, but on a rest (low byte 0) the
    // whole byte counts, so 0x2300 waits 0x23.
    const std::vector<uint16_t> note_of_3 = {0x0330, 0xFFFF};
    const double call = 1 / 70.0;
    // The note of 3 is read on one step and the end three steps later. Version 4 at speed 0x80
    // steps on calls 2 to 5, giving 5 calls; at 0x40 everything takes twice as long, 10 calls.
    // Version 2 at speed 1 steps every second call, so the fourth step is call 8. Effects and
    // transpositions take no time, and a jump back ends the song like the end mark.
    const std::vector<TimedCase> cases = {
        {"version 4, a note of 3", d00_song(4, 0x80, {0, 0xFFFE}, note_of_3), 5 * call},
        {"version 4, a tied note of 3", d00_song(4, 0x80, {0, 0xFFFE}, {0x2330, 0xFFFF}), 5 * call},
        {"version 4, a rest of 0x23", d00_song(4, 0x80, {0, 0xFFFE}, {0x2300, 0xFFFF}),
         (2 + 0x23) * call},
        {"version 4, a jump back", d00_song(4, 0x80, {0, 0xFFFF, 0}, note_of_3), 5 * call},
        {"version 4, speed 0x40", d00_song(4, 0x40, {0, 0xFFFE}, note_of_3), 10 * call},
        {"version 4, the voice stopped for 2, a note of 1",
         d00_song(4, 0x80, {0, 0xFFFE}, {0x6002, 0x0130, 0xFFFF}), 6 * call},
        {"version 4, an effect before the note",
         d00_song(4, 0x80, {0, 0xFFFE}, {0xC001, 0x0330, 0xFFFF}), 5 * call},
        {"version 4, transposed", d00_song(4, 0x80, {0x8103, 0, 0xFFFE}, note_of_3), 5 * call},
        {"version 2, a note of 3", d00_song(2, 1, {0, 0xFFFE}, note_of_3), 8 * call},
        {"version 4, no channels", d00(4).data, 0},
    };
    expect_times(cases);
    for (const TimedCase& c : cases) examine_prefixes(c.file, c.rule);
    // An arrangement that only jumps to itself: the player would never
    // come back; the channel ends there.
    PlayingTime stuck = time_of(d00_song(4, 0x80, {0xFFFF, 0}, note_of_3));
    ASSERT_TRUE(stuck.available());
    EXPECT_NEAR(stuck.seconds, call, 1e-9);
    // The old song in the new header is recognised, but no playing time is offered for it.
    EXPECT_FALSE(time_of(d00(0x81).data).available());
}

// An XAD song of a player, its frame speed and its data from offset 80.
std::vector<uint8_t> xad_song(uint16_t player, uint8_t speed, const Bytes& tune) {
    Bytes b;
    // The last field ends at 78, so the reserve() is what puts the tune at 80. Offsets in the tune
    // builders below count from there.
    b.text(0, "XAD!").text(4, "timed").u16le(76, player).u8(78, speed).reserve(80);
    return b.add(tune).data;
}

// Flash's orders at 0x600 and one pattern of 64 rows of nine events.
Bytes flash_tune(size_t row, uint8_t effect) {
    // An event is two bytes, the effect second, and a row is nine events, 18 bytes. An effect on
    // row 15 goes to 0x633 + 15 * 18 + 1 = 0x742, on the first channel.
    Bytes t;
    t.u8(0x600, 0).u8(0x601, 0xFF).reserve(0x633 + 64 * 18);
    return t.u8(0x633 + row * 18 + 1, effect);
}

// RAT: one channel, one pattern, speed 2; the events 0xFF (none) but one.
Bytes rat_tune(size_t row, uint8_t effect, uint8_t param) {
    Bytes t;
    t.text(0, "RAT").u8(3, 0x10).u8(0x24, 1).u8(0x26, 1).u8(0x2A, 1).u8(0x31, 2);
    // The word at 0x3E gives the place of the events in units of 16 bytes: 0x20 * 16 = 0x200. Each
    // event is five bytes, with the effect at 3 and its parameter at 4.
    t.u16le(0x3E, 0x20).fill(0x200, 64 * 5, 0xFF);
    return t.u8(0x200 + row * 5 + 3, effect).u8(0x200 + row * 5 + 4, param);
}

// Hybrid: order 0 of nine pattern 0s, events on channel 0's rows.
Bytes hybrid_tune(const std::vector<std::pair<size_t, uint16_t>>& events) {
    Bytes t;
    // One pattern of 64 two-byte events is enough, since the zeros before it make all nine
    // channels play pattern 0.
    t.reserve(0xADE + 64 * 2);
    for (auto [row, event] : events) t.u16le(0xADE + row * 2, event);
    return t;
}

// BMF 1.2: no title, author or instruments, speed 1, a stream on channel 0.
Bytes bmf_tune(const std::vector<uint8_t>& stream) {
    Bytes t;
    // The two zero bytes are the empty title and author, then comes the speed. The first mask
    // selects no instruments; the second has its highest bit set for channel 0, whose stream must
    // follow at once.
    t.add("BMF1.2").add_u8(0).add_u8(0).add_u8(1).add_u32be(0).add_u32be(0x80000000);
    return t.add(stream);
}

// Each player's rows until it goes back, at its own rate; the call that
// goes back is not played.
TEST(AdlibHeaders, XadPlayingTime) {
    Bytes hypnosis;
    // The byte at 5 is the speed; ten rows of 12 bytes follow from 0x69.
    hypnosis.u8(5, 2).reserve(0x69 + 12 * 10);
    // PSI: eight channels, each a note of 3 rows and its end.
    Bytes psi;
    psi.u16le(0, 0x60).u16le(2, 0x10).reserve(0x80);
    // Each channel has a four-byte entry from 0x10 on. All the words point to the one stream at
    // 0x40, so the eight channels run alike and end together.
    for (size_t i = 0; i < 8; ++i) psi.u16le(0x10 + 4 * i, 0x40).u16le(0x12 + 4 * i, 0x40);
    psi.u8(0x40, 0x83).u8(0x41, 0x01).u8(0x42, 0);
    // The row that sends the song back is left out: 64 rows at speed 3 count as 63 * 3, and a
    // break on row 15 leaves 15 * 3. A speed change applies from the next row, so Flash's 0xF1
    // gives one row of 3 and 62 of 2. Hybrid starts at 6 calls a row: three rows make 18, or 6 + 5
    // + 5 = 16 once row 0 sets 5.
    const std::vector<TimedCase> cases = {
        {"Hypnosis, 10 rows at speed 2", xad_song(1, 0, hypnosis), 9 * 2 / 60.0},
        {"PSI, notes of 3 rows", xad_song(2, 1, psi), 3 / 70.0},
        {"Flash, 64 rows at speed 3", xad_song(3, 3, flash_tune(0, 0)), 63 * 3 / 17.5},
        {"Flash, a break on row 15", xad_song(3, 3, flash_tune(15, 0x01)), 15 * 3 / 17.5},
        {"Flash, speed 2 from row 1", xad_song(3, 3, flash_tune(0, 0xF1)), (3 + 62 * 2) / 17.5},
        {"RAT, 64 rows at speed 2", xad_song(5, 0, rat_tune(0, 0xFF, 0)), 63 * 2 / 60.0},
        {"RAT, a break on row 9", xad_song(5, 0, rat_tune(9, 3, 0)), 9 * 2 / 60.0},
        {"RAT, speed 4 on row 0", xad_song(5, 0, rat_tune(0, 1, 4)), (2 + 62 * 4) / 60.0},
        {"Hybrid, a jump back on row 3", xad_song(6, 0, hybrid_tune({{3, 0xFC00}})), 18 / 43.0},
        {"Hybrid, speed 5 on row 0", xad_song(6, 0, hybrid_tune({{0, 0xFA05}, {3, 0xFC00}})),
         16 / 42.0},
        {"BMF 1.2, a note of 3", xad_song(4, 0, bmf_tune({0x81, 0x83, 0xFE})), 4 / 70.0},
        {"BMF 1.2, speed 2 at once", xad_song(4, 0, bmf_tune({0x81, 0xC3, 0x04, 0x02, 0xFE})),
         8 / 70.0},
        {"BMF 1.2, a loop of 2", xad_song(4, 0, bmf_tune({0xFC, 0x03, 0x01, 0x7D, 0xFE})),
         3 / 70.0},
    };
    expect_times(cases);
    for (const TimedCase& c : cases) examine_prefixes(c.file, c.rule);
    // Flash orders that never end: the walk stops at its bound.
    Bytes endless = flash_tune(0, 0);
    // Overwrites the end mark, leaving a list of zeros that plays pattern 0 again and again. The
    // time is still given, but marked incomplete.
    endless.u8(0x601, 0);
    PlayingTime t = time_of(xad_song(3, 1, endless));
    ASSERT_TRUE(t.available());
    EXPECT_TRUE(t.incomplete);
}

// Each file is an accepted one with a single thing changed, so a refusal can only come from that
// change.
TEST(AdlibHeaders, HeadersOutOfRangeAreNotTaken) {
    Bytes d00_version = d00(5);
    Bytes d00_card = d00(4);
    d00_card.u8(10, 1);
    Bytes d00_no_song = d00(4);
    d00_no_song.u8(9, 0);
    Bytes d00_old_version = d00(0x81);
    d00_old_version.u8(0x6B, 2);
    Bytes dtm_version = dtm();
    dtm_version.u8(12, 0x11);
    Bytes mtr_count = mtr(true);
    // Replaces the channel count by letters that are not hexadecimal digits.
    mtr_count.text(10, "XY");
    Bytes mtr_channels = mtr(false);
    mtr_channels.text(26, "12");
    Bytes xad_player = xad(7);
    Bytes xad_short = xad(1);
    // Cuts the file right after the wrapper, leaving no player data.
    xad_short.data.resize(80);
    for (const Bytes* b : {&d00_version, &d00_card, &d00_no_song, &d00_old_version, &xad_player,
                           &xad_short, &dtm_version, &mtr_count, &mtr_channels}) {
        std::optional<Kind> kind = examine_bytes(b->data)->kind;
        EXPECT_TRUE(kind != Kind::edlib_d00 && kind != Kind::xad &&
                    kind != Kind::defy_adlib_tracker && kind != Kind::master_tracker);
    }
}

} // namespace
} // namespace sondrix::test
