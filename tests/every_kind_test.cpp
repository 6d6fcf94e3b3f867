// What the files of every kind get, one case per kind of the list of
// formats: each corpus file of the kind gives a sane record, and every
// prefix of the kind's example and of its files below is examined within
// bounds. The checks that belong to one format stay in its test file.
#include <dirent.h>

#include <map>
#include <string>
#include <vector>

#include "tests/handler_fixtures.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// Corpus files whose every prefix is examined beside the kind's example:
// the ones whose layouts go wrong in their own ways when cut (headers cut
// short, chunks out of order, instruments without samples, tags).
const std::map<Kind, std::vector<std::string>> cut_files = {
    {Kind::composer_669,
     {"libxmp-test-data/f_play_669_low_freq.669", "libxmp-test-data/m_sonic_boom.669"}},
    {Kind::farandole,
     {"libxmp-test-data/far_weird_events.far", "libxmp-test-data/far_effects.far"}},
    {Kind::fasttracker_2,
     {"src-taglib/test.xm", "ballz-data/finalman-quickie.xm",
      "libxmp-test-data/f_load_xm_zero_samples.xm", "vodovod/vodovod.xm"}},
    {Kind::impulse_tracker,
     {"src-taglib/test.it", "biniax2-data/biniax_common02.it", "libxmp-test-data/storlek_10.it",
      "libxmp-test-data/m_4th_Symmetriad.it", "libxmp-test-data/f_load_it_truncated_header.it"}},
    {Kind::multitracker,
     {"libxmp-test-data/TEMPO.MTM", "libxmp-test-data/pattern_jump_mtm_break.mtm"}},
    {Kind::poly_tracker,
     {"libxmp-test-data/pattern_loop_ptm.ptm", "libxmp-test-data/m_rew_vibr.ptm"}},
    {Kind::scream_tracker_2, {"libxmp-test-data/st22_tempo.stm", "libxmp-test-data/m_jimmy.stm"}},
    {Kind::scream_tracker_3, {"gl-117-data/dark.s3m", "src-libopenmpt/test.s3m"}},
    {Kind::stmik,
     {"libxmp-test-data/m_FutureBrain.stx", "libxmp-test-data/f_load_stx_truncated.stx"}},
    {Kind::ultra_tracker,
     {"libxmp-test-data/ult_double_toneporta.ult", "libxmp-test-data/m_cybocult.ult"}},
    {Kind::digitrakker,
     {"libxmp-test-data/PERIOD.MDL", "libxmp-test-data/m_breaking.mdl",
      "libxmp-test-data/f_load_mdl_ii_after_is.mdl"}},
    {Kind::med,
     {"libxmp-test-data/ss2defpitch.med", "libxmp-test-data/m_Jarre-Like.MED",
      "libxmp-test-data/instruments.mmd3"}},
    {Kind::oktalyzer,
     {"libxmp-test-data/m_OKT.Yes-PartII", "libxmp-test-data/f_load_okt_sbod_leak.okt",
      "libxmp-test-data/f_load_okt_invalid_chunk_order.okt"}},
    {Kind::mpeg_audio,
     {"scratch/SeaLion.mp3", "basic256/beep.mp3", "libpython3.11-testsuite/utf-16.file",
      "scratch/WaterDrop.mp3"}},
    {Kind::riff_wave,
     {"libpython3.11-testsuite/pluck-pcm16.wav", "src-taglib/segfault.wav",
      "src-taglib/zero-size-chunk.wav", "gambas3-examples/eat.wav", "ballz-data/bounce.wav"}},
};

// The file of examples/ that is of the kind (Examples tests that there is one).
std::vector<uint8_t> example_of(Kind kind) {
    const std::string dir = std::string(SONDRIX_SOURCE_DIR) + "/examples/";
    std::vector<uint8_t> found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            if (entry->d_name[0] == '.') continue;
            std::vector<uint8_t> bytes = read_file(dir + entry->d_name);
            if (examine_bytes(bytes)->kind == kind) found = std::move(bytes);
        }
        closedir(d);
    }
    return found;
}

class EveryKind : public ::testing::TestWithParam<Kind> {};

TEST_P(EveryKind, CorpusFilesGiveSaneRecords) {
    SONDRIX_REQUIRE_CORPUS(dir);
    const Kind kind = GetParam();
    for (const std::string& path : corpus_files_of_kind(dir, kind)) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> bytes = read_file(path);
        auto e = examine_bytes(bytes);
        ASSERT_EQ(e->kind, kind);
        // A version the handler cannot read says so, and nothing more.
        if (any_cell_is(*e, "Unsupported module version")) continue;
        // The song name is the one the bytes hold where the record puts it;
        // MPEG and WAVE files take theirs from a tag.
        bool stored_name = e->info.names.form != ListForm::none;
        expect_sane_record(*e, kind, stored_name ? &bytes : nullptr);
    }
}

TEST_P(EveryKind, EveryPrefixIsExaminedWithinBounds) {
    const Kind kind = GetParam();
    examine_prefixes(example_of(kind), "the example");
    SONDRIX_REQUIRE_CORPUS(dir);
    auto files = cut_files.find(kind);
    if (files == cut_files.end()) return;
    for (const std::string& file : files->second)
        examine_prefixes(read_file(dir + "/" + file), file);
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryKind, ::testing::ValuesIn(all_kinds()),
                         [](const ::testing::TestParamInfo<Kind>& param) {
                             return std::string(kind_id(param.param));
                         });

} // namespace
} // namespace sondrix::test
