// The Amiga group's formats against the module libraries' reading of the
// files of ../shared/corpus2: libopenmpt's (ORACLE.jsonl) where it reads
// the format, libxmp's (XMP.txt) where only that one does. Per format:
// files, identified, song name and names equal, channels, playing time
// within max(1 s, 1 %).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/song_fixtures.h"
#include "text/charset.h"

namespace sondrix::test {
namespace {

std::optional<std::string> corpus2_dir() {
    std::string dir = std::string(SONDRIX_SOURCE_DIR) + "/../shared/corpus2";
    std::ifstream manifest(dir + "/MANIFEST.tsv");
    if (!manifest) return std::nullopt;
    return dir;
}

// What a module library read in a file.
struct Reference {
    std::string title;
    int channels = 0;
    std::vector<std::string> names; // the instruments where it has any, else the samples
    std::optional<double> seconds;
};

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

std::map<std::string, Reference> oracle_readings(const std::string& dir) {
    std::map<std::string, Reference> out;
    std::ifstream in(dir + "/ORACLE.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::json j = nlohmann::json::parse(line);
        if (!j.value("ok", false)) continue;
        Reference r;
        r.title = trimmed(j.value("title", ""));
        r.channels = j.value("num_channels", 0);
        const char* list = j.value("num_instruments", 0) > 0 ? "instrument_names" : "sample_names";
        for (const auto& n : j[list]) r.names.push_back(trimmed(n.get<std::string>()));
        if (j.contains("duration_s") && j["duration_s"].is_number())
            r.seconds = j["duration_s"].get<double>();
        out[j["path"].get<std::string>()] = r;
    }
    return out;
}

// libxmp's report: "Module name  : ", "Channels     : 4 [...]",
// "Duration     : 0min05s" and the numbered instrument lines.
std::map<std::string, Reference> xmp_readings(const std::string& dir) {
    std::map<std::string, Reference> out;
    std::ifstream in(dir + "/XMP.txt");
    std::string line, path;
    Reference r;
    bool read = false, names = false;
    auto flush = [&] {
        if (!path.empty() && read) out[path] = r;
    };
    while (std::getline(in, line)) {
        if (line.rfind("=== ", 0) == 0) {
            flush();
            path = line.substr(4);
            r = Reference{};
            read = names = false;
        } else if (line == "read: yes") {
            read = true;
        } else if (line.rfind("Module name  : ", 0) == 0) {
            r.title = trimmed(line.substr(15));
        } else if (line.rfind("Channels     : ", 0) == 0) {
            r.channels = std::atoi(line.c_str() + 15);
        } else if (line.rfind("Duration     : ", 0) == 0) {
            int minutes = 0, seconds = 0;
            if (std::sscanf(line.c_str() + 15, "%dmin%ds", &minutes, &seconds) == 2)
                r.seconds = minutes * 60.0 + seconds;
        } else if (line.rfind("   Instrument name", 0) == 0) {
            names = true;
        } else if (names && line.rfind("   ", 0) == 0) {
            continue; // an instrument's further samples
        } else if (names && line.size() > 3 && std::isxdigit(static_cast<unsigned char>(line[0]))) {
            size_t number = std::stoul(line.substr(0, 2), nullptr, 16);
            if (number == 0) continue;
            if (r.names.size() < number) r.names.resize(number);
            r.names[number - 1] = trimmed(line.substr(3, 32));
        } else {
            names = false;
        }
    }
    flush();
    return out;
}

enum class Library : uint8_t { libopenmpt, libxmp };

struct Group {
    const char* name;
    std::vector<std::string> format_ids; // MANIFEST.tsv's format_id
    std::vector<Kind> kinds;             // the kinds that read them
    Library reference;
    bool timed = true; // the playing times keep to the bound
};

std::vector<std::pair<std::string, std::string>> manifest_rows(const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> rows; // path, format_id
    std::ifstream in(dir + "/MANIFEST.tsv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        std::string cell;
        while (std::getline(s, cell, '\t')) cells.push_back(cell);
        if (cells.size() > 5) rows.emplace_back(cells[0], cells[5]);
    }
    return rows;
}

std::string decoded(std::string_view text, TextCharset charset) {
    std::string out;
    append_decoded(out, text, charset);
    return trimmed(out);
}

std::vector<std::string> our_names(const Examined& e) {
    std::vector<std::string> out;
    const NameListing& n = e.info.names;
    const TextCharset charset = e.info.current_descriptor.charset;
    if (n.form == ListForm::two_lists || !n.instruments.empty())
        for (const ListedInstrument& i : n.instruments)
            out.push_back(decoded(i.name.text, charset));
    else
        for (const ListedName& s : n.samples) out.push_back(decoded(s.text, charset));
    return out;
}

// Control bytes count as blanks (the libraries show them so); DEL and the
// C1 controls, which libopenmpt shows as a shade and a replacement
// character, as '?'. Where a library reads a name on past its first zero
// byte, at which the trackers end it, the part before counts.
std::string blanked(const std::string& s) {
    static const std::vector<std::string> unknown = {"\x7F", "\xE2\x96\x92", "\xEF\xBF\xBD"};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
            out += '?';
            i += 2;
            continue;
        }
        auto found = std::find_if(unknown.begin(), unknown.end(), [&](const std::string& u) {
            return s.compare(i, u.size(), u) == 0;
        });
        if (found != unknown.end()) {
            out += '?';
            i += found->size();
            continue;
        }
        out += c < 0x20 ? ' ' : s[i];
        ++i;
    }
    return trimmed(out);
}

