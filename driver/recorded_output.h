// An output stream that keeps what is written to it, program texts, file
// fields and UTF-8 apart, and the notice lines among them, to be written in
// turn later: a file examined on another thread has its report and its
// notices written in their place.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/ports.h"

namespace sondrix {

// Where a worker writes: the report form's text with the notice lines
// among it.
class NoticedOutput : public OutputStream {
  public:
    // A message line, for the run's message stream.
    virtual void notice(std::string_view line) = 0;
    // A row of the list form, its fields apart by tabs, for the run's list.
    virtual void list_row(std::string_view fields) = 0;
};

class RecordedOutput final : public NoticedOutput {
  public:
    explicit RecordedOutput(bool terminal = false) : terminal_(terminal) {}
    // Keeps its bytes in room, a text written before whose memory is used
    // again.
    RecordedOutput(bool terminal, std::string room) : terminal_(terminal), bytes_(std::move(room)) {
        bytes_.clear();
    }
    // The memory of what was kept, for another recording; this one is empty.
    std::string take_room() {
        pieces_.clear();
        return std::move(bytes_);
    }
    void write(std::string_view bytes) override { add(Piece::program, bytes); }
    // Files and pipes take a field as they take the program's text: one
    // piece, fewer to keep and to write.
    void write_field(std::string_view bytes) override {
        add(terminal_ ? Piece::field : Piece::program, bytes);
    }
    void write_utf8(std::string_view text) override { add(Piece::utf8, text); }
    bool is_terminal() const override { return terminal_; }
    bool flush() override { return true; }

    void notice(std::string_view line) override { add(Piece::notice, line); }
    void list_row(std::string_view fields) override { add(Piece::row, fields); }

    bool empty() const { return pieces_.empty(); }
    size_t bytes() const { return bytes_.size(); }
    // Writes everything kept onto out, each piece as it was written, and
    // hands each notice line to notice and each list row to row in its place.
    using Line = std::function<void(const std::string&)>;
    void replay(OutputStream& out, const Line& notice, const Line& row = {}) const;

  private:
    enum class Piece { program, field, utf8, notice, row };
    void add(Piece kind, std::string_view bytes);

    // The bytes of all pieces in one text, each piece up to its end: two
    // allocations a file rather than one a piece.
    struct Span {
        Piece kind;
        size_t end;
    };

    bool terminal_;
    std::string bytes_;
    std::vector<Span> pieces_;
};

} // namespace sondrix
