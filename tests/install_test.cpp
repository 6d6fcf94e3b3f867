// `make install` into a staging directory (DESTDIR), and the uninstall from
// its manifest.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/process.h"

namespace sondrix::test {
namespace {

namespace fs = std::filesystem;

// Runs a whole install and uninstall through the real cmake program, with all files landing under
// a temporary directory. The steps depend on each other: the install writes the manifest into the
// build directory, the checks look at the staged files, and the uninstall then works from that
// manifest. The same list of paths is used to see that each file arrives and later that it is
// gone.
TEST(Install, StagedInstallAndUninstall) {
    TempDir stage;
    std::string build = fs::path(SONDRIX_BINARY).parent_path();
    // A component install keeps its own manifest, so that a developer's
    // install_manifest.txt for `make uninstall` stays as it was.
    ProcessResult r =
        run_program("/usr/bin/env", {"DESTDIR=" + stage.path(), "cmake", "--install", build,
                                     "--prefix", "/usr", "--component", "Unspecified"});
    // Nothing after this point means much without an installed tree, so a failure ends the test
    // here.
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const char* installed[] = {
        "/usr/bin/sondrix",
        "/usr/bin/sondrix-preview",
        "/usr/share/man/man1/sondrix.1.gz",
        "/usr/share/doc/sondrix/sondrix.txt",
        "/usr/share/doc/sondrix/README.md",
        "/usr/share/doc/sondrix/contrib/mc/mc.ext.ini",
        "/usr/share/doc/sondrix/contrib/ranger/scope.sh",
        "/usr/share/doc/sondrix/contrib/lf/lfrc",
        "/usr/share/doc/sondrix/contrib/yazi/yazi.toml",
        "/usr/share/bash-completion/completions/sondrix",
        "/usr/share/zsh/vendor-completions/_sondrix",
    };
    for (const char* file : installed)
        EXPECT_TRUE(fs::is_regular_file(stage.path() + file)) << file;
    for (const char* program : {"/usr/bin/sondrix", "/usr/bin/sondrix-preview"}) {
        // The owner's execute bit would not be enough under /usr, so the bit for other users is
        // checked.
        EXPECT_NE(fs::status(stage.path() + program).permissions() & fs::perms::others_exec,
                  fs::perms::none)
            << program;
    }
    r = run_program(stage.path() + "/usr/bin/sondrix", {"--version"});
    EXPECT_EQ(r.out.rfind("sondrix 1.11\n", 0), 0u) << r.out;

    // Manifest entries start with /usr and don't include the staging directory, so DESTDIR is
    // passed again. The -D definition stands before -P because cmake must know it when the script
    // runs.
    r = run_program("/usr/bin/env",
                    {"DESTDIR=" + stage.path(), "cmake",
                     "-DMANIFEST=" + build + "/install_manifest_Unspecified.txt", "-P",
                     std::string(SONDRIX_SOURCE_DIR) + "/cmake/uninstall.cmake"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const char* file : installed) EXPECT_FALSE(fs::exists(stage.path() + file)) << file;
}

} // namespace
} // namespace sondrix::test
