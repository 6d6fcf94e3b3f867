// The tempo numbers of MED and OctaMED outside their 8-channel and BPM
// modes: 1 to 10 are SoundTracker's vertical-blank speeds, larger ones a
// timer rate where 33 is 125 BPM. Old MED songs and MMD files share them.
#pragma once

#include <cstdint>

namespace sondrix {

constexpr uint16_t med_last_vblank_tempo = 10;
constexpr double med_vblank_tempo_factor = 6.0 * 1773447.0 / 14500.0;
constexpr double med_timer_tempo_per_bpm = 0.264;

inline double med_timer_tempo_bpm(uint16_t tempo) {
    if (tempo <= med_last_vblank_tempo) return med_vblank_tempo_factor / tempo;
    return tempo / med_timer_tempo_per_bpm;
}

} // namespace sondrix
