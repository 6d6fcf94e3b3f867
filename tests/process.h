// Runs the real sondrix binary and collects what it wrote and its exit code.
#pragma once

#include <string>
#include <vector>

namespace sondrix::test {

struct ProcessResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs SONDRIX_BINARY with args in dir, with LC_ALL set to locale, standard
// input from /dev/null. stdout_path, when given, receives standard output.
ProcessResult run_sondrix(const std::vector<std::string>& args, const std::string& dir = ".",
                          const std::string& locale = "C", const std::string& stdout_path = "");

// What the child's standard output or error is.
enum class StreamEnd {
    captured,    // a pipe read into ProcessResult
    closed,      // no descriptor at all
    reader_gone, // a pipe whose reading end is already closed
};

// run_sondrix with standard output and error set up as given.
ProcessResult run_sondrix_with_streams(const std::vector<std::string>& args, const std::string& dir,
                                       StreamEnd out, StreamEnd err,
                                       const std::string& stdout_path = "");

// The same for another program of the build (the test host program).
ProcessResult run_program(const std::string& binary, const std::vector<std::string>& args,
                          const std::string& dir = ".", const std::string& locale = "C");

// A fresh directory under the build tree, removed with its contents.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) const;

  private:
    std::string path_;
};

} // namespace sondrix::test
