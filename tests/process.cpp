/*
 * Runs a program as a child process and gathers its output and exit status, and provides temporary
 * directories for the tests. The public run functions all lead to run_binary, which forks, sets up
 * the child's streams and executes the program. The parent then closes its copies of the writing
 * ends, drains both pipes, and only after that waits for the child.
 */
#include "tests/process.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace sondrix::test {

namespace {

// Reads both pipes side by side until each reaches its end. Reading one to its end first could
// leave the child blocked on the other once that pipe is full. Ten seconds without any event, or a
// poll error, also ends the loop, keeping what was read so far.
void drain(int out_fd, int err_fd, ProcessResult& r) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    int open_fds = 2;
    char buf[4096];
    while (open_fds > 0) {
        if (poll(fds, 2, 10000) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, not just POLLIN: a hangup without data is then seen as a
            // read of 0 bytes.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe can go on alone.
                fds[i].fd = -1;
                --open_fds;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
}

// Gives the child's descriptor fd its end: the pipe's writing end, none,
// or a pipe that nobody reads.
void set_stream(int fd, StreamEnd end, int captured) {
    if (end == StreamEnd::captured) {
        dup2(captured, fd);
    } else if (end == StreamEnd::closed) {
        close(fd);
    } else {
        int unread[2];
        if (pipe(unread) != 0) _exit(127);
        // With the only reading end closed, a write by the child raises SIGPIPE, or fails with
        // EPIPE if that signal is ignored.
        close(unread[0]);
        dup2(unread[1], fd);
        close(unread[1]);
    }
}

// Declared ahead for the functions below; the default stream ends stand here and may not be
// repeated at the definition.
ProcessResult run_binary(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, const std::string& locale,
                         const std::string& stdout_path, StreamEnd out_end = StreamEnd::captured,
                         StreamEnd err_end = StreamEnd::captured);

} // namespace

ProcessResult run_sondrix(const std::vector<std::string>& args, const std::string& dir,
                          const std::string& locale, const std::string& stdout_path) {
    return run_binary(SONDRIX_BINARY, args, dir, locale, stdout_path);
}

ProcessResult run_sondrix_with_streams(const std::vector<std::string>& args, const std::string& dir,
                                       StreamEnd out, StreamEnd err,
                                       const std::string& stdout_path) {
    return run_binary(SONDRIX_BINARY, args, dir, "C", stdout_path, out, err);
}

ProcessResult run_program(const std::string& binary, const std::vector<std::string>& args,
                          const std::string& dir, const std::string& locale) {
    return run_binary(binary, args, dir, locale, "");
}

namespace {

ProcessResult run_binary(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, const std::string& locale,
                         const std::string& stdout_path, StreamEnd out_end, StreamEnd err_end) {
    ProcessResult r;
    int out_pipe[2], err_pipe[2];
    // Without pipes the result keeps its initial exit code of -1.
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        // A given stdout_path takes precedence over out_end, and ProcessResult::out then stays
        // empty.
        if (stdout_path.empty()) {
            set_stream(1, out_end, out_pipe[1]);
        } else {
            int f = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(f, 1);
            close(f);
        }
        set_stream(2, err_end, err_pipe[1]);
        // The duplicates on 1 and 2 remain; the original pipe descriptors must not leak into the
        // program.
        close(out_pipe[0]);
        close(err_pipe[0]);
        close(out_pipe[1]);
        close(err_pipe[1]);
        setenv("LC_ALL", locale.c_str(), 1);
        // No terminal for the child: the run is a console run.
        setsid();
        std::vector<char*> argv;
        std::string binary = program;
        argv.push_back(binary.data());
        // execv wants writable char pointers, so they point into copies that live until the call.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        _exit(127);
    }
    // While the parent held a writing end, its reads would never see the end of the pipe.
    close(out_pipe[1]);
    close(err_pipe[1]);
    drain(out_pipe[0], err_pipe[0], r);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus its number, so signal 11 becomes 139.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

} // namespace

TempDir::TempDir() {
    std::string base = std::filesystem::temp_directory_path() / "sondrix-test-XXXXXX";
    // mkdtemp replaces the X's in base itself; on failure the path is left empty.
    path_ = mkdtemp(base.data()) ? base : std::string();
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken rights away from the directory, which would keep its contents from
    // being removed. The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string p = path_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned. An existing file is replaced; a subdirectory in name must
    // already exist.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
}

} // namespace sondrix::test
