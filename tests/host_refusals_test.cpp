// Host invocations Sondrix refuses, each with exit code 1 and its reason on
// standard error: no host to read the block from, a bad /MEM number, a file
// that cannot be opened.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tests/process.h"
#include "tests/test_support.h"

namespace sondrix::test {
namespace {

// On a pipe the loop stops at end of file, which comes once no process holds a write end. A caller
// that keeps its own write end open would wait here without end.
std::string read_all(int fd) {
    std::string text;
    char bytes[4096];
    for (ssize_t n; (n = ::read(fd, bytes, sizeof bytes)) > 0;)
        text.append(bytes, static_cast<size_t>(n));
    return text;
}

// Sondrix started by a process that has ended by then, so that init has
// adopted it: there is no host whose memory could hold the block.
TEST(HostRefusals, NoBlockIsReadWithoutAHost) {
    int parent_pipe[2], err_pipe[2];
    ASSERT_EQ(::pipe(parent_pipe), 0);
    ASSERT_EQ(::pipe(err_pipe), 0);
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // Taken before the second fork, so that the orphan can tell its starter from whoever
        // adopts it.
        const pid_t starter = ::getpid();
        pid_t orphan = ::fork();
        if (orphan == 0) {
            // Waits up to about ten seconds, 10000 sleeps of 1 ms, for the adoption. Starting
            // Sondrix sooner could leave it with a living parent.
            for (int i = 0; i < 10000 && ::getppid() == starter; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pid_t adopter = ::getppid();
            (void)!::write(parent_pipe[1], &adopter, sizeof adopter);
            ::dup2(err_pipe[1], 2);
            // Descriptor 2 still refers to the error pipe after these closes, so the reader sees
            // its end when Sondrix exits.
            for (int fd : {parent_pipe[0], parent_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
            ::execl(SONDRIX_BINARY, SONDRIX_BINARY, "/MEM12345", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(parent_pipe[1]);
    ::close(err_pipe[1]);
    // This reaps the starter. The orphan is no child of the test, so its end shows as the end of
    // the error pipe.
    int status = 0;
    ::waitpid(first, &status, 0);
    pid_t adopter = 0;
    ASSERT_EQ(::read(parent_pipe[0], &adopter, sizeof adopter), ssize_t{sizeof adopter});
    ::close(parent_pipe[0]);
    std::string err = read_all(err_pipe[0]);
    ::close(err_pipe[0]);
    // The expected text names process 1, but a system may hand orphans to another process.
    if (adopter != 1) GTEST_SKIP() << "orphans are adopted by process " << adopter << " here";
    EXPECT_EQ(err, "sondrix: cannot read the parameter block at 12345: no host started sondrix "
                   "(its parent is process 1)\n");
}

TEST(HostRefusals, BadAddressesAndFilesThatCannotBeOpened) {
    // 4294967296 is 2^32, one more than 32 bits can hold.
    for (const char* argument : {"/MEM12x", "/MEM-1", "/MEM4294967296", "/MEM"}) {
        ProcessResult r = run_sondrix({argument});
        EXPECT_EQ(r.exit_code, 1) << argument;
        EXPECT_EQ(r.err, std::string("sondrix: the block address after /MEM must be decimal "
                                     "digits up to 4294967295: ") +
                             argument + "\n");
    }
    TempDir dir;
    // Nobody writes to this fifo, so an ordinary blocking open for reading would hang.
    const std::string fifo = dir.path() + "/fifo.mod";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.path() + "/missing.mod", "No such file or directory"},
        {dir.path(), "not a regular file"},
        {fifo, "not a regular file"},
    };
    for (const Case& c : cases) {
        // The count 120 puts the parameters at offsets 85, 91 and 93, clear of the name in bytes 1
        // to 80.
        ProcessResult r =
            run_program(HOST_PROGRAM, {SONDRIX_BINARY, "0x30000000", "120", c.path, "1", "0", "0"});
        EXPECT_EQ(r.exit_code, 1) << c.path;
        EXPECT_EQ(r.err, "sondrix: cannot open " + c.path + ": " + c.reason + "\n");
    }
}

} // namespace
} // namespace sondrix::test
