// The Unreal engine's packages (UMX music packages among them): a name
// table, an import table naming the classes, and an export table whose
// objects of the class "music" each hold one module, IT, S3M, XM or MOD,
// as it was written. The package is a container; its modules are examined
// as members, as an archive's are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/reader.h"

namespace sondrix {

// One object of the class "music".
struct PackageMusic {
    std::string name; // the object's name, as stored (Windows-1252)
    // Where its module lies; none when the object holds no module data (the
    // stubs the dedicated servers ship).
    std::optional<uint64_t> offset;
    uint64_t size = 0;
};

// The music objects of a package, or none when the file is no package
// that names the class "music". Counts and lengths are bounded by the file.
std::optional<std::vector<PackageMusic>> read_package_music(Reader& file);

} // namespace sondrix
