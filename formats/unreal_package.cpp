/*
 * Finds the modules stored in an Unreal package and gives each one's name, place and size. The
 * head leads to three tables read in a fixed order: names first, then imports, which point into
 * the names, then exports, which point into both. An export whose class resolves to "music" is
 * followed to its object, where the module's length and data lie. The helpers share one Reader and
 * its position, so each record has to be consumed in full, unwanted fields included, for the next
 * to be read rightly. The package version decides which fields a record has.
 */
#include "formats/unreal_package.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sondrix {

namespace {

constexpr std::array<uint8_t, 4> package_mark = {0xC1, 0x83, 0x2A, 0x9E};
constexpr uint64_t header_size = 36;
constexpr uint64_t version_offset = 4;
constexpr uint64_t tables_offset = 12; // the counts and offsets of the three tables

// The package versions whose records differ.
constexpr uint16_t counted_names_from = 64;   // names carry their length first
constexpr uint16_t packages_as_int_from = 60; // 4 bytes in place of an index
constexpr uint16_t no_object_head_from = 40;  // objects before had 8 bytes more
constexpr uint16_t short_object_head_from = 60;
constexpr uint16_t ut_from = 62;
constexpr uint16_t aao_from = 100;
constexpr uint16_t ut2003_from = 120;

constexpr uint64_t flags_size = 4;
// Longer names are cut to this, but their bytes are still read so that the next name is found.
constexpr size_t longest_name = 1024;
constexpr uint32_t most_entries = 1 << 16; // per table: far beyond real packages

struct Table {
    uint32_t count = 0;
    uint32_t offset = 0;
};

// The engine's compact integers: the sign and 6 bits in the first byte, 7
// more bits in each byte that follows while the top bit says so.
bool read_index(Reader& file, int64_t& out) {
    uint8_t b = 0;
    if (!file.u8(b)) return false;
    const bool negative = (b & 0x80) != 0;
    uint64_t value = b & 0x3F;
    if ((b & 0x40) != 0) {
        unsigned shift = 6;
        do {
            if (!file.u8(b)) return false;
            value |= uint64_t{b & 0x7Fu} << shift;
            shift += 7;
        } while ((b & 0x80) != 0 && shift < 32);
    }
    // The last byte can reach beyond bit 31. Cut to 32 bits, the value can be negated in 64 bits
    // without overflow.
    value &= 0xFFFFFFFF;
    out = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return true;
}

bool skip_index(Reader& file) {
    int64_t ignored = 0;
    return read_index(file, ignored);
}

// A name, then its flags.
bool read_name(Reader& file, uint16_t version, std::string& name) {
    name.clear();
    // The stored length is passed over, since a zero byte ends the name in either form.
    if (version >= counted_names_from && !skip_index(file)) return false;
    for (uint8_t c = 0; file.u8(c);) {
        if (c == 0) return file.skip(flags_size);
        if (name.size() < longest_name) name += static_cast<char>(c);
    }
    // The file ended before the zero byte.
    return false;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Behind an object's head of properties and fields: the module's length
// and the module.
void find_module(Reader& file, uint16_t version, uint64_t object_end, PackageMusic& music) {
    // Both skips apply to versions below 40, 24 bytes in all.
    if (version < no_object_head_from) file.skip(8);
    if (version < short_object_head_from) file.skip(16);
    bool read = skip_index(file); // the properties, none
    // The newest layout is tested first, because version 120 would also satisfy the lower limits.
    if (version >= ut2003_from) {
        read = read && skip_index(file) && file.skip(8);
    } else if (version >= aao_from) {
        read = read && file.skip(4) && skip_index(file) && file.skip(4);
    } else if (version >= ut_from) {
        read = read && skip_index(file) && file.skip(4);
    } else {
        read = read && skip_index(file);
    }
    int64_t length = 0;
    // Returning here leaves the offset unset, which tells the caller that the object holds no
    // module.
    if (!read || !read_index(file, length) || length <= 0 || file.tell() >= object_end) return;
    music.offset = file.tell();
    // A length beyond the object's end is cut: 5000 with 3000 bytes left gives 3000.
    music.size = std::min<uint64_t>(static_cast<uint64_t>(length), object_end - file.tell());
}

} // namespace

std::optional<std::vector<PackageMusic>> read_package_music(Reader& file) {
    std::array<uint8_t, 4> mark{};
    uint16_t version = 0;
    Table names_at;
    Table exports_at;
    Table imports_at;
    if (file.read_at(0, mark.data(), mark.size()) != mark.size() || mark != package_mark ||
        !file.seek(version_offset) || !file.u16le(version) || !file.seek(tables_offset) ||
        !file.u32le(names_at.count) || !file.u32le(names_at.offset) ||
        !file.u32le(exports_at.count) || !file.u32le(exports_at.offset) ||
        !file.u32le(imports_at.count) || !file.u32le(imports_at.offset))
        return std::nullopt;
    for (const Table* t : {&names_at, &exports_at, &imports_at})
        if (t->count == 0 || t->offset < header_size || t->offset >= file.size())
            return std::nullopt;

    std::vector<std::string> names;
    file.seek(names_at.offset);
    // A name that cannot be read ends the table; those before it keep their indexes.
    for (uint32_t i = 0; i < std::min(names_at.count, most_entries); ++i) {
        std::string name;
        if (!read_name(file, version, name)) break;
        names.push_back(std::move(name));
    }
    // Without this name no class can match, so the other tables need not be read.
    if (std::none_of(names.begin(), names.end(),
                     [](const std::string& n) { return lower(n) == "music"; }))
        return std::nullopt;
    // An index outside the names read gives an empty string.
    const auto name_of = [&](int64_t n) -> std::string {
        return n >= 0 && static_cast<uint64_t>(n) < names.size() ? names[static_cast<size_t>(n)]
                                                                 : std::string();
    };

    // The classes, by import: an export's class -1 is the first import.
    std::vector<std::string> classes;
    file.seek(imports_at.offset);
    for (uint32_t i = 0; i < std::min(imports_at.count, most_entries); ++i) {
        int64_t object_name = 0;
        bool read = skip_index(file) && skip_index(file) &&
                    (version >= packages_as_int_from ? file.skip(4) : skip_index(file)) &&
                    read_index(file, object_name);
        if (!read) break;
        // An entry is added even when its name is unknown, since exports find classes by position.
        classes.push_back(lower(name_of(object_name)));
    }

    std::vector<PackageMusic> music;
    file.seek(exports_at.offset);
    for (uint32_t i = 0; i < std::min(exports_at.count, most_entries); ++i) {
        int64_t object_class = 0;
        int64_t object_name = 0;
        int64_t size = 0;
        int64_t offset = 0;
        bool read = read_index(file, object_class) && skip_index(file) &&
                    (version < packages_as_int_from || file.skip(4)) &&
                    read_index(file, object_name) && file.skip(flags_size) &&
                    read_index(file, size);
        if (!read) break;
        // The offset is stored only when the size is above 0.
        if (size > 0 && !read_index(file, offset)) break;
        // Class -1 becomes import 0 and -3 becomes 2. Classes of 0 and above are no imports and
        // are dropped before the cast to unsigned.
        const int64_t import = -object_class - 1;
        if (object_class >= 0 || static_cast<uint64_t>(import) >= classes.size() ||
            classes[static_cast<size_t>(import)] != "music")
            continue;
        PackageMusic m;
        m.name = name_of(object_name);
        if (size > 0 && offset > static_cast<int64_t>(header_size) &&
            static_cast<uint64_t>(offset) < file.size()) {
            // find_module moves the shared position, so the place of the next export is kept and
            // restored.
            const uint64_t next_entry = file.tell();
            const uint64_t end = std::min(file.size(), static_cast<uint64_t>(offset + size));
            file.seek(static_cast<uint64_t>(offset));
            find_module(file, version, end, m);
            file.seek(next_entry);
        }
        // An object without usable data is still listed, with its name and no offset.
        music.push_back(std::move(m));
    }
    if (music.empty()) return std::nullopt;
    return music;
}

} // namespace sondrix
