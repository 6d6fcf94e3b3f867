// Promizer 1.0c and 1.8a: the replayer's code (its first 16 bytes fixed,
// then a byte that tells the version), then 31 sample records of 8 bytes
// and the position list's size in bytes, four a position.
#include "formats/amiga_packer.h"

namespace sondrix {

namespace {

constexpr uint8_t replayer_start[] = {0x60, 0x38, 0x60, 0x00, 0x00, 0xA0, 0x60, 0x00,
                                      0x01, 0x3E, 0x60, 0x00, 0x01, 0x0C, 0x48, 0xE7};
constexpr size_t version_at = 21;
constexpr size_t code_at = 36; // two bytes of the replayer that differ too
// Both tests look at the word at 4712, which 1.8a's position list size
// is; 1.0c's lies four bytes before, 1.8a keeping a size there.
constexpr size_t checked_word_at = 4712;

struct PromizerVersion {
    uint8_t version;
    uint8_t code[2];
    size_t positions_size_at;
};
constexpr PromizerVersion promizer_10c{0xCE, {0x10, 0xFC}, 4708};
constexpr PromizerVersion promizer_18a{0xD2, {0x11, 0x00}, 4712};

template <const PromizerVersion& v> bool detect_promizer(const Probe& probe) {
    // The replayer's bytes at the start first: they are in the head, and
    // only a file that has them is read as far as the checked word.
    PackedBytes b(probe);
    if (!b.is(0, std::string_view(reinterpret_cast<const char*>(replayer_start),
                                  sizeof replayer_start)) ||
        b.u8(version_at) != v.version || b.u8(code_at) != v.code[0] ||
        b.u8(code_at + 1) != v.code[1] || !b.need(checked_word_at + 2))
        return false;
    return (b.u16(checked_word_at) & 3) == 0;
}

template <const PromizerVersion& v>
NamePlan read_promizer(Reader& stream, ModuleInfo& info, MessageLocator&) {
    return report_packed(info, {.song_length = stream_u16(stream, v.positions_size_at) / 4});
}

constexpr std::string_view promizer_extensions[] = {"pm", "pmz"};

} // namespace

extern const Format promizer_10c_format = {
    .kind = Kind::promizer_10c,
    .id = "promizer_10c",
    .descriptor = packed_descriptor("Promizer 1.0c"),
    .extensions = promizer_extensions,
    .detect = detect_promizer<promizer_10c>,
    .read = read_promizer<promizer_10c>,
    .decode_song = no_song_decoder,
};

extern const Format promizer_18a_format = {
    .kind = Kind::promizer_18a,
    .id = "promizer_18a",
    .descriptor = packed_descriptor("Promizer 1.8a"),
    .extensions = promizer_extensions,
    .detect = detect_promizer<promizer_18a>,
    .read = read_promizer<promizer_18a>,
    .decode_song = no_song_decoder,
};

} // namespace sondrix
