// libopenmpt's reading of a file built in a test, as a check that the
// file is what its format's tracker writes and that Sondrix reads it the
// same way: the reference player in the tests only.
#pragma once

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/song_fixtures.h"

namespace sondrix::test {

struct ReferenceReading {
    std::string title;
    int channels = 0;
    std::vector<std::string> samples;
    std::vector<std::string> instruments;
    std::string message;
    double seconds = 0;
};

// None when libopenmpt does not load the bytes.
inline std::optional<ReferenceReading> reference_reading(const std::vector<uint8_t>& bytes) {
    try {
        openmpt::module module(bytes, std::clog, {{"load.skip_samples", "1"}});
        ReferenceReading r;
        r.title = module.get_metadata("title");
        r.message = module.get_metadata("message_raw");
        r.channels = module.get_num_channels();
        r.samples = module.get_sample_names();
        r.instruments = module.get_instrument_names();
        r.seconds = module.get_duration_seconds();
        return r;
    } catch (const openmpt::exception&) {
        return std::nullopt;
    }
}

// Sondrix times the bytes as the reference does, within 1 % or 0.05 s.
inline void expect_time_as_reference(const std::vector<uint8_t>& bytes) {
    std::optional<ReferenceReading> r = reference_reading(bytes);
    ASSERT_TRUE(r);
    PlayingTime t = time_of(bytes);
    ASSERT_TRUE(t.available());
    EXPECT_NEAR(t.seconds, r->seconds, std::max(0.05, r->seconds / 100));
}

} // namespace sondrix::test
