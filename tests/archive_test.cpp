// The archive layer on archives built in the test: members in order with
// their bytes, single streams, and the hostile archives.
#include "driver/archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/archive_fixtures.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// Drives the archive layer directly, on bytes held in memory. Most tests pack some members, let
// walk step through the result and compare the recorded steps: path, size, bytes and error. The
// tests about memory hold the Archive and its UnpackPool themselves, because they look at
// pool.held between the steps. Expected sizes and limits come from the layer's own constants where
// it has them, so the budget tests follow a change of unpack_floor or unpack_ratio.
std::vector<uint8_t> example(const std::string& name) {
    return read_file(std::string(SONDRIX_SOURCE_DIR) + "/examples/" + name);
}

// One name has a folder and one file is no module: the layer must hand over both as they are.
std::vector<PackedMember> three_examples() {
    return {{"harbour.xm", example("harbour.xm")},
            {"songs/lounge.s3m", example("lounge.s3m")},
            {"playlist.txt", example("playlist.txt")}};
}

// One step of a walk. The error comes from member_error for a member or an unreadable one and from
// error_text for a failure; it stays empty at the end.
struct Seen {
    ArchiveStep step;
    std::string path;
    std::vector<uint8_t> bytes; // the member read whole, for a member
    // What the member's source claims, kept apart from bytes, which can be shorter when reading
    // stops early or is turned off.
    uint64_t size = 0;
    std::string error;
};

std::vector<uint8_t> read_whole(ByteSource& source) {
    // At most 64 MiB are asked for, whatever size the member claims, so a huge claim cannot
    // exhaust the test's memory.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(source.size(), 64 << 20)));
    // Shrinks to what was really delivered, so a short read shows as fewer bytes and not as
    // trailing zeros.
    bytes.resize(source.read_at(0, bytes.data(), bytes.size()));
    return bytes;
}

// Every step of the walk, the last one (end or failed) included.
std::vector<Seen> walk(const std::vector<uint8_t>& bytes, const std::string& name = "test.arc",
                       bool read_members = true) {
    MemorySource source(bytes);
    // The source and the pool are declared before the archive, so they are destroyed after it.
    UnpackPool pool;
    std::vector<Seen> seen;
    auto archive = Archive::open(source, name, pool);
    // No archive at all gives an empty list, which the tests tell apart from an archive that opens
    // and then fails (one step).
    if (!archive) return seen;
    for (;;) {
        // The order inside the braces counts: a braced list is evaluated from left to right, so
        // next() runs before member_path() is asked. Arguments of a plain function call would have
        // no such promise.
        Seen s{archive->next(), archive->member_path(), {}, 0, {}};
        if (s.step == ArchiveStep::member) {
            auto member = archive->member_source();
            s.size = member->size();
            if (read_members) s.bytes = read_whole(*member);
            // Asked after the reading, so that an error met while unpacking is recorded too.
            s.error = archive->member_error();
        } else if (s.step == ArchiveStep::unreadable) {
            s.error = archive->member_error();
        } else if (s.step == ArchiveStep::failed) {
            s.error = archive->error_text();
        }
        seen.push_back(s);
        if (s.step == ArchiveStep::end || s.step == ArchiveStep::failed) break;
    }
    // The archive is still in scope here: reaching the end or a failure must itself empty the
    // pool, without waiting for the destructor.
    EXPECT_EQ(pool.held, 0u) << "the pool is given back with the archive";
    return seen;
}

