/*
 * Builds both module forms, AMFF and AM, and the compressed MUSE wrapper, then examines them
 * through j2b_format. The chunk bodies come from song_chunk, orders and pattern; chunk adds id and
 * length, riff joins the chunks under a form name, and muse deflates the result behind a 24-byte
 * header. The tests check names, orders and timing first, then refusal, a bound on inflating, and
 * damaged or cut input.
 */
#include <zlib.h>

#include "driver/decoded.h"
#include "tests/format_fixtures.h"

namespace sondrix {
// Declared here so that the tests can hand this one format to examine_as.
extern const Format j2b_format;
}

namespace sondrix::test {
namespace {

// One RIFF chunk; AM pads each to an even length.
Bytes chunk(std::string_view id, const Bytes& body, bool even = false) {
    // The length field leaves out the padding byte: a 65-byte body is stored as 65 but takes 66
    // bytes, and a reader must step over the extra one.
    Bytes c;
    c.add(id).add_u32le(static_cast<uint32_t>(body.size())).add(body);
    if (even && body.size() % 2 != 0) c.add_u8(0);
    return c;
}

// Speed 6 at offset 66 and tempo 125 at 67 are the starting values that the pattern's speed effect
// then changes.
Bytes song_chunk(const std::string& name, uint8_t channels) {
    Bytes m(73 + channels);
    m.text(0, name).u8(65, channels).u8(66, 6).u8(67, 125);
    return m;
}

// The first byte is the count less one, so one order is stored as 0. The list must not be empty,
// or the count would wrap to 255.
Bytes orders(const std::vector<uint8_t>& list) {
    Bytes o;
    o.add_u8(static_cast<uint8_t>(list.size() - 1));
    for (uint8_t n : list) o.add_u8(n);
    return o;
}

// 64 rows; row 0 sets the speed to 3 on channel 1 (effect 15), with a note
// and a volume on the way.
Bytes pattern(uint8_t number) {
    // The row count is stored less one too, 63 for 64. In the event the parameter 3 comes before
    // the effect number 15. Each zero byte ends a row, and the first of the 64 ends row 0 behind
    // its event.
    Bytes rows;
    rows.add_u8(63);
    rows.add_u8(0x80 | 0x40 | 0x20 | 1).add_u8(3).add_u8(15).add_u8(1).add_u8(48).add_u8(64);
    for (int r = 0; r < 64; ++r) rows.add_u8(0);
    Bytes p;
    p.add_u8(number).add_u32le(static_cast<uint32_t>(rows.size())).add(rows);
    return p;
}

// The length covers the form name and the chunks, hence the 4, but not the id and the length field
// itself.
Bytes riff(std::string_view form, const Bytes& chunks) {
    Bytes r;
    r.add("RIFF").add_u32le(static_cast<uint32_t>(chunks.size() + 4)).add(form).add(chunks);
    return r;
}

// AMFF: instrument 2 (index 1) with two samples, the first 16-bit.
Bytes amff_module() {
    // Index 1 without an index 0 leaves a gap, which the list must show as an unnamed first
    // instrument.
    Bytes ins(225);
    ins.u8(1, 1).text(2, "lead").u8(30, 2);
    for (auto [name, flags, length] : {std::tuple{"first", 0x04, 10}, {"second", 0, 3}}) {
        Bytes s(64);
        s.text(0, "SAMP").text(8, name).u16le(38, static_cast<uint16_t>(flags)).u32le(40, length);
        // Lengths count sample values, not bytes: flag 4 marks 16-bit data, so 10 values take 20
        // bytes and the next sample header starts behind them.
        ins.add(s).add_zeros(static_cast<size_t>(length * ((flags & 4) ? 2 : 1)));
    }
    Bytes chunks;
    chunks.add(chunk("MAIN", song_chunk("Amff song", 4)))
        .add(chunk("ORDR", orders({0, 0xFE, 0, 0xFF, 0})))
        .add(chunk("PATT", pattern(0)))
        .add(chunk("INST", ins));
    return riff("AMFF", chunks);
}

// AM: instruments 1 and 3 (indexes 0 and 2), one sample each.
Bytes am_module() {
    // Here each instrument is a RIFF chunk of form "AI  ", holding its INST chunk and a nested
    // RIFF chunk of form "AS  " for the sample.
    Bytes chunks;
    chunks.add(chunk("INIT", song_chunk("Am song", 5), true))
        .add(chunk("ORDR", orders({0}), true))
        .add(chunk("PATT", pattern(0), true));
    for (auto [index, name, sample] :
         {std::tuple{0, "bass", "bass sample"}, {2, "pad", "pad one"}}) {
        Bytes header(326);
        header.u8(5, static_cast<uint8_t>(index)).text(6, name).u16le(324, 1);
        // The five bytes of data make the body odd, 65 bytes, so the padding is exercised inside
        // the nested chunks.
        Bytes sample_header(60 + 5);
        sample_header.text(4, sample);
        Bytes body;
        body.add("AI  ").add(chunk("INST", header, true));
        body.add(chunk("RIFF", Bytes().add("AS  ").add(chunk("SAMP", sample_header, true)), true));
        chunks.add(chunk("RIFF", body, true));
    }
    return riff("AM  ", chunks);
}

// The J2B wrapper around a deflated module.
Bytes muse(const Bytes& module, uint32_t claimed_size = 0) {
    // compressBound gives the worst case for the buffer; compress2 then puts the true size into
    // packed_size, and the resize drops the rest.
    uLongf packed_size = compressBound(static_cast<uLong>(module.size()));
    std::vector<uint8_t> packed(packed_size);
    EXPECT_EQ(compress2(packed.data(), &packed_size, module.data.data(),
                        static_cast<uLong>(module.size()), 9),
              Z_OK);
    packed.resize(packed_size);
    Bytes m;
    m.add("MUSE").add_u32be(0xDEADBEAF).add_u32le(static_cast<uint32_t>(24 + packed.size()));
    m.add_u32le(0).add_u32le(static_cast<uint32_t>(packed.size()));
    // A claimed_size of 0 means the true size, so a test cannot claim 0 itself.
    m.add_u32le(claimed_size != 0 ? claimed_size : static_cast<uint32_t>(module.size()));
    return m.add(packed);
}

// Unnamed entries stay in the result, so gaps in the numbering can be compared.
std::vector<std::string> instrument_names(const ModuleInfo& info) {
    std::vector<std::string> names;
    for (const ListedInstrument& i : info.names.instruments) names.push_back(i.name.text);
    return names;
}

// Flattens the groups in instrument order; which sample belongs to which instrument is lost here.
std::vector<std::string> sample_names(const ModuleInfo& info) {
    std::vector<std::string> names;
    for (const ListedInstrument& i : info.names.instruments)
        for (const ListedName& s : i.samples) names.push_back(s.text);
    return names;
}

TEST(J2b, BothVersionsGiveSongChannelsOrdersAndGroupedNames) {
    struct Case {
        const char* label;
        Bytes file;
        const char* song;
        int channels;
        int orders;
        std::vector<std::string> instruments;
        std::vector<std::string> samples;
    };
    const Case cases[] = {
        {"amff", amff_module(), "Amff song", 4, 5, {"", "lead"}, {"first", "second"}},
        {"am", am_module(), "Am song", 5, 1, {"bass", "", "pad"}, {"bass sample", "pad one"}},
        {"am in j2b",
         muse(am_module()),
         "Am song",
         5,
         1,
         {"bass", "", "pad"},
         {"bass sample", "pad one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto e = examine_as(j2b_format, c.file.data);
        EXPECT_TRUE(e->detected);
        EXPECT_STREQ(e->info.song_name, c.song);
        EXPECT_EQ(e->info.current_descriptor.channel_count, c.channels);
        // The stored list length, markers included: AMFF gives 5 for {0, 0xFE, 0, 0xFF, 0},
        // although only two patterns play.
        EXPECT_EQ(e->info.current_descriptor.song_length, c.orders);
        EXPECT_EQ(instrument_names(e->info), c.instruments);
        EXPECT_EQ(sample_names(e->info), c.samples);
        // The size is the file's, not the inflated module's.
        EXPECT_EQ(e->info.file_size, c.file.size());
    }
}

// The song starts at speed 6, so a missed speed effect would double the result to 7.68 s a
// pattern.
TEST(J2b, TimingFollowsOrdersAndSpeedEffect) {
    // 64 rows at speed 3, 125 BPM: 3.84 s a pattern. AMFF plays 0, skips
    // the marker, plays 0 again and ends at 0xFF.
    auto amff = examine_as(j2b_format, amff_module().data);
    ASSERT_TRUE(amff->time && amff->time->available());
    EXPECT_NEAR(amff->time->seconds, 2 * 3.84, 0.01);
    auto am = examine_as(j2b_format, muse(am_module()).data);
    ASSERT_TRUE(am->time && am->time->available());
    EXPECT_NEAR(am->time->seconds, 3.84, 0.01);
}

// Each file breaks one thing: the form name at offset 8, one byte of the mark (0xBEEF for 0xBEAF),
// or the RIFF length at offset 4, set to 20.
TEST(J2b, DetectionWantsTheMarksAndTheForm) {
    Bytes other_riff = amff_module();
    other_riff.text(8, "WAVE");
    Bytes other_mark = muse(am_module());
    other_mark.u32be(4, 0xDEADBEEF);
    Bytes too_short = amff_module();
    too_short.u32le(4, 20);
    for (const Bytes* b : {&other_riff, &other_mark, &too_short})
        EXPECT_FALSE(examine_as(j2b_format, b->data)->detected);
}

TEST(J2b, InflatingIsBoundedWhateverTheHeaderClaims) {
    // A bomb: 32 MiB of zeros deflate to about 32 KiB; the header claims
    // 4 GiB. At most 64 times the packed size comes out.
    Bytes zeros(32 << 20);
    Bytes bomb = muse(zeros, 0xFFFFFFFF);
    MemorySource source(bomb.data);
    Reader file(source);
    // Decoding starts at 24, behind the wrapper's header.
    std::unique_ptr<ByteSource> out =
        decode_coded_part(file, CodedPart{Coding::deflate, 24, bomb.size() - 24, 0xFFFFFFFF});
    EXPECT_LE(out->size(), 64 * (bomb.size() - 24));
    // Rules out meeting the bound by giving nothing at all.
    EXPECT_GT(out->size(), 0u);
    examine_as(j2b_format, bomb.data);
}

TEST(J2b, HostileLengthsAndEveryPrefixExamineWithinBounds) {
    Bytes huge_chunk = amff_module();
    // The RIFF header takes 12 bytes and the chunk id 4, so this is offset 16.
    huge_chunk.u32le(12 + 4, 0xFFFFFFFF); // the song chunk's length
    Bytes huge_muse = muse(am_module());
    huge_muse.u32le(16, 0xFFFFFFFF).u32le(20, 0xFFFFFFFF);
    Bytes garbage = muse(am_module());
    // Overwrites 40 bytes of the deflated data from offset 30 and leaves the header whole, so the
    // file is still detected.
    garbage.fill(30, 40, 0xA5);
    for (const Bytes* b : {&huge_chunk, &huge_muse, &garbage}) {
        auto e = examine_as(j2b_format, b->data);
        EXPECT_TRUE(e->detected);
    }
    for (const Bytes& file : {amff_module(), am_module(), muse(am_module())})
        examine_prefixes(file.data, "j2b");
}

} // namespace
} // namespace sondrix::test
