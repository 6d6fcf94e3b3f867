// `make install` into a staging directory (DESTDIR), and the uninstall from
// its manifest.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/process.h"

namespace sondrix::test {
namespace {

namespace fs = std::filesystem;

TEST(Install, StagedInstallAndUninstall) {
    TempDir stage;
    std::string build = fs::path(SONDRIX_BINARY).parent_path();
    // A prefix with a blank, and a folder of it that was there before.
    const std::string prefix = "/x y";
    fs::create_directories(stage.path() + prefix + "/share/man/man1");
    // A component install keeps its own manifest, so that a developer's
    // install_manifest.txt stays as it was.
    ProcessResult r =
        run_program("/usr/bin/env", {"DESTDIR=" + stage.path(), "cmake", "--install", build,
                                     "--prefix", prefix, "--component", "Unspecified"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const char* installed[] = {
        "/bin/sondrix",
        "/bin/sondrix-preview",
        "/share/man/man1/sondrix.1.gz",
        "/share/man/man1/sondrix-preview.1.gz",
        "/share/doc/sondrix/sondrix.txt",
        "/share/doc/sondrix/README.md",
        "/share/doc/sondrix/copyright",
        "/share/doc/sondrix/changelog.gz",
        "/share/sondrix/catalogue-1.json",
        "/share/doc/sondrix/examples/mc/mc.ext.ini",
        "/share/doc/sondrix/examples/ranger/scope.sh",
        "/share/doc/sondrix/examples/lf/lfrc",
        "/share/doc/sondrix/examples/yazi/yazi.toml",
        "/share/bash-completion/completions/sondrix",
        "/share/zsh/vendor-completions/_sondrix",
    };
    for (const char* file : installed)
        EXPECT_TRUE(fs::is_regular_file(stage.path() + prefix + file)) << file;
    for (const char* program : {"/bin/sondrix", "/bin/sondrix-preview"}) {
        EXPECT_NE(fs::status(stage.path() + prefix + program).permissions() &
                      fs::perms::others_exec,
                  fs::perms::none)
            << program;
    }
    r = run_program(stage.path() + prefix + "/bin/sondrix", {"--version"});
    EXPECT_EQ(r.out.rfind("sondrix 1.11\n", 0), 0u) << r.out;

    // The uninstall's own DESTDIR changes nothing: what was written is
    // removed where it was written, and nothing of another tree.
    TempDir other;
    fs::create_directories(other.path() + prefix + "/bin");
    fs::copy_file(SONDRIX_BINARY, other.path() + prefix + "/bin/sondrix");
    r = run_program("/usr/bin/env", {"DESTDIR=" + other.path(), "cmake",
                                     "-DRECORD=" + build + "/install_record.txt", "-P",
                                     std::string(SONDRIX_SOURCE_DIR) + "/cmake/uninstall.cmake"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const char* file : installed)
        EXPECT_FALSE(fs::exists(stage.path() + prefix + file)) << file;
    EXPECT_TRUE(fs::exists(other.path() + prefix + "/bin/sondrix"));
    // The folders it made are gone, the one that was there stays.
    EXPECT_TRUE(fs::is_directory(stage.path() + prefix + "/share/man/man1"));
    for (const char* folder : {"/bin", "/share/doc", "/share/sondrix", "/share/zsh"})
        EXPECT_FALSE(fs::exists(stage.path() + prefix + folder)) << folder;
}

} // namespace
} // namespace sondrix::test