TEST(Archive, MembersInOrderWithTheirBytes) {
    struct {
        const char* label;
        PackRequest request;
    } cases[] = {
        {"zip", {PackFormat::zip, {}}},
        {"7z", {PackFormat::seven_zip, {}}},
        {"tar", {PackFormat::tar, {}}},
        {"cpio", {PackFormat::cpio, {}}},
        {"iso9660", {PackFormat::iso9660, {}}},
        {"tar.gz", {PackFormat::tar, {PackFilter::gzip}}},
        {"tar.bz2", {PackFormat::tar, {PackFilter::bzip2}}},
        {"tar.xz", {PackFormat::tar, {PackFilter::xz}}},
        {"tar.zst", {PackFormat::tar, {PackFilter::zstd}}},
    };
    std::vector<PackedMember> members = three_examples();
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Seen> seen = walk(pack(c.request, members));
        // One step more than there are members: the end is recorded too.
        ASSERT_EQ(seen.size(), members.size() + 1);
        for (size_t i = 0; i < members.size(); ++i) {
            EXPECT_EQ(seen[i].step, ArchiveStep::member);
            // ISO 9660 keeps names in its own way; the bytes are what count.
            if (c.request.format != PackFormat::iso9660) {
                EXPECT_EQ(seen[i].path, members[i].path);
            }
            EXPECT_EQ(seen[i].size, members[i].bytes.size());
            EXPECT_TRUE(seen[i].bytes == members[i].bytes);
            EXPECT_EQ(seen[i].error, "");
        }
        EXPECT_EQ(seen.back().step, ArchiveStep::end);
    }
}

TEST(Archive, LhaMembersAndACorruptHeader) {
    std::vector<PackedMember> members = {{"AMIGA.OKT", example("amiga.okt")},
                                         {"MODS\\RAINY.MTM", example("rainy.mtm")}};
    std::vector<uint8_t> lha = pack_lha(members);
    std::vector<Seen> seen = walk(lha, "mods.lzh");
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(seen[i].bytes == members[i].bytes) << i;
    EXPECT_EQ(seen[2].step, ArchiveStep::end);

    // The second header's size byte and checksum broken, and the first
    // member's sizes made huge: the walk ends with a failure, never hangs.
    struct {
        const char* label;
        size_t at;
        uint8_t value;
    } breaks[] = {{"header size", 0, 0xFF},
                  {"checksum", 1, 0x00},
                  {"packed size", 10, 0xFF},
                  {"level", 20, 0x07}};
    for (auto& b : breaks) {
        SCOPED_TRACE(b.label);
        std::vector<uint8_t> broken = lha;
        broken[b.at] = b.value;
        std::vector<Seen> steps = walk(broken, "mods.lzh");
        // An empty list is fine as well: the archive may be refused when it is opened. That walk
        // returns at all shows that it does not hang.
        if (!steps.empty()) {
            EXPECT_NE(steps.back().step, ArchiveStep::member);
        }
    }
}

TEST(Archive, SingleStreamIsOneMemberNamedWithoutItsSuffix) {
    std::vector<uint8_t> song = example("harbour.xm");
    struct {
        std::vector<PackFilter> filters;
        const char* stream;
        const char* member;
    } cases[] = {
        {{PackFilter::gzip}, "harbour.xm.gz", "harbour.xm"},
        {{PackFilter::bzip2}, "harbour.xm.bz2", "harbour.xm"},
        {{PackFilter::xz}, "harbour.xm.xz", "harbour.xm"},
        {{PackFilter::zstd}, "harbour.xm.zst", "harbour.xm"},
        {{PackFilter::gzip, PackFilter::xz}, "harbour.xm.gz.xz", "harbour.xm"},
        {{PackFilter::gzip}, "harbour", "harbour"},
        {{PackFilter::gzip}, ".gz", ".gz"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.stream);
        std::vector<Seen> seen =
            walk(pack({PackFormat::raw, c.filters}, {{"data", song}}), c.stream);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].path, c.member);
        EXPECT_EQ(seen[0].size, song.size()) << "measured by unpacking";
        EXPECT_TRUE(seen[0].bytes == song);
        EXPECT_EQ(seen[1].step, ArchiveStep::end);
    }
}

TEST(Archive, FilesThatAreNoArchives) {
    Bytes random(5000);
    // A fixed formula and no random generator, so each run tests the same bytes: i = 1 gives 7919
    // >> 3 = 989, stored as 221.
    for (size_t i = 0; i < random.size(); ++i) random.u8(i, static_cast<uint8_t>(i * 7919 >> 3));
    std::vector<std::vector<uint8_t>> files = {
        {},          example("playlist.txt"),     example("protracker.mod"), example("stream.mp3"),
        random.data, std::vector<uint8_t>(100, 0)};
    for (size_t i = 0; i < files.size(); ++i) {
        std::vector<Seen> seen = walk(files[i]);
        // Nothing, or (a block of zeros is an empty TAR) no member at all.
        for (const Seen& s : seen) EXPECT_NE(s.step, ArchiveStep::member) << i;
    }
}

