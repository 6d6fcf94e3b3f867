// The AdLib and chip trackers against AdPlug's reading of the same files:
// playing time within max(1 s, 1 %) and the instrument names.
#include <adplug/adplug.h>
#include <adplug/silentopl.h>

#include <map>

#include "formats/playing_time.h"
#include "tests/handler_fixtures.h"
#include "tests/process.h"
#include "tests/song_fixtures.h"

namespace sondrix::test {
namespace {

// The formats of the corpus manifest read here, with their kind. AdPlug
// 2.3.3 reads past the end of the name buffers of AMUSIC and Surprise!
// Adlib Tracker (AddressSanitizer shows it), so their names are left to
// their crafted tests. The song name and the author (which the report
// shows as the song message) are compared where AdPlug reads them safely
// and names them: it names no song of an old EdLib song given the new
// header, and gives every Twin TrackPlayer song the one composer's name.
// AdPlug plays a KSM song only beside its instrument bank.
struct AdlibFormat {
    Kind kind;
    bool names_from_adplug;
    bool texts_from_adplug = false;
    bool needs_bank = false;
};
const std::map<std::string, AdlibFormat> adlib_formats = {
    {"rad", {Kind::reality_adlib_tracker, true}},
    {"amd", {Kind::amusic, false}},
    {"dfm", {Kind::digital_fm, true}},
    {"sa2", {Kind::surprise_adlib_tracker, false}},
    {"sat", {Kind::surprise_adlib_tracker, false}}, // the first versions of the same tracker
    {"d00", {Kind::edlib_d00, true, true}},
    {"xad", {Kind::xad, true, true}},
    // Their names and texts are packed.
    {"a2m", {Kind::adlib_tracker_2, false}},
    {"a2t", {Kind::adlib_tracker_2_tiny, false}},
    {"dtm-adlib", {Kind::defy_adlib_tracker, true, true}},
    {"cff", {Kind::cud_fm, true, true}},
    {"mtr", {Kind::master_tracker, true, true}},
    {"bam", {Kind::bobs_adlib_music, true}},
    {"hsc", {Kind::hsc_tracker, true}},
    {"hsp", {Kind::hsc_packed, true}},
    {"dmo", {Kind::twin_trackplayer, true}},
    {"ims-adlib", {Kind::implay_song, true, true}},
    {"ksm-adlib", {Kind::ken_silverman_music, true, false, true}},
};

// A KSM song's bank: 256 instruments of a 20-byte name and 13 bytes, here
// unnamed and silent.
constexpr size_t ksm_bank_size = 256 * 33;

// A name as both readings can agree on it: AdPlug shows stored zero bytes
// and 0xFF (a blank in CP437) as they are or as blanks, and keeps trailing
// blanks; the listing decodes 0xFF as a no-break space.
std::string comparable(std::string name) {
    // AdPlug marks the IMPlay timbres it finds in no bank beside the song.
    if (name.starts_with("[N/A] ")) name.erase(0, 6);
    for (size_t at; (at = name.find("\xC2\xA0")) != std::string::npos;) name.replace(at, 2, " ");
    for (char& c : name)
        if (c == '\0' || c == '\xFF') c = ' ';
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

struct Tally {
    int files = 0, identified = 0, names_equal = 0, texts_equal = 0, timed = 0, time_within = 0;
};

TEST(AdlibCorpus, AgreesWithAdPlug) {
    SONDRIX_REQUIRE_CORPUS(dir);
    std::vector<Corpus2File> files = corpus2_files(dir);
    if (files.empty()) GTEST_SKIP() << "no ../shared/corpus2 beside the project: skipped";
    std::map<std::string, Tally> tallies;
    for (const Corpus2File& file : files) {
        const std::string& format = file.format;
        auto known = adlib_formats.find(format);
        if (known == adlib_formats.end()) continue;
        TempDir beside;
        std::string path = file.path;
        if (known->second.needs_bank) {
            beside.file("insts.dat", std::vector<uint8_t>(ksm_bank_size, 0));
            path = beside.file(file.path.substr(file.path.rfind('/') + 1), read_file(file.path));
        }
        CSilentopl opl;
        std::unique_ptr<CPlayer> player(CAdPlug::factory(path, &opl));
        if (!player) continue;
        SCOPED_TRACE(file.path);
        Tally& t = tallies[format];
        ++t.files;
        std::vector<uint8_t> bytes = read_file(file.path);
        auto e = examine_bytes(bytes);
        if (e->kind != known->second.kind) continue;
        ++t.identified;
        bool names = true;
        // AdPlug leaves the names of the file it read before in place for
        // RAD 1.0 songs, which name no instruments.
        bool unnamed = format == "rad" && bytes.size() > 16 && bytes[16] == 0x10;
        size_t named = player->getinstruments();
        const auto& ours = e->info.names.samples;
        for (size_t i = 0; known->second.names_from_adplug && i < std::max(named, ours.size());
             ++i) {
            std::string theirs = unnamed || i >= named ? "" : player->getinstrument(unsigned(i));
            std::string mine = i < ours.size() ? ours[i].text : "";
            names = names && comparable(theirs) == comparable(mine);
        }
        t.names_equal += names;
        bool texts = true;
        if (known->second.texts_from_adplug) {
            std::string title = player->gettitle();
            std::string author = player->getauthor();
            std::string message = e->message.empty() ? "" : e->message[0];
            texts = (title.empty() || comparable(title) == comparable(e->info.song_name)) &&
                    (author.empty() || comparable(author) == comparable(message));
        }
        t.texts_equal += texts;
        if (format_of(known->second.kind).decode_song == no_song_decoder) continue;
        ++t.timed;
        double expected = static_cast<double>(player->songlength()) / 1000.0;
        PlayingTime time = time_of(bytes);
        t.time_within +=
            time.available() && std::abs(time.seconds - expected) <= std::max(1.0, expected / 100);
    }
    for (const auto& [format, t] : tallies) {
        std::printf("%-8s files %3d identified %3d names %3d song name and author %3d time %3d of "
                    "%3d\n",
                    format.c_str(), t.files, t.identified, t.names_equal, t.texts_equal,
                    t.time_within, t.timed);
        EXPECT_EQ(t.identified, t.files) << format;
        EXPECT_GE(t.names_equal * 100, t.files * 95) << format;
        EXPECT_GE(t.texts_equal * 100, t.files * 95) << format;
        EXPECT_GE(t.time_within * 100, t.timed * 90) << format;
    }
    EXPECT_FALSE(tallies.empty());
}

} // namespace
} // namespace sondrix::test
