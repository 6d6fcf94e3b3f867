// The version words that Impulse Tracker, Scream Tracker 3 and the trackers
// that write their formats leave in a file's header, as names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sondrix {

// "Impulse Tracker 2.14p3": the made-with word of an IT or S3M file, and
// for IT its compatible-with word (0 for S3M, which has none).
std::string impulse_tracker_version(uint16_t made_with, uint16_t compatible_with);

// Schism Tracker counts days since 2009-10-31 in its version word, or from
// 0xFFF on in the header's spare field: "Schism Tracker 2021-07-23".
std::string schism_tracker_version(uint16_t made_with, uint32_t spare);

// OpenMPT's version, each part a byte: "OpenMPT 1.29.05.00", or only the
// first two parts where the rest is not known: "OpenMPT 1.29".
std::string openmpt_version(uint32_t version);

// The version OpenMPT saved the file with, from the song properties it
// appends at the file's end ("STPM" and chunks of a code, a 16-bit size and
// the data, among them "LSWV"); 0 where there are none.
class Reader;
uint32_t openmpt_saved_version(Reader& stream);
// The first version that saves them.
constexpr uint32_t openmpt_properties_version = 0x01170000;

// The name of a version OpenMPT's own files give: "OpenMPT 1.29.05.00",
// " (test build)" after a build that was no release.
std::string openmpt_saved_name(uint32_t version);

// From 1.29 on OpenMPT keeps the rest of its version in the header's spare
// field, which the made-with word has no room for.
constexpr uint32_t openmpt_full_version_from = 0x01290000;

// "Name 3.01" from a word whose low 12 bits are the version digits.
std::string name_and_version(std::string_view name, uint16_t word);

// The program runs on Windows, where its texts are in Windows-1252.
bool is_windows_tracker(std::string_view tracker);

} // namespace sondrix
