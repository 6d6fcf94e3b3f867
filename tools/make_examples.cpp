// Writes the small example files of examples/: one made-up file for each
// kind of file that Sondrix reads, so that `make run` has something to
// show on a machine without a music collection.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Image {
    std::vector<uint8_t> bytes;
    explicit Image(size_t size = 0) : bytes(size, 0) {}
    void grow(size_t end) {
        if (bytes.size() < end) bytes.resize(end, 0);
    }
    Image& text(size_t at, const std::string& s) {
        grow(at + s.size());
        std::memcpy(bytes.data() + at, s.data(), s.size());
        return *this;
    }
    Image& u8(size_t at, uint8_t v) {
        grow(at + 1);
        bytes[at] = v;
        return *this;
    }
    Image& u16le(size_t at, uint16_t v) { return u8(at, uint8_t(v)).u8(at + 1, uint8_t(v >> 8)); }
    Image& u32le(size_t at, uint32_t v) {
        return u16le(at, uint16_t(v)).u16le(at + 2, uint16_t(v >> 16));
    }
    Image& u16be(size_t at, uint16_t v) { return u8(at, uint8_t(v >> 8)).u8(at + 1, uint8_t(v)); }
    Image& u32be(size_t at, uint32_t v) {
        return u16be(at, uint16_t(v >> 16)).u16be(at + 2, uint16_t(v));
    }
};

// A 31-sample Amiga module with the given tag at offset 1080.
Image amiga_module(const std::string& title, const std::string& tag, uint8_t positions) {
    const char* samples[] = {"bassdrum", "snare", "hihat closed", "hihat open", "bass",
                             "lead",     "pad",   "strings",      "choir",      "fx sweep"};
    Image m(1084 + 1024);
    m.text(0, title);
    for (int i = 0; i < 10; ++i) m.text(20 + 30 * i, samples[i]).u8(20 + 30 * i + 25, 64);
    m.u8(950, positions).u8(951, 127);
    m.text(1080, tag);
    return m;
}

Image soundtracker() {
    Image m(600 + 1024);
    m.text(0, "old school");
    m.text(20, "st-01:drum").u8(20 + 25, 48);
    m.text(50, "st-01:bass").u8(50 + 25, 40);
    m.u8(470, 12).u8(471, 120);
    return m;
}

// A RIFF WAVE file: 8-bit mono PCM at 11025 Hz, two seconds of silence.
Image wave() {
    const uint32_t rate = 11025, channels = 1, bits = 8, seconds = 2;
    uint32_t data = rate * channels * bits / 8 * seconds;
    Image w;
    w.text(0, "RIFF").u32le(4, 36 + data).text(8, "WAVE");
    w.text(12, "fmt ").u32le(16, 16).u16le(20, 1).u16le(22, channels).u32le(24, rate);
    w.u32le(28, rate * channels * bits / 8).u16le(32, channels * bits / 8).u16le(34, bits);
    w.text(36, "data").u32le(40, data).grow(44 + data);
    std::memset(w.bytes.data() + 44, 0x80, data);
    return w;
}

// An MPEG-1 Layer III stream of 128 kbit/s frames with an ID3 tag at the end.
Image mpeg() {
    Image a;
    const size_t frame = 417; // 144 * 128000 / 44100
    for (size_t f = 0; f < 40; ++f) a.u8(f * frame, 0xFF).u8(f * frame + 1, 0xFB).u8(f * frame + 2, 0x90);
    size_t tag = a.bytes.size();
    a.text(tag, "TAG").text(tag + 3, "Example Stream").text(tag + 33, "Sondrix");
    a.text(tag + 63, "Examples").text(tag + 93, "2026").text(tag + 97, "made by make_examples");
    a.u8(tag + 127, 8);
    return a;
}

bool write(const std::string& dir, const std::string& name, const Image& image) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.bytes.data()),
              static_cast<std::streamsize>(image.bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "examples";
    struct {
        const char* name;
        Image image;
    } files[] = {
        {"protracker.mod", amiga_module("four on the floor", "M.K.", 16)},
        {"startrekker.mod", amiga_module("star trek", "FLT4", 8)},
        {"octalyser.mod", amiga_module("atari octet", "CD81", 4)},
        {"taketracker.mod", amiga_module("six voices", "6CHN", 24)},
        {"soundtracker.mod", soundtracker()},
        {"silence.wav", wave()},
        {"stream.mp3", mpeg()},
    };
    bool ok = true;
    for (auto& f : files) ok = write(dir, f.name, f.image) && ok;
    if (!ok) std::fprintf(stderr, "make_examples: cannot write into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
