// Digitrakker: crafted chunk sequences for the matching of instruments,
// sample numbers and sample records, and the corpus files read against
// their bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/handler_fixtures.h"

namespace sondrix::test {
namespace {

// One record of the instrument chunk. Its number is written as given and need not match its place
// in the list, which lets tests leave gaps or go past the count.
struct MdlInstrument {
    uint8_t number;
    std::string name;
    // A number may repeat or have no sample record; each entry is one use and gets a row of its
    // own.
    std::vector<uint8_t> samples; // sample numbers
};

struct MdlSample {
    uint8_t number;
    std::string name;
};

// A file image of chunks after "DMDL" and the version byte.
struct Mdl {
    // Open to the tests, so that one can append a damaged chunk which the methods below would not
    // write.
    Bytes f;
    // Fixed at construction because the size of a sample record depends on it: 1 + 32 + 24 = 57
    // bytes below 0x10, otherwise 59.
    uint8_t version;

    explicit Mdl(uint8_t v = 0x11) : version(v) { f.add("DMDL").add_u8(v); }

    // The id has to be two letters, and the length counts the data alone, without the 6 bytes of
    // id and length. Returning the object lets calls be chained; the chunks land in the file in
    // call order.
    Mdl& chunk(const char* id, const std::vector<uint8_t>& data) {
        f.add(id).add_u32le(uint32_t(data.size()));
        f.add(data);
        return *this;
    }
    // The fixed part takes 59 bytes, so the 32 channel bytes start there and the order list
    // follows at 91.
    Mdl& info(const std::string& name, uint16_t length, const std::vector<uint8_t>& channels) {
        Bytes d;
        d.add_field(name, 32, ' ')
            .add_field("composer", 20, ' ')
            .add_u16le(length)
            .add_u16le(0)
            .add_u8(64)
            .add_u8(6)
            .add_u8(125);
        // Channels not given are written as 0x80, which marks them off; the count of channels ends
        // at the first such byte.
        for (size_t c = 0; c < 32; ++c) d.add_u8(c < channels.size() ? channels[c] : 0x80);
        d.add_zeros(length);
        return chunk("IN", d.data);
    }
    Mdl& instruments(const std::vector<MdlInstrument>& list) {
        Bytes d;
        d.add_u8(uint8_t(list.size()));
        for (const MdlInstrument& ins : list) {
            // A record is 34 bytes plus 14 for each sample it uses, so the next one can be found
            // only through the sample count.
            d.add_u8(ins.number).add_u8(uint8_t(ins.samples.size())).add_field(ins.name, 32);
            for (uint8_t s : ins.samples) d.add_u8(s).add_zeros(13);
        }
        return chunk("II", d.data);
    }
    Mdl& samples(const std::vector<MdlSample>& list) {
        Bytes d;
        d.add_u8(uint8_t(list.size()));
        for (const MdlSample& s : list)
            d.add_u8(s.number).add_field(s.name, 32).add_zeros(version < 0x10 ? 24 : 26);
        return chunk("IS", d.data);
    }
    Mdl& message(const std::string& text) {
        return chunk("ME", std::vector<uint8_t>(text.begin(), text.end()));
    }
    const std::vector<uint8_t>& data() const { return f.data; }
};

TEST(Digitrakker, MatchesInstrumentsWithTheSampleRecordsTheyUse) {
    Mdl m;
    m.info("Chunky", 17, {0x00, 0x40, 0x40, 0x00, 0x10, 0x20, 0x80, 0x00, 0x00});
    // A chunk of odd length between the known ones: the walk must advance by exactly 3 data bytes
    // to meet the next id.
    m.chunk("PA", {1, 2, 3});
    // Uses are laid out in rows 0 and 1 for the first instrument and 2 to 4 for the second, where
    // sample 2 appears twice.
    m.instruments({{1, "Lead", {1, 2}}, {2, "Twice", {2, 2, 9}}});
    m.samples({{1, "lead.wav"}, {2, "echo.wav"}, {3, "unused.wav"}});
    m.message("Hello\rworld");
    auto e = examine_bytes(m.data());
    ASSERT_EQ(e->kind, Kind::digitrakker);
    const FormatDescriptor& d = e->info.current_descriptor;
    // The name keeps the padding of its 32-byte field: 6 letters and 26 spaces.
    EXPECT_EQ(std::string(e->info.song_name), "Chunky" + std::string(26, ' '));
    EXPECT_EQ(d.song_length, 17);
    EXPECT_EQ(d.channel_count, 6); // the seventh is off; later ones do not count
    EXPECT_EQ(e->info.names.name_count(), 2);
    // Counts uses, 2 + 3, not the three sample records; record 3 is used by neither instrument and
    // does not appear.
    EXPECT_EQ(e->info.names.sample_count(), 5);
    ASSERT_EQ(e->info.name_row_count, 5);
    EXPECT_EQ(left_cell(*e, 0), "  1  Lead");
    EXPECT_EQ(right_cell(*e, 0), "  1  lead.wav");
    EXPECT_EQ(right_cell(*e, 1), "  2  echo.wav");
    EXPECT_EQ(left_cell(*e, 2), "  2  Twice");
    // The number shown is the place within the instrument, starting again at 1, while the name
    // comes from record 2.
    EXPECT_EQ(right_cell(*e, 2), "  1  echo.wav");
    EXPECT_EQ(right_cell(*e, 3), "  2  echo.wav");
    EXPECT_EQ(right_cell(*e, 4), "  3  "); // sample 9 has no record
    ASSERT_EQ(e->message.size(), 2u);
    EXPECT_EQ(e->message[0], "Hello");
    EXPECT_EQ(e->message[1], "world");
}

TEST(Digitrakker, SampleChunkBeforeTheInstrumentChunkStillNamesTheSamples) {
    Mdl m;
    m.info("Order", 1, {0});
    // The records are also in reverse order, so they must be matched by number and not by
    // position.
    m.samples({{2, "second"}, {1, "first"}});
    m.instruments({{1, "Ins", {1, 2}}});
    auto e = examine_bytes(m.data());
    EXPECT_EQ(right_cell(*e, 0), "  1  first");
    EXPECT_EQ(right_cell(*e, 1), "  2  second");
}

TEST(Digitrakker, InstrumentNumbersOutsideTheCountArePassedOver) {
    Mdl m;
    m.info("Numbers", 1, {0});
    // Number 5 of a count of 2, then number 2: instrument 1 is not listed.
    m.instruments({{5, "Far", {1}}, {2, "Second", {1}}});
    m.samples({{1, "one"}});
    auto e = examine_bytes(m.data());
    // The count of 2 sets the rows. Number 5 falls outside it and is dropped, and the unlisted
    // instrument 1 keeps an empty row.
    ASSERT_EQ(e->info.name_row_count, 2);
    EXPECT_EQ(left_cell(*e, 0), "  1  "); // not the file's signature
    EXPECT_EQ(right_cell(*e, 0), "");
    EXPECT_EQ(left_cell(*e, 1), "  2  Second");
    EXPECT_EQ(right_cell(*e, 1), "  1  one");
}

TEST(Digitrakker, SampleNumbersOutsideTheRecordsNameNothing) {
    Mdl m;
    m.info("Records", 1, {0});
    m.instruments({{1, "Ins", {0, 3, 200, 255}}});
    // Three records make 1 to 3 the usable numbers. Records numbered 255 and 0 do exist, yet lie
    // outside that range, and 3 is inside it but has no record; so the four uses above stay
    // without a name.
    m.samples({{1, "one"}, {255, "beyond the count"}, {0, "zero"}});
    auto e = examine_bytes(m.data());
    ASSERT_EQ(e->info.name_row_count, 4);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(right_cell(*e, r), "  " + std::to_string(r + 1) + "  ");
}

TEST(Digitrakker, EmptyMessageChunkIsNoMessage) {
    Mdl m;
    m.info("Quiet", 1, {0});
    m.message("");
    auto e = examine_bytes(m.data());
    // Offset 0 stands for no message. Real text cannot start there, as the signature does.
    EXPECT_EQ(e->locator.offset, 0u);
}

TEST(Digitrakker, Version0WithoutInstrumentsListsItsSamples) {
    // Also exercises the 57-byte sample record; read with a step of 59, the second and third names
    // would be wrong.
    Mdl m(0x00);
    m.info("Old", 3, {0, 0, 0, 0x80});
    m.samples({{1, "alpha"}, {2, "beta"}, {3, "gamma"}});
    auto e = examine_bytes(m.data());
    const FormatDescriptor& d = e->info.current_descriptor;
    EXPECT_EQ(d.channel_count, 3);
    EXPECT_EQ(e->info.names.form, ListForm::one_list);
    EXPECT_EQ(e->info.names.name_count(), 3);
    // A single list fills the left column first: three names need two rows, with the third at the
    // top right.
    ASSERT_EQ(e->info.name_row_count, 2);
    EXPECT_EQ(left_cell(*e, 0), "  1  alpha");
    EXPECT_EQ(left_cell(*e, 1), "  2  beta");
    EXPECT_EQ(right_cell(*e, 0), "  3  gamma");
}

TEST(Digitrakker, SampleSlotsBeyond255StopRecording) {
    Mdl m;
    m.info("Full", 1, {0});
    std::vector<MdlInstrument> list;
    // 20 instruments with 16 uses each ask for 320 slots, 65 more than can be recorded.
    for (int i = 0; i < 20; ++i)
        list.push_back({uint8_t(i + 1), "I" + std::to_string(i + 1), std::vector<uint8_t>(16, 1)});
    m.instruments(list);
    m.samples({{1, "s"}});
    auto e = examine_bytes(m.data());
    EXPECT_EQ(e->info.names.sample_count(), 255);
    // Row 254 is the last recorded slot: 254 = 15 * 16 + 14, so it belongs to instrument 16 as its
    // 15th sample.
    EXPECT_EQ(right_cell(*e, 254), " 15  s");
    EXPECT_EQ(e->info.name_row_count, name_list_rows);
    for (int r = 0; r < name_list_rows; ++r)
        EXPECT_EQ(right_cell(*e, r).find("Corrupted"), std::string::npos) << r;
}

TEST(Digitrakker, ChunkLengthsPastTheEndEndTheWalk) {
    Mdl m;
    m.info("Cut", 1, {0});
    // The chunk's data starts at byte 109 and its stated length reaches far past the end. Added in
    // 32 bits, 109 + 0xFFFFFFF0 would wrap to 93, back inside the info chunk, and the walk could
    // circle.
    m.f.add("II").add_u32le(0xFFFFFFF0u).add_u8(1).add_u8(1).add_u8(1);
    auto e = examine_bytes(m.data());
    ASSERT_EQ(e->kind, Kind::digitrakker);
    // The count byte is present and is still used, although the chunk's stated end is not.
    EXPECT_EQ(e->info.names.name_count(), 1);
    expect_sane_record(*e, Kind::digitrakker);
}

TEST(Digitrakker, CorpusFilesHaveAtMost32Channels) {
    SONDRIX_REQUIRE_CORPUS(corpus);
    auto files = corpus_files_of_kind(corpus, Kind::digitrakker);
    // Without this, an empty list of files would let the loop below pass with nothing examined.
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        auto e = examine_bytes(read_file(path));
        EXPECT_LE(e->info.current_descriptor.channel_count, 32);
    }
}

TEST(Digitrakker, CorpusSpotChecks) {
    SONDRIX_REQUIRE_CORPUS(corpus);
    const std::string dir = corpus + "/libxmp-test-data/";

    // Version 0, no instrument chunk: "IN" at 5 with the name at 11, song
    // length 21 at 11 + 52, channel bytes 38 48 40 40 40 10 04 04 80 at
    // 11 + 59; 17 sample records of 57 bytes from 5891; "ME" at 481 + 6.
    auto breaking = examine_bytes(read_file(dir + "m_breaking.mdl"));
    const FormatDescriptor& d = breaking->info.current_descriptor;
    EXPECT_EQ(std::string(breaking->info.song_name), "Breaking the walls" + std::string(14, ' '));
    EXPECT_EQ(d.song_length, 21);
    EXPECT_EQ(d.channel_count, 8);
    EXPECT_EQ(breaking->info.names.name_count(), 17);
    // 17 names in two columns take 9 rows.
    EXPECT_EQ(breaking->info.name_row_count, 9);
    // Compares the 5 characters of number prefix and the 7 of the name's start, leaving the rest
    // of the field aside.
    EXPECT_EQ(left_cell(*breaking, 0).substr(0, 12), "  1  yeah!!!");
    EXPECT_EQ(left_cell(*breaking, 2).substr(0, 17), "  3  double place");
    ASSERT_GE(breaking->message.size(), 3u);
    EXPECT_EQ(breaking->message[0], "Hi there!");
    EXPECT_EQ(breaking->message[2], "this is the distribution .mdl");

    // Version 1.1: channel bytes 40 40 c0 ...; two instruments of one
    // sample each, sample records numbered 1 and 2.
    auto period = examine_bytes(read_file(dir + "PERIOD.MDL"));
    // The third channel byte, c0, has the 0x80 bit set along with another, so the bit alone has to
    // end the count.
    EXPECT_EQ(period->info.current_descriptor.channel_count, 2);
    EXPECT_EQ(period->info.current_descriptor.song_length, 1);
    EXPECT_EQ(period->info.names.sample_count(), 2);
    EXPECT_EQ(period->info.name_row_count, 2);
    EXPECT_EQ(period->locator.offset, 0u);

    // "IS" at 316 before "II" at 503; the record numbered 1 is the fifth,
    // at 323 + 4 * 59, its name "----------The Spring.mdl--------".
    auto spring = examine_bytes(read_file(dir + "f_load_mdl_ii_after_is.mdl"));
    // The name fills its 32-byte field completely, so nothing may be cut from its end.
    EXPECT_EQ(right_cell(*spring, 0), "  1  ----------The Spring.mdl--------");
}

TEST(Digitrakker, EveryTruncatedCopyGivesASaneRecord) {
    Mdl m;
    m.info("Trunc", 4, {0, 0});
    m.instruments({{1, "A", {1, 2}}, {2, "B", {2}}});
    m.samples({{1, "a"}, {2, "b"}});
    // The message comes last, so the prefixes cut through the info, instrument, sample and message
    // chunks in turn, including copies where instruments refer to sample records that are gone.
    m.message("text");
    examine_prefixes(m.data());
}

} // namespace
} // namespace sondrix::test
