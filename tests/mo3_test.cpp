#include "driver/decoded.h"
#include "tests/format_fixtures.h"

namespace sondrix {
extern const Format mo3_format;
}

namespace sondrix::test {
namespace {

// MO3's LZ scheme written as the unpacker reads it: a control byte is
// taken when its first bit is needed, before the data bytes that follow.
struct Mo3Writer {
    std::vector<uint8_t> out;
    size_t control = 0;
    int used = 8;
    void bit(int b) {
        if (used == 8) {
            control = out.size();
            out.push_back(0);
            used = 0;
        }
        if (b != 0) out[control] |= static_cast<uint8_t>(0x80 >> used);
        ++used;
    }
    // The music as literals, but each byte equal to the two before it
    // comes as a copy of two bytes from two back.
    static std::vector<uint8_t> pack(const std::vector<uint8_t>& music) {
        Mo3Writer w;
        w.out.push_back(music[0]);
        for (size_t i = 1; i < music.size();) {
            if (i >= 2 && i + 1 < music.size() && music[i] == music[i - 2] &&
                music[i + 1] == music[i - 1]) {
                // 1: a copy; number 3 ("1" then pair 1,0); distance byte 1
                // (two back); then bits 0,1: length 1, plus 1.
                w.bit(1);
                w.bit(1);
                w.bit(0);
                w.out.push_back(1);
                w.bit(0);
                w.bit(1);
                i += 2;
                continue;
            }
            w.bit(0);
            w.out.push_back(music[i]);
            ++i;
        }
        return w.out;
    }
};

struct Mo3Sample {
    std::string name;
    uint16_t flags = 0;
};

// A module of four channels and one pattern of 64 rows played twice, whose
// one track sets the speed to 3 on its first row (Fxx in MOD, Axx in IT).
Bytes mo3(uint8_t version, uint32_t flags, const std::vector<std::string>& instruments,
          const std::vector<Mo3Sample>& samples) {
    const bool names_twice = version >= 5;
    const bool it = (flags & 0x0100) != 0;
    Bytes m;
    m.add("Packed song").add_u8(0).add("A message").add_u8(0);
    Bytes header(422);
    header.u8(0, 4).u16le(1, 2).u16le(5, 1).u16le(7, 1).u16le(
        9, static_cast<uint16_t>(instruments.size()));
    header.u16le(11, static_cast<uint16_t>(samples.size())).u8(13, 6).u8(14, 125).u32le(15, flags);
    m.add(header).add_u8(0).add_u8(0);
    for (int c = 0; c < 4; ++c) m.add_u16le(0);
    m.add_u16le(64);
    Bytes track;
    track.add_u8(0x11).add_u8(it ? 0x21 : 0x12).add_u8(3).add_u8(0);
    m.add_u32le(static_cast<uint32_t>(track.size())).add(track);
    for (const std::string& name : instruments) {
        m.add(name).add_u8(0);
        if (names_twice) m.add(name + ".iti").add_u8(0);
        m.add_zeros(826);
    }
    for (const Mo3Sample& s : samples) {
        m.add(s.name).add_u8(0);
        if (names_twice) m.add(s.name + ".wav").add_u8(0);
        Bytes record(41);
        record.u16le(20, s.flags);
        m.add(record);
        if (names_twice && (s.flags & 0xF000) == 0x7000) m.add_u16le(0);
    }
    std::vector<uint8_t> packed = Mo3Writer::pack(m.data);
    Bytes f;
    f.add("MO3").add_u8(version).add_u32le(static_cast<uint32_t>(m.size()));
    if (version >= 5) f.add_u32le(static_cast<uint32_t>(packed.size()));
    return f.add(packed).add_zeros(16); // the samples would follow
}

std::vector<std::string> listed(const std::vector<ListedName>& names) {
    std::vector<std::string> out;
    for (const ListedName& n : names) out.push_back(n.text);
    return out;
}

TEST(Mo3, HeaderNamesAndTimeComeFromTheUnpackedMusic) {
    struct Case {
        const char* label;
        Bytes file;
        const char* type;
        std::vector<std::string> instruments;
        std::vector<std::string> samples;
    };
    const Case cases[] = {
        {"mod, version 4",
         mo3(4, 0x0080, {}, {{"kick"}, {"snare"}}),
         "MO3 (Protracker)",
         {},
         {"kick", "snare"}},
        {"it instruments, version 5",
         mo3(5, 0x0100 | 0x0200, {"lead", "pad"}, {{"saw", 0x7000}, {"sine"}}),
         "MO3 (Impulse Tracker)",
         {"lead", "pad"},
         {"saw", "sine"}},
        {"it samples only",
         mo3(5, 0x0100, {"unused"}, {{"saw"}}),
         "MO3 (Impulse Tracker)",
         {},
         {"saw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto e = examine_as(mo3_format, c.file.data);
        EXPECT_TRUE(e->detected);
        EXPECT_STREQ(e->info.current_descriptor.type_name, c.type);
        EXPECT_STREQ(e->info.song_name, "Packed song");
        EXPECT_EQ(e->info.current_descriptor.channel_count, 4);
        EXPECT_EQ(e->info.current_descriptor.song_length, 2);
        EXPECT_EQ(e->info.file_size, c.file.size());
        EXPECT_EQ(e->locator.length, 9u);
        if (c.instruments.empty()) {
            EXPECT_EQ(listed(e->info.names.samples), c.samples);
        } else {
            std::vector<std::string> ins;
            for (const ListedInstrument& i : e->info.names.instruments) ins.push_back(i.name.text);
            EXPECT_EQ(ins, c.instruments);
            EXPECT_EQ(listed(e->info.names.samples), c.samples);
        }
        ASSERT_TRUE(e->time && e->time->available());
        EXPECT_NEAR(e->time->seconds, 2 * 64 * 3 * 0.02, 0.01);
    }
}

TEST(Mo3, DetectionAndBoundsHoldForHostileFiles) {
    Bytes good = mo3(5, 0x0080, {}, {{"kick"}});
    Bytes newer = good;
    newer.u8(3, 6);
    Bytes tiny = good;
    tiny.u32le(4, 100); // smaller than the header
    for (const Bytes* b : {&newer, &tiny}) EXPECT_FALSE(examine_as(mo3_format, b->data)->detected);

    // A copy reaching back before the start, a claimed 4 GiB, a packed size
    // past the file: each stops the unpacking where it is.
    Bytes back = good;
    back.u8(12 + 2, 0xFF).u8(12 + 3, 0xFF);
    Bytes huge = good;
    huge.u32le(4, 0x1FFFFFFF).u32le(8, 0xFFFFFFFF);
    for (const Bytes* b : {&back, &huge}) {
        MemorySource source(b->data);
        Reader file(source);
        std::unique_ptr<ByteSource> out = decode_coded_part(
            file, CodedPart{Coding::mo3_lz, 12, b->size() - 12, 0x1FFFFFFF, true});
        EXPECT_LE(out->size(), 12 + 64 * (b->size() - 12));
        examine_as(mo3_format, b->data);
    }
    examine_prefixes(good.data, "mo3");
}

} // namespace
} // namespace sondrix::test
