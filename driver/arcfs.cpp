/*
 * Checks an ArcFS header, steps through the flat directory while rebuilding folder paths, and
 * turns one chosen member into a ByteSource. A directory comes from open(), and next() is then
 * called until it answers end. Each member it fills in goes to read_arcfs_member() with the same
 * Reader, which the directory holds by pointer and which must outlive it. Trouble in a member's
 * data is put in ArcfsData rather than ending the walk, so a damaged member can still hand over
 * the bytes that were unpacked.
 */
#include "driver/arcfs.h"

#include <algorithm>
#include <cstring>

#include "driver/arc_unpack.h"
#include "driver/archive.h"
#include "formats/part_source.h"

namespace sondrix {

namespace {

constexpr char mark[] = "Archive"; // and its zero byte
constexpr size_t mark_size = sizeof mark;
constexpr size_t header_size = 96;
constexpr size_t entries_length_at = 8, data_offset_at = 12;
constexpr size_t read_version_at = 16, write_version_at = 20, format_version_at = 24;
// The highest versions that ArcFS wrote.
constexpr uint32_t last_version = 260, last_format = 0x0A;

constexpr size_t entry_size = 36;
constexpr size_t name_at = 1, name_size = 11;
constexpr size_t length_at = 12, bits_at = 25, crc_at = 26, packed_length_at = 28, info_at = 32;
constexpr uint8_t object_mask = 0x7F;
constexpr uint8_t end_of_folder = 0x00, deleted = 0x01;
// Set in the info word of a folder's entry; in a file's entry the other 31 bits say where its data
// starts.
constexpr uint32_t folder_bit = 0x80000000u;

// Folder names beyond this are not joined: the shown path is cut far
// sooner, and a directory of nested folders costs no more for it.
constexpr size_t longest_prefix = 2 * max_shown_name;
// Packed bytes read for one member: a member that packs larger unpacks
// beyond what is held at once anyway.
constexpr uint64_t most_packed = member_memory_cap;

constexpr const char data_cut_short[] = "data cut short";

// A RISC OS name ends at a control byte; its '/' is the '.' of other systems.
std::string riscos_name(const uint8_t* field) {
    std::string name;
    // A name that fills all 11 bytes has no control byte behind it, so the count must end the loop
    // too: "tune/mod" gives "tune.mod".
    for (size_t i = 0; i < name_size && field[i] >= 0x20; ++i)
        name += field[i] == '/' ? '.' : static_cast<char>(field[i]);
    return name;
}

} // namespace

std::optional<ArcfsDirectory> ArcfsDirectory::open(Reader& file) {
    uint8_t h[header_size];
    if (file.read_at(0, h, sizeof h) != sizeof h || std::memcmp(h, mark, mark_size) != 0)
        return std::nullopt;
    uint32_t entries_length = get_u32le(h + entries_length_at);
    uint32_t data_offset = get_u32le(h + data_offset_at);
    // The offset is compared with the header size before the subtraction, which would otherwise
    // wrap. With a data offset of 168 there are 72 bytes for the directory, enough for two
    // entries.
    if (entries_length % entry_size != 0 || data_offset < header_size ||
        data_offset - header_size < entries_length)
        return std::nullopt;
    if (get_u32le(h + read_version_at) > last_version ||
        get_u32le(h + write_version_at) > last_version ||
        get_u32le(h + format_version_at) > last_format)
        return std::nullopt;
    return ArcfsDirectory(file, static_cast<uint32_t>(entries_length / entry_size), data_offset);
}

ArcfsStep ArcfsDirectory::next(ArcfsMember& member) {
    while (read_ < entries_) {
        uint8_t e[entry_size];
        if (file_->read_at(header_size + uint64_t{read_} * entry_size, e, sizeof e) != sizeof e) {
            // Marks the directory as used up, so the call after cut_short answers end.
            read_ = entries_;
            return ArcfsStep::cut_short;
        }
        ++read_;
        uint8_t object = e[0] & object_mask;
        if (object == deleted) continue;
        if (object == end_of_folder) {
            // An end marker with no folder open is passed over.
            if (!prefix_ends_.empty()) {
                prefix_.resize(prefix_ends_.back());
                prefix_ends_.pop_back();
            }
            continue;
        }
        uint32_t info = get_u32le(e + info_at);
        std::string name = riscos_name(e + name_at);
        if (info & folder_bit) {
            // The length is pushed even when the name is not joined, so that each end marker pops
            // the folder it belongs to. For b inside a the stack holds 0 and 2, and b's end cuts
            // "a/b/" back to "a/".
            prefix_ends_.push_back(prefix_.size());
            if (prefix_.size() < longest_prefix) prefix_ += name + "/";
            continue;
        }
        member.path = prefix_ + name;
        member.method = object;
        member.length = get_u32le(e + length_at);
        member.packed_length = get_u32le(e + packed_length_at);
        member.max_bits = e[bits_at];
        member.crc = get_u16le(e + crc_at);
        member.data_offset = data_offset_ + (info & ~folder_bit);
        return ArcfsStep::member;
    }
    return ArcfsStep::end;
}

ArcfsData read_arcfs_member(Reader& file, const ArcfsMember& member, uint64_t limit) {
    ArcfsData data;
    if (arc_method_name(member.method).empty()) {
        // Called with no data, just for the text that names the unknown method.
        data.error = arc_unpack(member.method, 0, {}, 0).error;
        return data;
    }
    if (member.data_offset >= file.size() && member.length > 0) {
        data.error = "data past the end of the archive";
        return data;
    }
    // Bytes from the member's start to the end of the file, 0 when an empty member's offset lies
    // beyond it.
    uint64_t there = file.size() - std::min(member.data_offset, file.size());
    if (member.method == static_cast<uint8_t>(ArcMethod::stored)) {
        // The limit plays no part here: nothing is unpacked, and held stays 0.
        data.source = std::make_unique<PartSource>(file, member.data_offset, member.length);
        if (member.length > there) data.error = data_cut_short;
        return data;
    }
    std::vector<uint8_t> packed(
        static_cast<size_t>(std::min({uint64_t{member.packed_length}, there, most_packed})));
    packed.resize(file.read_at(member.data_offset, packed.data(), packed.size()));
    ArcUnpacked unpacked = arc_unpack(member.method, member.max_bits, packed,
                                      std::min<uint64_t>(member.length, limit));
    // Frees the packed bytes before the CRC is worked out; clear() would keep the allocation.
    std::vector<uint8_t>().swap(packed);
    const uint64_t got = unpacked.bytes.size();
    if (got < member.length) {
        // With a length of 5000 and a limit of 1000, 1000 bytes mean the limit cut it, while 700
        // mean the data failed. The CRC covers the whole member, so it is compared only at full
        // length.
        data.cut = got == limit;
        if (!data.cut) data.error = unpacked.error.empty() ? data_cut_short : unpacked.error;
    } else if (member.crc != 0 && arc_crc16(unpacked.bytes) != member.crc) {
        data.error = "CRC mismatch";
    }
    // A limit of 0 still yields an empty source, marked as cut.
    if (got == 0 && member.length > 0 && !data.cut) return data;
    data.held = got;
    data.source = std::make_unique<MemorySource>(std::move(unpacked.bytes));
    return data;
}

} // namespace sondrix
