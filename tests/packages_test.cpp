// .ci/install-packages, which `make run`, `make test` and CI call: what is
// missing is named, with why, and installed through apt-get; elsewhere or
// when refused, one message names the packages.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/process.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

namespace fs = std::filesystem;

const std::string script = std::string(SONDRIX_SOURCE_DIR) + "/.ci/install-packages";

// A PATH of the tools the script uses, and stand-ins for dpkg-query and
// apt-get: every package is installed but those named in $MISSING, and
// apt-get notes its arguments and answers an install with $APT_ANSWER.
struct System {
    TempDir dir;
    std::string bin = dir.path() + "/bin";
    explicit System(bool debian) {
        fs::create_directories(bin);
        for (const char* tool : {"awk", "dirname", "id", "sh", "cat"}) {
            std::string path = "/usr/bin/" + std::string(tool);
            if (!fs::exists(path)) path = "/bin/" + std::string(tool);
            fs::create_symlink(path, bin + "/" + tool);
        }
        if (!debian) return;
        stub("dpkg-query", "for p; do :; done; case \" $MISSING \" in *\" $p \"*) exit 1;; esac; "
                           "printf installed");
        stub("apt-get", "echo \"apt-get $*\" >> \"$LOG\"; [ \"$1\" = update ] || exit "
                        "\"${APT_ANSWER:-0}\"");
    }
    void stub(const std::string& name, const std::string& body) {
        std::string text = "#!/bin/sh\n" + body + "\n";
        dir.file("bin/" + name, std::vector<uint8_t>(text.begin(), text.end()));
        fs::permissions(bin + "/" + name, fs::perms::owner_all);
    }
    ProcessResult run(const std::string& missing, const std::string& answer,
                      const std::string& groups) {
        return run_program("/bin/sh", {"-c", "PATH='" + bin + "' MISSING='" + missing +
                                                 "' APT_ANSWER=" + answer + " LOG='" + dir.path() +
                                                 "/log' sh '" + script + "' " + groups + " 2>&1"});
    }
    std::string log() {
        return fs::exists(dir.path() + "/log") ? read_text(dir.path() + "/log") : "";
    }
};

TEST(Packages, NothingMissingDoesNothing) {
    System system(true);
    ProcessResult r = system.run("", "0", "build test");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(system.log(), "");
}

TEST(Packages, WhatIsMissingIsNamedWithWhyAndInstalled) {
    System system(true);
    ProcessResult r = system.run("cmake zsh", "0", "build");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("cmake"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the build system"), std::string::npos) << r.out;
    // zsh belongs to the tests: not asked for by the build.
    EXPECT_EQ(r.out.find("zsh"), std::string::npos) << r.out;
    EXPECT_EQ(system.log(), "apt-get update -qq\napt-get install --no-install-recommends cmake\n");
}

TEST(Packages, RefusedOrElsewhereStopsWithTheNames) {
    System debian(true);
    ProcessResult r = debian.run("tmux file", "1", "build test");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("apt-get install file tmux"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("refused or failed"), std::string::npos) << r.out;
    System elsewhere(false);
    r = elsewhere.run("", "0", "build");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("no Debian or Ubuntu system"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" cmake "), std::string::npos) << r.out;
}

} // namespace
} // namespace sondrix::test
