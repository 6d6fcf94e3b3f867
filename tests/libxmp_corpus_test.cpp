// The trackers only libxmp reads, against libxmp's reading of the same
// files: song name, channels, song length, the instrument names and the
// playing time.
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "driver/arcfs.h"
#include "driver/archive.h"
#include "driver/unpack.h"
#include "formats/format.h"
#include "tests/handler_fixtures.h"
#include "tests/song_fixtures.h"
#include "tools/packer_images.h"

namespace sondrix::test {
namespace {

// The formats of the corpus manifest read here, with the kinds they may be.
const std::multimap<std::string, Kind> libxmp_formats = {
    {"coco", Kind::coconizer},
    {"liq", Kind::liquid_tracker},
    {"liq", Kind::liquid_tracker_no},
    {"fnk", Kind::funktracker},
    {"rtm", Kind::real_tracker},
    {"mgt", Kind::megatracker},
    {"emod", Kind::quadra_composer},
    {"arch", Kind::archimedes_tracker},
    {"abk", Kind::amos_music_bank},
    {"ims", Kind::images_music_system},
    {"fuchs", Kind::fuchs_tracker},
    {"sts", Kind::scream_tracker_1},
    {"mfp", Kind::magnetic_fields_packer},
    {"med2", Kind::old_med},
    {"med3", Kind::old_med},
    {"med4", Kind::old_med},
    // The ripped and packed Protracker forms.
    {"p4x", Kind::the_player_4},
    {"p50a", Kind::the_player_50},
    {"p60a", Kind::the_player_60},
    {"p61a", Kind::the_player_61},
    {"pha", Kind::pha_packer},
    {"di", Kind::digital_illusions},
    {"pm10c", Kind::promizer_10c},
    {"pm18a", Kind::promizer_18a},
    {"starpack", Kind::startrekker_packer},
    {"pp10", Kind::propacker_10},
    {"pp21", Kind::propacker_21},
    {"pp30", Kind::propacker_30},
    {"tp1", Kind::tracker_packer_1},
    {"tp2", Kind::tracker_packer_2},
    {"tp3", Kind::tracker_packer_3},
    {"hrt", Kind::hornet_packer},
    {"wn", Kind::wanton_packer},
    {"pru1", Kind::prorunner_1},
    {"pru2", Kind::prorunner_2},
    {"unic", Kind::unic_tracker},
    {"unic", Kind::unic_tracker_2},
    {"kris", Kind::chiptracker},
    {"eu", Kind::eureka_packer},
    {"ac1d", Kind::ac1d_packer},
    {"ksm", Kind::kefrens_sound_machine},
    {"fcm", Kind::fc_m_packer},
    {"ntp", Kind::novotrade_packer},
    {"fuzzac", Kind::fuzzac_packer},
    {"skyt", Kind::skyt_packer},
    {"stim", Kind::slamtilt},
    {"mp", Kind::module_protector},
    {"mp", Kind::module_protector_unmarked},
    {"crb", Kind::heatseeker},
    {"tdd", Kind::the_dark_demon},
    {"xann", Kind::xann_packer},
    {"zen", Kind::zen_packer},
    {"titanics", Kind::titanics_player},
    {"gmc", Kind::game_music_creator},
    {"np1", Kind::noisepacker_1},
    {"np2", Kind::noisepacker_2},
    {"np3", Kind::noisepacker_3},
};

// A name as libxmp shows it: bytes outside printable ASCII as dots.
std::string as_libxmp_shows(const std::string& utf8) {
    std::string shown;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
                ++i;
            shown += '.';
        } else {
            shown += c < 0x20 || c == 0x7F ? '.' : static_cast<char>(c);
        }
    }
    return shown;
}

