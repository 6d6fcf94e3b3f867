// A recorded report: its pieces come back in order, each as it was
// written, and a recording kept in the room of an earlier one shows
// nothing of that one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/recorded_output.h"

namespace sondrix::test {
namespace {

// Each call as "kind:bytes".
struct CallLog final : OutputStream {
    std::vector<std::string> calls;
    void write(std::string_view bytes) override {
        calls.push_back("program:" + std::string(bytes));
    }
    void write_field(std::string_view bytes) override {
        calls.push_back("field:" + std::string(bytes));
    }
    void write_utf8(std::string_view text) override {
        calls.push_back("utf8:" + std::string(text));
    }
    bool is_terminal() const override { return true; }
    bool flush() override { return true; }
};

std::vector<std::string> replayed(const RecordedOutput& recorded) {
    CallLog log;
    recorded.replay(log, [&](const std::string& line) { log.calls.push_back("notice:" + line); });
    return log.calls;
}

TEST(RecordedOutput, PiecesComeBackInOrderAndOfTheirKind) {
    RecordedOutput terminal(true);
    terminal.write("\n  Songname: ");
    terminal.write_field("song");
    terminal.write_field(" name");
    terminal.notice("Error loading a.mod");
    terminal.notice("Error loading b.mod");
    terminal.write(" Filesize: ");
    terminal.write_utf8("{}");
    EXPECT_EQ(replayed(terminal),
              (std::vector<std::string>{"program:\n  Songname: ", "field:song name",
                                        "notice:Error loading a.mod", "notice:Error loading b.mod",
                                        "program: Filesize: ", "utf8:{}"}));

    // Files and pipes take a field as program text: one piece.
    RecordedOutput file(false);
    file.write("a");
    file.write_field("b");
    file.write("c");
    EXPECT_EQ(replayed(file), std::vector<std::string>{"program:abc"});
}

TEST(RecordedOutput, RoomOfAnEarlierRecordingShowsNoneOfIt) {
    RecordedOutput first(false);
    first.write(std::string(5000, 'x'));
    first.notice("old notice");
    RecordedOutput second(false, first.take_room());
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(replayed(first).empty());
    EXPECT_TRUE(second.empty());
    second.write("new");
    EXPECT_EQ(replayed(second), std::vector<std::string>{"program:new"});
}

} // namespace
} // namespace sondrix::test