TEST(Archive, EncryptedMembersAreUnreadable) {
    std::vector<PackedMember> members = three_examples();
    std::vector<Seen> seen = walk(pack({PackFormat::zip, {}, "secret"}, members));
    ASSERT_EQ(seen.size(), members.size() + 1);
    for (size_t i = 0; i < members.size(); ++i) {
        // An unreadable member does not end the walk: all three are reported with their names,
        // which ZIP encryption leaves readable, and then comes the end.
        EXPECT_EQ(seen[i].step, ArchiveStep::unreadable);
        EXPECT_EQ(seen[i].path, members[i].path);
        EXPECT_EQ(seen[i].error, "encrypted");
    }
}

TEST(Archive, NamesAreShownSafely) {
    std::vector<PackedMember> members = {{"../../etc/evil.mod", {1, 2, 3}},
                                         {"esc\x1b[2Jname\x07.mod", {4}},
                                         {std::string(600, 'n'), {5}}};
    std::vector<Seen> seen = walk(pack({PackFormat::zip, {}}, members));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].path, "../../etc/evil.mod"); // shown as it is: nothing is written
    // Each control byte becomes one question mark; the printable rest of the escape sequence
    // stays.
    EXPECT_EQ(seen[1].path, "esc?[2Jname?.mod");
    // The 600 characters are cut to the limit with nothing added to mark the cut.
    EXPECT_EQ(seen[2].path, std::string(max_shown_name, 'n'));
}

TEST(Archive, MemberReadStopsAtTheCapAndOnlyAsFarAsAsked) {
    // About 3.7 GiB of zeros in a ZIP of 4 MB.
    constexpr uint64_t bomb = 3800ull << 20;
    std::vector<uint8_t> zip = zip_of_filler("zeros.bin", bomb);
    MemorySource source(zip);
    UnpackPool pool;
    auto archive = Archive::open(source, "bomb.zip", pool);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->next(), ArchiveStep::member);
    auto member = archive->member_source();
    EXPECT_EQ(member->size(), bomb) << "the size from the header";
    // The first byte starts as 1, so the check for 0 below shows that the read really wrote into
    // the buffer.
    uint8_t head[16] = {1};
    EXPECT_EQ(member->read_at(0, head, sizeof head), sizeof head);
    EXPECT_EQ(head[0], 0);
    EXPECT_LE(pool.held, 1u << 20) << "unpacked only as far as read";
    EXPECT_FALSE(archive->member_cut());
    uint8_t tail[128];
    // To reach the last 128 bytes everything before them would have to be unpacked. The read gives
    // nothing, and from then on the member counts as cut.
    EXPECT_EQ(member->read_at(bomb - sizeof tail, tail, sizeof tail), 0u);
    EXPECT_TRUE(archive->member_cut());
    EXPECT_EQ(pool.held, member_memory_cap);
    // A cut member does not spoil the walk: the archive still goes on to its proper end.
    EXPECT_EQ(archive->next(), ArchiveStep::end);
    EXPECT_EQ(member->read_at(0, head, 1), 0u) << "a member reads nothing once passed";
    // The member's source still exists here, yet it no longer holds any of the pool.
    EXPECT_EQ(pool.held, 0u);
}

TEST(Archive, StreamOfUnknownSizeIsMeasuredWithinTheBudget) {
    struct {
        uint64_t unpacked;
        bool counted_whole;
    } cases[] = {
        {8 << 20, true},     // held whole
        {32 << 20, true},    // beyond the cap: counted
        {1ull << 30, false}, // a bomb: counted up to the budget
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.unpacked);
        std::vector<uint8_t> gz = gzip_of_filler(c.unpacked, 'A');
        std::vector<Seen> seen = walk(gz, "filler.gz", false);
        ASSERT_EQ(seen.size(), 2u);
        // The budget grows with the packed size but never falls below the floor, so small files
        // may still unpack a fair amount.
        uint64_t budget = std::max(unpack_floor, unpack_ratio * gz.size());
        EXPECT_EQ(seen[0].size, c.counted_whole ? c.unpacked : budget);
    }
}

