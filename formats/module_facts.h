// What the catalogue forms tell beyond the classic report: who made a
// module, how it is built, and its samples. Read from the headers by each
// format's facts reader, only when a catalogue form asks; empty fields are
// what the file does not tell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/kind.h"
#include "text/charset.h"

namespace sondrix {

class Reader;
struct ModuleInfo;

// One sample slot as the format stores it. Lengths and loop points count
// sample frames (a 16-bit or stereo frame is one), the loop end is the
// first frame after the loop.
struct SampleFacts {
    // Which listed name it belongs to: its instrument (0 where samples are
    // listed on their own) and its number in that list.
    uint16_t instrument = 0;
    uint16_t number = 0;
    uint32_t length = 0;
    std::optional<uint32_t> loop_start;
    std::optional<uint32_t> loop_end;
    uint8_t bits = 8;
    bool stereo = false;
    std::optional<uint8_t> volume; // as stored: 0 to 64
    // The rate that plays middle C (C-5 in the PC trackers, C-4 in
    // Fasttracker 2), in Hz, or the Amiga finetune -8 to 7 (Fasttracker 2:
    // -128 to 127) beside a relative note.
    std::optional<uint32_t> c5_rate;
    std::optional<int16_t> finetune;
    std::optional<int16_t> relative_note;
};

// A sequence of orders that plays as a song of its own.
struct Subsong {
    uint16_t first_order = 0;
    double seconds = 0;
};

struct ModuleFacts {
    // The program and version that made the file, as far as the file tells
    // ("Impulse Tracker 2.14p3", "OpenMPT 1.29.05.00"); empty: unknown.
    std::string tracker;
    // The format's own version, where it has one ("1.04", "MMD1").
    std::string format_version;
    // The tracker is a Windows program: its texts are Windows-1252.
    bool windows_texts = false;

    std::optional<int> patterns; // stored
    std::optional<int> orders;   // the order list's length as played
    std::optional<int> samples_used;
    std::optional<int> instruments_used;
    std::optional<int> initial_speed; // ticks per row
    std::optional<int> initial_tempo; // beats per minute
    std::vector<SampleFacts> samples;

    // From the song walk (-t): channels with any note, and each song the
    // orders hold, the first one first.
    std::optional<int> channels_used;
    std::vector<Subsong> subsongs;

    void clear();
};

// The samples' facts looked up in the order the names are listed, which is
// theirs: by instrument (0 where samples are listed on their own), then by
// number. A slot the facts lack (its header past the end) is none.
class SampleFactsInOrder {
  public:
    explicit SampleFactsInOrder(const std::vector<SampleFacts>& samples) : samples_(samples) {}
    const SampleFacts* find(uint16_t instrument, int64_t number);

  private:
    const std::vector<SampleFacts>& samples_;
    size_t next_ = 0;
};

// A sample's loop, kept only where it lies within the sample.
void set_loop(SampleFacts& f, bool loops, uint32_t start, uint32_t end);

// A fixed-width name as the file has it, up to its first zero and with
// trailing blanks trimmed, decoded from the format's character set.
std::string field_text(const uint8_t* field, size_t width,
                       TextCharset charset = TextCharset::cp437);

// A name field of blanks and zeros only.
bool blank_name(const uint8_t* text, size_t width);

// Where Scream Tracker 3 and Impulse Tracker, whose header it took over,
// keep their counts, the initial timing and the order list (little-endian
// words, timing bytes); read from the header's bytes into the facts, the
// order list from the stream. The order count comes back.
struct CountFields {
    size_t orders;
    size_t patterns;
    size_t speed;
    size_t tempo;
    uint64_t order_list;
};
uint16_t read_counts(Reader& stream, const uint8_t* header, const CountFields& at,
                     ModuleFacts& facts);

// samples_used and instruments_used from the names listed and the samples'
// lengths: a slot is used when it holds sound or a name. Instruments are
// counted where the file lists them.
struct NameListing;
void count_used_slots(const NameListing& names, ModuleFacts& facts);

// Reads the facts of a file whose handler has filled info; nothing for a
// kind that keeps none.
void read_module_facts(Kind kind, Reader& stream, const ModuleInfo& info, ModuleFacts& facts);

} // namespace sondrix
