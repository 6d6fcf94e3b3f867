// What the MPEG audio and RIFF WAVE handlers show as text rows, kept as
// values for the machine-readable output forms.
#pragma once

#include <cstdint>
#include <optional>

namespace sondrix {

// The unpacked ID3 version 1 tag: each text up to its width or its first
// zero byte, in ISO 8859-1.
struct Id3Tag {
    char identifier[4] = {};
    char title[31] = {};
    char artist[31] = {};
    char album[31] = {};
    char year[5] = {};
    char comment[31] = {};
    uint8_t genre = 0;
    uint8_t track = 0; // 0: none

    bool present() const;
};

enum class MpegChannelMode : uint8_t { stereo, joint_stereo, dual_channel, mono };
enum class MpegEmphasis : uint8_t { none, fifty_fifteen_us, reserved, ccitt_j17 };

// The first frame header.
struct MpegDetails {
    uint8_t version = 1;           // 1 or 2
    uint8_t layer = 0;             // 1 to 3; 0 reserved
    uint16_t bit_rate_kbps = 0;    // 0: free format or invalid
    uint32_t sampling_rate_hz = 0; // 0: reserved
    MpegChannelMode mode = MpegChannelMode::stereo;
    MpegEmphasis emphasis = MpegEmphasis::none;
    bool protection = false; // a CRC follows the header
    bool copyright = false;
    bool original = false;
};

struct WaveDetails {
    uint16_t format_tag = 0;
    const char* category = ""; // as the report names it
    uint32_t sampling_rate_hz = 0;
    uint16_t channels = 0;
    uint16_t bits_per_sample = 0; // PCM only
};

struct StreamDetails {
    std::optional<MpegDetails> mpeg; // also for a WAVE file of MPEG data
    std::optional<WaveDetails> wave;
    std::optional<Id3Tag> id3;
    // The whole file played at the stream's bit rate, when it has one.
    std::optional<double> playing_seconds;
};

} // namespace sondrix