TEST(Archive, SolidStreamStopsWhenPassingOverTooMuch) {
    // A member far larger than the budget, behind it one more: passing
    // over the first would unpack it all.
    std::vector<PackedMember> members = {{"big.bin", std::vector<uint8_t>(unpack_floor + 1, 0)},
                                         {"next.mod", example("protracker.mod")}};
    std::vector<uint8_t> tgz = pack({PackFormat::tar, {PackFilter::zstd}}, members);
    // If the packed size times the ratio passed the floor, the budget would be larger and the
    // extra byte in big.bin would no longer exceed it.
    ASSERT_LT(tgz.size() * unpack_ratio, unpack_floor) << "the floor is the budget";
    // The members are not read, so what uses up the budget is the step from big.bin to the next
    // header.
    std::vector<Seen> seen = walk(tgz, "big.tar.zst", false);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "big.bin");
    EXPECT_EQ(seen[1].step, ArchiveStep::failed);
    EXPECT_EQ(seen[1].error, "too much to unpack, the rest is skipped");
}

TEST(Archive, LinksThatCarryBytesAreMembersAndWhatIsPassedOverCounts) {
    std::vector<uint8_t> song = example("protracker.mod");
    std::vector<uint8_t> bomb(unpack_floor + 1, 0);
    std::vector<PackedMember> after = {{"next.mod", song}};
    // newc keeps a file's bytes on its last link; the first is empty.
    std::vector<uint8_t> cpio = pack(
        {PackFormat::cpio, {}},
        {{"first.mod", {}, "", 2, 7}, {"second.mod", song, "first.mod", 2, 7}, {"next.mod", song}});
    // Packed as one zstd stream, so passing over a body means unpacking it, and that is what the
    // budget counts.
    auto compressed = [](const std::vector<uint8_t>& tar) {
        return pack({PackFormat::raw, {PackFilter::zstd}}, {{"data", tar}});
    };
    struct {
        const char* label;
        std::vector<uint8_t> archive;
        std::vector<std::string> members;
        ArchiveStep last;
    } cases[] = {
        {"newc links", cpio, {"second.mod", "next.mod"}, ArchiveStep::end},
        {"pax link with a body",
         compressed(tar_with_hard_link("link.mod", "gone.mod", song, after)),
         {"link.mod", "next.mod"},
         ArchiveStep::end},
        {"pax link with a bomb for a body",
         compressed(tar_with_hard_link("link.bin", "gone.bin", bomb, after)),
         {"link.bin"},
         ArchiveStep::failed},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Empty bytes mean that the writer refused; without this check the walk's empty list would
        // look like a fault of the reader.
        ASSERT_FALSE(c.archive.empty());
        std::vector<Seen> seen = walk(c.archive, "links", false);
        ASSERT_EQ(seen.size(), c.members.size() + 1);
        for (size_t i = 0; i < c.members.size(); ++i) {
            EXPECT_EQ(seen[i].path, c.members[i]);
            // The header's size is reported even for the bomb, since the failure comes just with
            // the next step.
            EXPECT_EQ(seen[i].size, c.members[i] == "link.bin" ? bomb.size() : song.size());
        }
        EXPECT_EQ(seen.back().step, c.last);
    }
}