// libxmp shows a name's zero byte as a blank and the bytes behind it too,
// and keeps trailing no-break spaces (0xFF), which the listing trims.
bool same_name(std::string theirs, std::string ours) {
    if (theirs.rfind(ours + ' ', 0) == 0) return true;
    theirs.erase(theirs.find_last_not_of(". ") + 1);
    ours.erase(ours.find_last_not_of(". ") + 1);
    return theirs == ours;
}

// A song name as libxmp keeps it: control bytes as blanks.
std::string as_libxmp_title(std::string name) {
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return name;
}

std::string trimmed(std::string text) {
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Files crunched whole with XPK, as libxmp and the catalogue forms read
// them: unpacked first (SQSH, the one packer of the corpus's rips).
bool xpk_crunched(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "XPKF");
}
std::vector<uint8_t> unpacked(std::vector<uint8_t> bytes) {
    if (!xpk_crunched(bytes)) return bytes;
    MemorySource source(bytes);
    Reader file(source);
    Unpacked module = unpack_xpk_sqsh(file, 16 << 20);
    return module ? *module : std::vector<uint8_t>();
}

// The Coconizer files of the corpus lie inside RISC OS ArcFS archives,
// which libxmp opens for the one file they hold: that file's bytes, or
// the bytes as they are.
std::vector<uint8_t> arcfs_member_or_itself(std::vector<uint8_t> bytes) {
    MemorySource source(bytes);
    Reader reader(source);
    std::optional<ArcfsDirectory> directory = ArcfsDirectory::open(reader);
    ArcfsMember member;
    if (!directory || directory->next(member) != ArcfsStep::member) return bytes;
    ArcfsData data = read_arcfs_member(reader, member, member_memory_cap);
    if (!data.source) return bytes;
    std::vector<uint8_t> held(static_cast<size_t>(data.source->size()));
    held.resize(data.source->read_at(0, held.data(), held.size()));
    return held;
}

// Files whose time libxmp 4.5 cannot confirm, and why.
const std::map<std::string, std::string> time_unconfirmed = {
    // libxmp 4.5 keeps the BPM an F command sets in 8 bits, and plays the
    // MED tempos 1 to 10 as speeds that later tempos keep.
    {"med3song.med", "an F tempo above 255 BPM cut to 8 bits"},
    {"march of wonders.med", "an F tempo above 255 BPM cut to 8 bits"},
    {"med3_compat_tempo.med", "tempos 1 to 10 played as speeds"},
    {"med4_compat_tempo.med", "tempos 1 to 10 played as speeds"},
};

// Liquid Tracker files as libxmp times them at the corpus's commit
// (0eee565c), where it follows the tracker's own loop rules (its flow
// modes), reads a packed cell's missing parameter as FF, times a row
// delay at its row's speed and reads the early form's effects and
// instrument records as libxmp 4.5 did not. libxmp 4.5 loads none of the
// last four. (liq_no_effects.liq is left out: there libxmp plays on past
// the song's end while two loop counts run, until its scan's guess of
// where a loop ends stops it four orders later.)
const std::map<std::string, double> later_libxmp_seconds = {
    {"WasteOfTime.liq", 152.578},
    {"pattern_loop_liq.liq", 12.006},
    {"pattern_loop_liq_breakjump.liq", 2.900},
    {"pattern_loop_liq_s3m.liq", 4.911},
    {"pattern_loop_liq_breakjump_no.liq", 2.900},
    {"time after time.liq", 219.840},
    {"liquid pain.liq", 322.635},
    {"pattern_loop_liq_no.liq", 12.006},
    {"pattern_jump_liq_break_no.liq", 0.800},
};

bool time_within(const PlayingTime& time, double expected) {
    return time.available() && std::abs(time.seconds - expected) <= std::max(1.0, expected / 100);
}

struct Tally {
    int files = 0, identified = 0, song_names = 0, channels = 0, lengths = 0, names = 0;
    int timed = 0, time_within = 0, unconfirmed = 0;
};

