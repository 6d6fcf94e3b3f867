// The decoded and packed formats over the second corpus, against
// libopenmpt's reading (ORACLE.jsonl): of the files it reads, how many are
// identified, with the song name and the names equal, the channels equal
// and the playing time within max(1 s, 1 %). Fuzzed files must only
// examine without fault.
#include <cmath>
#include <cstdio>

#include <cstring>
#include <sstream>

#include "driver/unpack.h"
#include "formats/unreal_package.h"
#include "tests/format_fixtures.h"
#include "tests/song_fixtures.h"
#include "text/charset.h"

namespace sondrix {
extern const Format j2b_format;
extern const Format mo3_format;
} // namespace sondrix

namespace sondrix::test {
namespace {

// What Sondrix read of one file, decoded to UTF-8 as the oracle is.
struct Reading {
    bool identified = false;
    std::string title;
    int channels = 0;
    std::vector<std::string> instruments;
    std::vector<std::string> samples;
    std::optional<double> seconds;
};

// Control bytes stay as they are, as the reference keeps them; names are
// cut to the 31 characters the reference keeps of a name.
std::string utf8(const std::string& text, TextCharset charset, size_t most = 31) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < most; ++i) {
        if (static_cast<uint8_t>(text[i]) < 0x20)
            out += text[i];
        else
            append_decoded(out, text.substr(i, 1), charset);
    }
    return trimmed(out);
}

Reading reading_of(bool identified, const ModuleInfo& info, std::optional<PlayingTime> time) {
    Reading r;
    const TextCharset cs = info.current_descriptor.charset;
    r.identified = identified;
    r.title = utf8(info.song_name, cs, sizeof info.song_name);
    r.channels = info.current_descriptor.channel_count;
    for (const ListedInstrument& i : info.names.instruments) {
        r.instruments.push_back(utf8(i.name.text, cs));
        for (const ListedName& s : i.samples) r.samples.push_back(utf8(s.text, cs));
    }
    for (const ListedName& s : info.names.samples) r.samples.push_back(utf8(s.text, cs));
    if (time && time->available()) r.seconds = time->seconds;
    return r;
}

Reading reading_of(const FormatExamined& e) {
    return reading_of(e.detected, e.info, e.time);
}

// A packed module, as the catalogue forms examine it.
Reading unpacked_reading(const std::vector<uint8_t>& bytes) {
    auto e = examine_bytes(bytes, "packed", true);
    return reading_of(e->kind && e->unpacked_from != PackedKind::none, e->info,
                      time_of(bytes, true));
}

std::string oracle_text(const nlohmann::json& o, const char* key) {
    return o.contains(key) && o[key].is_string() ? trimmed(o[key].get<std::string>()) : "";
}

std::vector<std::string> oracle_names(const nlohmann::json& o, const char* key) {
    std::vector<std::string> names;
    if (o.contains(key))
        for (const auto& n : o[key])
            names.push_back(n.is_string() ? trimmed(n.get<std::string>()) : "");
    return names;
}

struct Tally {
    int files = 0;
    int identified = 0;
    int names = 0;
    int channels = 0;
    int timed = 0;
};

// Compares the files of one format id; prints its row.
Tally cross_check(const Corpus2& c, const char* format_id,
                  const std::function<Reading(const std::vector<uint8_t>&)>& read) {
    Tally t;
    for (const std::string& path : c.files_of(format_id)) {
        std::vector<uint8_t> bytes = read_file(c.dir + "/" + path);
        Reading r = read(bytes); // every file, read or not, examines without fault
        const nlohmann::json& o = c.oracle.at(path);
        if (!o["ok"].is_boolean() || !o["ok"].get<bool>()) continue;
        ++t.files;
        if (!r.identified) {
            std::printf("  %s: not identified\n", path.c_str());
            continue;
        }
        ++t.identified;
        bool names = r.title == oracle_text(o, "title") &&
                     r.samples == oracle_names(o, "sample_names") &&
                     r.instruments == oracle_names(o, "instrument_names");
        t.names += names;
        t.channels += r.channels == o.value("num_channels", -1);
        double reference = o.value("duration_s", 0.0);
        bool timed =
            r.seconds && std::fabs(*r.seconds - reference) <= std::max(1.0, reference / 100);
        t.timed += timed;
        if (!names && std::getenv("SONDRIX_SHOW_NAMES") != nullptr) {
            for (const std::string& n : r.instruments) std::printf("    i [%s]\n", n.c_str());
            for (const std::string& n : r.samples) std::printf("    s [%s]\n", n.c_str());
            std::printf("    %s\n", o.dump().substr(0, 1500).c_str());
        }
        if (!names || !timed || r.channels != o.value("num_channels", -1))
            std::printf("  %s:%s%s%s\n", path.c_str(), names ? "" : " names differ",
                        r.channels != o.value("num_channels", -1) ? " channels differ" : "",
                        timed ? "" : " time differs");
        if (!timed)
            std::printf("    %.2f s, reference %.2f s\n", r.seconds.value_or(-1), reference);
    }
    std::printf("%-8s files %3d  identified %3d  names %3d  channels %3d  time %3d\n", format_id,
                t.files, t.identified, t.names, t.channels, t.timed);
    return t;
}

void expect_thresholds(const Tally& t) {
    EXPECT_GE(t.identified * 100, t.files * 95);
    EXPECT_GE(t.names * 100, t.files * 95);
    EXPECT_GE(t.channels * 100, t.files * 90);
    EXPECT_GE(t.timed * 100, t.files * 90);
}