TEST(Archive, DecoderMemoryIsCountedAndAStreamNeedingMoreIsNotDecoded) {
    std::vector<uint8_t> song = example("protracker.mod");
    std::vector<uint8_t> xz = pack({PackFormat::raw, {PackFilter::xz}}, {{"data", song}});
    // The default dictionary (8 MiB) is held beside the members.
    {
        MemorySource source(xz);
        UnpackPool pool;
        auto archive = Archive::open(source, "song.mod.xz", pool);
        ASSERT_TRUE(archive);
        ASSERT_EQ(archive->next(), ArchiveStep::member);
        // The module has not been read yet, so what exceeds 8 MiB here is the decoder's own
        // memory.
        EXPECT_GT(pool.held, uint64_t{8} << 20);
        EXPECT_EQ(archive->member_source()->size(), song.size());
    }
    // The same streams asking for dictionaries of 1.5 GiB and 512 MiB.
    Bytes huge_xz(xz);
    constexpr size_t block = 12; // after the stream header
    // The fixed offsets below hold just for a block header with one filter and no size fields, so
    // the test stops if the writer makes another kind.
    ASSERT_EQ(huge_xz.data[block + 1], 0) << "one filter, no sizes";
    ASSERT_EQ(huge_xz.data[block + 2], 0x21) << "LZMA2";
    // The header's first byte counts units of four bytes less one: a 2 means (2 + 1) * 4 = 12
    // bytes.
    const size_t header_size = (huge_xz.data[block] + 1u) * 4;
    // An odd code n stands for 3 << (n / 2 + 11): 37 gives 3 << 29, which is 1536 MiB.
    huge_xz.u8(block + 4, 37); // 3 << 29 bytes
    // The last four bytes of the block header are a CRC32 of those before it. Without a new one
    // the header would count as corrupt, and the dictionary size would not be what is tested.
    huge_xz.u32le(block + header_size - 4,
                  static_cast<uint32_t>(
                      crc32(0, huge_xz.data.data() + block, static_cast<uInt>(header_size - 4))));
    Bytes huge_lzma(pack({PackFormat::raw, {PackFilter::lzma}}, {{"data", song}}));
    // An .lzma header has the dictionary size as a plain 32-bit number after its first byte and no
    // checksum, so one write is enough.
    huge_lzma.u32le(1, 3u << 29);
    Bytes huge_lzip(pack({PackFormat::raw, {PackFilter::lzip}}, {{"data", song}}));
    huge_lzip.u8(5, 29); // 1 << 29 bytes
    struct {
        const char* label;
        std::vector<uint8_t> stream;
        const char* error;
    } cases[] = {
        {"xz", huge_xz.data, "needs 1537 MiB to unpack, at most 16 MiB at once"},
        // Its block in a second stream after a plain one: found by the index.
        {"xz, second stream", Bytes(xz).add(huge_xz.data).data,
         "needs 1537 MiB to unpack, at most 16 MiB at once"},
        {"lzma", huge_lzma.data, "needs 1537 MiB to unpack, at most 16 MiB at once"},
        {"lzip", huge_lzip.data, "needs 513 MiB to unpack, at most 16 MiB at once"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Seen> seen = walk(c.stream, "song.mod.x", false);
        // The stream opens, but its first step is already the failure: no member is offered that
        // could not be read.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].step, ArchiveStep::failed);
        EXPECT_EQ(seen[0].error, c.error);
    }
}

TEST(Archive, HundredThousandMembers) {
    // More members than the 65535 that the plain ZIP end record can count.
    std::vector<PackedMember> members(100000);
    for (size_t i = 0; i < members.size(); ++i) members[i] = {"m" + std::to_string(i), {}};
    std::vector<Seen> seen = walk(pack({PackFormat::zip, {}}, members), "many.zip", false);
    ASSERT_EQ(seen.size(), members.size() + 1);
    // The last name at the last index shows that none was lost or doubled on the way.
    EXPECT_EQ(seen[99999].path, "m99999");
    EXPECT_EQ(seen.back().step, ArchiveStep::end);
}

TEST(Archive, EveryCutOfAnArchiveEndsCleanly) {
    std::vector<PackedMember> members = three_examples();
    PackRequest requests[] = {{PackFormat::zip, {}},
                              {PackFormat::seven_zip, {}},
                              {PackFormat::tar, {PackFilter::gzip}},
                              {PackFormat::raw, {PackFilter::xz}}};
    for (auto& request : requests) {
        std::vector<uint8_t> whole =
            pack(request, request.format == PackFormat::raw ? std::vector<PackedMember>{members[0]}
                                                            : members);
        // The steps grow with the length: up to 16 each length is tried, then 18, and from 1600
        // the next is 1701. This keeps the cuts dense in the headers and the number of walks
        // small.
        for (size_t length = 0; length < whole.size(); length += 1 + length / 16) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
            std::vector<Seen> seen = walk(cut);
            // How a cut archive ends is left open; what must hold is that no member delivers more
            // than its size. The walk itself also checks that the pool is empty again.
            for (const Seen& s : seen) EXPECT_LE(s.bytes.size(), s.size);
        }
    }
}

} // namespace
} // namespace sondrix::test