std::string file_name(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

TEST(LibxmpCorpus, AgreesWithLibxmp) {
    SONDRIX_REQUIRE_CORPUS(dir);
    std::vector<Corpus2File> files = corpus2_files(dir);
    if (files.empty()) GTEST_SKIP() << "no ../shared/corpus2 beside the project: skipped";
    std::map<std::string, Tally> tallies;
    xmp_context xmp = xmp_create_context();
    for (const Corpus2File& file : files) {
        const std::string& format = file.format;
        auto [first, last] = libxmp_formats.equal_range(format);
        // The files a fuzzer made crash the libxmp of Debian's package; the
        // walks of the hostile-input tests take them.
        if (first == last || file.origin == "fuzz") continue;
        if (xmp_load_module(xmp, file.path.c_str()) != 0) continue;
        xmp_module_info mi;
        xmp_get_module_info(xmp, &mi);
        const xmp_module& mod = *mi.mod;
        SCOPED_TRACE(file.path);
        std::vector<uint8_t> bytes = unpacked(arcfs_member_or_itself(read_file(file.path)));
        Tally& t = tallies[format];
        ++t.files;
        auto e = examine_bytes(bytes);
        bool kind = false;
        for (auto k = first; k != last; ++k) kind = kind || e->kind == k->second;
        if (kind) {
            ++t.identified;
            const std::string title = trimmed(as_libxmp_title(e->info.song_name));
            // Coconizer's name ends at a return, which libxmp shows as a
            // dot with the bytes behind it.
            t.song_names += e->kind == Kind::coconizer ? same_name(trimmed(mod.name), title)
                                                       : trimmed(mod.name) == title;
            t.channels += mod.chn == e->info.current_descriptor.channel_count;
            t.lengths += mod.len == e->info.current_descriptor.song_length;
            // The first list: the instruments where they own samples.
            std::vector<std::string> ours;
            for (const ListedInstrument& i : e->info.names.instruments) ours.push_back(i.name.text);
            if (ours.empty())
                for (const ListedName& n : e->info.names.samples) ours.push_back(n.text);
            bool same = true;
            // libxmp 4.5 reads the instrument records of the early form
            // elsewhere than its later versions and Sondrix do.
            if (e->kind != Kind::liquid_tracker_no)
                for (size_t i = 0; i < std::max<size_t>(size_t(mod.ins), ours.size()); ++i) {
                    std::string theirs = i < size_t(mod.ins) ? trimmed(mod.xxi[i].name) : "";
                    std::string mine = i < ours.size() ? as_libxmp_shows(trimmed(ours[i])) : "";
                    same = same && same_name(theirs, mine);
                }
            t.names += same;
            bool decoded = format_of(*e->kind).decode_song != no_song_decoder;
            if (decoded && time_unconfirmed.count(file_name(file.path)) != 0) {
                ++t.unconfirmed;
            } else if (decoded) {
                ++t.timed;
                auto later = later_libxmp_seconds.find(file_name(file.path));
                double expected = later != later_libxmp_seconds.end()
                                      ? later->second
                                      : mi.seq_data[0].duration / 1000.0;
                t.time_within += time_within(time_of(bytes), expected);
            }
        }
        xmp_release_module(xmp);
    }
    xmp_free_context(xmp);
    for (const auto& [format, t] : tallies) {
        std::printf("%-8s files %3d identified %3d song names %3d channels %3d lengths %3d "
                    "names %3d time %3d of %3d (unconfirmed %d)\n",
                    format.c_str(), t.files, t.identified, t.song_names, t.channels, t.lengths,
                    t.names, t.time_within, t.timed, t.unconfirmed);
        EXPECT_GE(t.identified * 100, t.files * 90) << format;
        EXPECT_EQ(t.song_names, t.identified) << format;
        EXPECT_EQ(t.names, t.identified) << format;
        EXPECT_GE(t.time_within * 100, t.timed * 90) << format;
    }
    EXPECT_FALSE(tallies.empty());
}

// The files of the table that libxmp 4.5 does not load.
TEST(LibxmpCorpus, LiquidTrackerAgreesWithLaterLibxmp) {
    SONDRIX_REQUIRE_CORPUS(dir);
    std::vector<Corpus2File> files = corpus2_files(dir);
    if (files.empty()) GTEST_SKIP() << "no ../shared/corpus2 beside the project: skipped";
    xmp_context xmp = xmp_create_context();
    int checked = 0;
    for (const Corpus2File& file : files) {
        auto later = later_libxmp_seconds.find(file_name(file.path));
        if (later == later_libxmp_seconds.end()) continue;
        if (xmp_load_module(xmp, file.path.c_str()) == 0) {
            xmp_release_module(xmp);
            continue;
        }
        SCOPED_TRACE(file.path);
        EXPECT_TRUE(time_within(time_of(read_file(file.path)), later->second));
        ++checked;
    }
    xmp_free_context(xmp);
    EXPECT_GT(checked, 0);
}

// The tests without a mark come after every other, so they may take only
// files that no other test takes: every corpus file, the fuzzer's too,
// identified as a kind of the table is a file of that kind's format.
TEST(LibxmpCorpus, TheirKindsTakeOnlyFilesOfTheirFormats) {
    SONDRIX_REQUIRE_CORPUS(dir);
    std::vector<Corpus2File> files = corpus2_files(dir);
    if (files.empty()) GTEST_SKIP() << "no ../shared/corpus2 beside the project: skipped";
    std::set<Kind> table_kinds;
    for (const auto& [format, kind] : libxmp_formats) table_kinds.insert(kind);
    int taken = 0;
    for (const Corpus2File& file : files) {
        auto e = examine_bytes(read_file(file.path));
        if (!e->kind || table_kinds.count(*e->kind) == 0) continue;
        bool own = false;
        auto [first, last] = libxmp_formats.equal_range(file.format);
        for (auto k = first; k != last; ++k) own = own || k->second == *e->kind;
        EXPECT_TRUE(own) << file.path << " (" << file.format << ") taken as " << kind_id(*e->kind);
        ++taken;
    }
    EXPECT_GT(taken, 0);
}

// The files under Protracker's tag "M.K." that are NoiseRunner or Unic
// Tracker files: libxmp's own Protracker test leaves them to its packers
// where their Protracker sample table does not hold, and so does Sondrix.
TEST(LibxmpCorpus, FilesUnderProtrackerTagAreReadAsLibxmpReadsThem) {
    namespace pi = packer_images;
    struct Case {
        const char* what;
        Bytes bytes;
        const char* libxmp_type;
        Kind kind;
    };
    Bytes unic = pi::unic_tracker("unic tune", "pad", "M.K.");
    const std::vector<Case> cases = {
        {"Protracker", pi::tagged_protracker("M.K.", "real tune", "bass"), "Protracker M.K.",
         Kind::protracker},
        {"Unic Tracker", unic, "UNIC Tracker", Kind::unic_tracker},
        {"Unic Tracker of Protracker's size", Bytes(unic).reserve(1084 + 1024 + 16),
         "Protracker M.K.", Kind::protracker},
        {"NoiseRunner", pi::noiserunner(), "NoiseRunner", Kind::noiserunner},
    };
    xmp_context xmp = xmp_create_context();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(xmp_load_module_from_memory(xmp, c.bytes.data.data(),
                                              static_cast<long>(c.bytes.data.size())),
                  0);
        xmp_module_info mi;
        xmp_get_module_info(xmp, &mi);
        EXPECT_STREQ(mi.mod->type, c.libxmp_type);
        auto e = examine_bytes(c.bytes.data);
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->info.current_descriptor.song_length, mi.mod->len);
        xmp_release_module(xmp);
    }
    xmp_free_context(xmp);
}

} // namespace
} // namespace sondrix::test