TEST(PackedCorpus, J2bAgreesWithTheReference) {
    SONDRIX_REQUIRE_CORPUS2(c);
    expect_thresholds(cross_check(c, "j2b", [](const std::vector<uint8_t>& bytes) {
        return reading_of(*examine_as(j2b_format, bytes));
    }));
}

TEST(PackedCorpus, Mo3AgreesWithTheReference) {
    SONDRIX_REQUIRE_CORPUS2(c);
    Tally t = cross_check(c, "mo3", [](const std::vector<uint8_t>& bytes) {
        return reading_of(*examine_as(mo3_format, bytes));
    });
    expect_thresholds(t);
}

TEST(PackedCorpus, PackedModulesAgreeWithTheReference) {
    SONDRIX_REQUIRE_CORPUS2(c);
    Tally all;
    for (const char* id : {"pp20", "mmcmp"}) {
        Tally t = cross_check(c, id, unpacked_reading);
        all.files += t.files;
        all.identified += t.identified;
        all.names += t.names;
        all.channels += t.channels;
        all.timed += t.timed;
    }
    expect_thresholds(all);
}

// The corpus's XPK files hold ProWizard formats that no reference reads
// whole; an XPK header keeps the first 16 unpacked bytes, and its length.
TEST(PackedCorpus, XpkSqshUnpacksToWhatItsHeaderSays) {
    SONDRIX_REQUIRE_CORPUS2(c);
    int whole = 0;
    int files = 0;
    for (const auto& [path, id] : c.format_of) {
        std::vector<uint8_t> bytes = read_file(c.dir + "/" + path);
        if (bytes.size() < 36 || std::memcmp(bytes.data(), "XPKF", 4) != 0 ||
            std::memcmp(bytes.data() + 8, "SQSH", 4) != 0)
            continue;
        ++files;
        MemorySource source(bytes);
        Reader file(source);
        Unpacked out = unpack_xpk_sqsh(file, 16 << 20);
        const uint32_t length = get_u32be(bytes.data() + 12);
        if (out && out->size() == length && out->size() >= 16 &&
            std::equal(out->begin(), out->begin() + 16, bytes.begin() + 16))
            ++whole;
        else
            std::printf("  %s: not unpacked whole\n", path.c_str());
    }
    std::printf("xpk      files %d  unpacked %d\n", files, whole);
    EXPECT_EQ(whole, files);
}

// libopenmpt does not read StoneCracker 4.04; libxmp (XMP.txt) does: its
// channels, module length and duration.
TEST(PackedCorpus, StoneCrackerAgreesWithLibxmp) {
    SONDRIX_REQUIRE_CORPUS2(c);
    std::istringstream xmp(read_text(c.dir + "/XMP.txt"));
    std::map<std::string, std::map<std::string, std::string>> said; // file -> field -> value
    std::string file;
    for (std::string line; std::getline(xmp, line);) {
        if (line.rfind("=== ", 0) == 0) file = line.substr(4);
        size_t colon = line.find(": ");
        if (!file.empty() && colon != std::string::npos && line[0] != ' ')
            said[file][trimmed(line.substr(0, colon))] = line.substr(colon + 2);
    }
    int files = 0;
    int agreed = 0;
    for (const std::string& path : c.files_of("s404")) {
        const auto& x = said[path];
        if (!x.count("Duration") || !x.count("Channels") || !x.count("Module length")) continue;
        ++files;
        std::vector<uint8_t> bytes = read_file(c.dir + "/" + path);
        auto e = examine_bytes(bytes, "packed", true);
        PlayingTime t = time_of(bytes, true);
        unsigned minutes = 0;
        unsigned seconds = 0;
        std::sscanf(x.at("Duration").c_str(), "%umin%us", &minutes, &seconds);
        const double reference = minutes * 60.0 + seconds;
        const bool same =
            e->kind && e->unpacked_from == PackedKind::stonecracker &&
            std::to_string(e->info.current_descriptor.channel_count) ==
                x.at("Channels").substr(0, x.at("Channels").find(' ')) &&
            x.at("Module length")
                    .rfind(std::to_string(e->info.current_descriptor.song_length) + " ", 0) == 0 &&
            std::fabs(t.seconds - reference) <= std::max(1.0, reference / 100);
        agreed += same;
        if (!same) std::printf("  %s: %.2f s, libxmp %.0f s\n", path.c_str(), t.seconds, reference);
    }
    std::printf("s404     files %d  agreed %d\n", files, agreed);
    EXPECT_GE(agreed * 100, files * 90);
}

// No reference reads the corpus's packages: the five of the Unreal
// Tournament server are stubs whose music objects hold no module, and the
// two fuzzed ones must only be read within bounds.
TEST(PackedCorpus, UnrealPackagesOfTheServerAreStubs) {
    SONDRIX_REQUIRE_CORPUS2(c);
    int stubs = 0;
    for (const std::string& path : c.files_of("umx")) {
        std::vector<uint8_t> bytes = read_file(c.dir + "/" + path);
        MemorySource source(bytes);
        Reader file(source);
        std::optional<std::vector<PackageMusic>> music = read_package_music(file);
        if (path.rfind("ut-server/", 0) != 0) continue;
        ASSERT_TRUE(music) << path;
        EXPECT_EQ(music->size(), 1u) << path;
        stubs += std::all_of(music->begin(), music->end(),
                             [](const PackageMusic& m) { return !m.offset; });
    }
    std::printf("umx      stubs %d\n", stubs);
    EXPECT_EQ(stubs, 5);
}

} // namespace
} // namespace sondrix::test
