// How Twin TrackPlayer codes its DMO songs: a 12-byte key header (a seed,
// a count of rounds, a key and a check word), the rest of the file XORed
// with the bytes of a linear congruential generator, and what that gives
// a 16-bit block count, the coded length of each block and the blocks,
// each its unpacked length and LZ77 codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sondrix::twin_team {

constexpr size_t key_header_size = 12;
constexpr size_t seed_at = 0;
constexpr size_t rounds_at = 4; // 16 bits
constexpr size_t key_at = 6;
constexpr size_t check_at = 10; // 16 bits
// After the header: the block count, each block's coded length, the blocks.
constexpr size_t block_count_at = key_header_size;
constexpr size_t block_lengths_at = block_count_at + 2;
constexpr uint32_t word_range = 0xFFFF;
constexpr uint32_t byte_range = 0x100;

// The player's random numbers: each step of a linear congruential
// generator scaled to a range.
class Generator {
  public:
    static constexpr uint32_t multiplier = 0x08088405U;
    static constexpr uint32_t scaled(uint32_t state, uint32_t range) {
        return static_cast<uint32_t>(uint64_t{state} * range >> 32);
    }

    explicit constexpr Generator(uint32_t seed) : state_(seed) {}
    constexpr uint32_t next(uint32_t range) {
        state_ = state_ * multiplier + 1;
        return scaled(state_, range);
    }

  private:
    uint32_t state_;
};

// Generator::scaled(state, word_range) without a 64-bit product, so that
// the lanes below widen: state × 0xFFFF / 2^32 is the high half less one,
// unless the low half is above it (or the state is 0).
constexpr uint32_t scaled_to_word(uint32_t state) {
    const uint32_t high = state >> 16, low = state & 0xFFFF;
    return high - static_cast<uint32_t>(low <= high && state != 0);
}

// The sum of the first count words of a generator, as the key is made: in
// eight lanes that each step eight at a time, so that a file of no kind
// costs less than the 65,536 rounds its header may ask for.
constexpr uint32_t sum_of_words(uint32_t seed, uint32_t count) {
    constexpr size_t lanes = 8;
    uint32_t far_multiplier = 1;
    uint32_t far_increment = 0;
    for (size_t i = 0; i < lanes; ++i) {
        far_increment += far_multiplier;
        far_multiplier *= Generator::multiplier;
    }
    std::array<uint32_t, lanes> state{};
    for (uint32_t& s : state) s = seed = seed * Generator::multiplier + 1;
    uint32_t sum = 0;
    uint32_t done = 0;
    for (; done + lanes <= count; done += lanes)
        for (uint32_t& s : state) {
            sum += scaled_to_word(s);
            s = s * far_multiplier + far_increment;
        }
    for (size_t k = 0; done < count; ++done, ++k) sum += Generator::scaled(state[k], word_range);
    return sum;
}

// The key stream that the seed, the rounds and the key of a header give;
// its first word is the check word, then a byte for each byte of the file
// after the header.
constexpr Generator key_stream(uint32_t seed, uint16_t rounds, uint32_t key) {
    return Generator(sum_of_words(seed, rounds + 1u) ^ key);
}

// The key header's check word is the first word of the key it gives.
bool check_word_holds(std::span<const uint8_t, key_header_size> header);

// Decrypts the bytes after the key header in place, as the file's
// bytes from key_header_size on; false (and nothing changed) when the
// header's check word does not match the key it gives. `whole` says the
// span reaches the file's end, whose last two bytes the player clears.
bool decrypt(std::span<uint8_t> file, bool whole);

// The blocks of a decrypted file unpacked one after the other, up to
// limit bytes: where a block is corrupt or its length is not what it
// claims, as far as it went.
std::vector<uint8_t> unpack(std::span<const uint8_t> decrypted, size_t limit);

} // namespace sondrix::twin_team