bool name_equal(const std::string& ours, const std::string& theirs) {
    std::string a = blanked(ours), b = blanked(theirs);
    return a == b || (b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == ' ');
}

bool names_equal(std::vector<std::string> ours, std::vector<std::string> theirs) {
    size_t n = std::max(ours.size(), theirs.size());
    ours.resize(n);
    theirs.resize(n);
    for (size_t i = 0; i < n; ++i)
        if (!name_equal(ours[i], theirs[i])) {
            std::printf("    name %zu: \"%s\", reference \"%s\"\n", i + 1, blanked(ours[i]).c_str(),
                        blanked(theirs[i]).c_str());
            return false;
        }
    return true;
}

struct Tally {
    int files = 0, identified = 0, names = 0, channels = 0, timed = 0, time_ok = 0;
};

TEST(AmigaCorpus, AgreesWithTheModuleLibraries) {
    std::optional<std::string> dir = corpus2_dir();
    if (!dir) GTEST_SKIP() << "../shared/corpus2 is not here";
    const std::map<std::string, Reference> oracle = oracle_readings(*dir);
    const std::map<std::string, Reference> xmp = xmp_readings(*dir);
    const std::vector<Group> groups = {
        {"Protracker-family tags",
         {"mod"},
         {Kind::protracker, Kind::fasttracker_taketracker, Kind::startrekker, Kind::octalyser,
          Kind::digital_tracker_mod},
         Library::libopenmpt},
        {"DigiBooster Pro", {"dbm"}, {Kind::digibooster_pro}, Library::libopenmpt},
        {"DIGI Booster", {"digi"}, {Kind::digi_booster}, Library::libopenmpt},
        {"SoundFX", {"sfx", "sfx2"}, {Kind::soundfx}, Library::libopenmpt},
        {"MED2", {"med2"}, {Kind::old_med}, Library::libxmp},
        // Not held to the bound: libxmp 4.5.0 keeps the tempo of an F
        // command in 8 bits after making it BPM (FC0, 192, becomes 215
        // rather than 727), and plays the tempos 1 to 10 as speeds that
        // later tempos keep; its later versions, and MMD's rule here, take
        // them as rates at speed 6.
        {"MED3-MED4", {"med3", "med4"}, {Kind::old_med}, Library::libxmp, false},
        {"ProTracker 3.6", {"pt36"}, {Kind::protracker_36}, Library::libopenmpt},
        {"SoundTracker 2.6/Ice", {"st26", "ice"}, {Kind::soundtracker_26}, Library::libopenmpt},
    };
    const auto rows = manifest_rows(*dir);
    std::printf("%-26s %5s %10s %6s %8s %9s\n", "format", "files", "identified", "names",
                "channels", "time");
    for (const Group& g : groups) {
        Tally t;
        const auto& readings = g.reference == Library::libopenmpt ? oracle : xmp;
        for (const auto& [path, format_id] : rows) {
            if (std::find(g.format_ids.begin(), g.format_ids.end(), format_id) ==
                g.format_ids.end())
                continue;
            auto reading = readings.find(path);
            if (reading == readings.end()) continue;
            const Reference& ref = reading->second;
            ++t.files;
            const std::vector<uint8_t> bytes = read_file(*dir + "/" + path);
            auto e = examine_bytes(bytes);
            if (!e->kind || std::find(g.kinds.begin(), g.kinds.end(), *e->kind) == g.kinds.end()) {
                std::printf("  not identified: %s\n", path.c_str());
                continue;
            }
            ++t.identified;
            const TextCharset charset = e->info.current_descriptor.charset;
            bool same_names = name_equal(decoded(e->info.song_name, charset), ref.title) &&
                              names_equal(our_names(*e), ref.names);
            if (same_names)
                ++t.names;
            else
                std::printf("  names differ: %s\n", path.c_str());
            if (e->info.current_descriptor.channel_count == ref.channels)
                ++t.channels;
            else
                std::printf("  channels differ: %s: %d, reference %d\n", path.c_str(),
                            e->info.current_descriptor.channel_count, ref.channels);
            // Cut files are timed as far as they go; a player fills the
            // rest with silence, or plays nothing.
            PlayingTime time = time_of(bytes);
            if (ref.seconds && !time.incomplete) {
                ++t.timed;
                double allowed = std::max(1.0, *ref.seconds / 100);
                if (time.available() && std::fabs(time.seconds - *ref.seconds) <= allowed)
                    ++t.time_ok;
                else
                    std::printf("  time differs: %s: %.2f s, reference %.2f s\n", path.c_str(),
                                time.seconds, *ref.seconds);
            }
        }
        std::printf("%-26s %5d %10d %6d %8d %5d/%-3d\n", g.name, t.files, t.identified, t.names,
                    t.channels, t.time_ok, t.timed);
        if (t.files == 0) continue;
        EXPECT_GE(t.identified * 100, t.files * 95) << g.name;
        EXPECT_GE(t.names * 100, t.identified * 95) << g.name;
        EXPECT_GE(t.channels * 100, t.identified * 90) << g.name;
        if (g.timed) {
            EXPECT_GE(t.time_ok * 100, t.timed * 90) << g.name;
        }
    }
}

} // namespace
} // namespace sondrix::test
