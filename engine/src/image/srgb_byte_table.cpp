/*
 * Fills the lookup tables behind SrgbByteTable from the exact formula. The constructor's order
 * matters: byte_below_one reads both the starts and the guesses, so these are complete before the
 * block words are built.
 */
#include "image/srgb_byte_table.h"

#include <bit>
#include <limits>

#include "image/working_rgb.h"

namespace engine {
namespace {

// Binary search over bit patterns, which for non-negative floats sort like the values. The pattern
// at hi always reaches k, so lo ends on the least one that does.
uint32_t least_bits_reaching(uint8_t k) {
  uint32_t lo = 0;
  uint32_t hi = SrgbByteTable::kOneBits;  // reaches 255
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (srgb_encoded_byte_exact(std::bit_cast<float>(mid)) >= k) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

}  // namespace

SrgbByteTable::SrgbByteTable() {
  for (uint32_t k = 1; k < 256; ++k) starts_[k] = least_bits_reaching(static_cast<uint8_t>(k));
  // Lies above the pattern of 1.0, so the search in byte_below_one stops at 255.
  starts_[256] = std::numeric_limits<int32_t>::max();
  for (uint32_t block = 0; block < kBlocks; ++block) {
    guesses_[block] = srgb_encoded_byte_exact(std::bit_cast<float>(block << kBlockShift));
  }
  // Bytes grow with the value, so a block's last value has the most steps from the block's first byte.
  constexpr uint32_t kBlockSize = uint32_t{1} << kBlockShift;
  for (uint32_t block = 0; block < kBlocks; ++block) {
    const uint32_t first = block << kBlockShift;
    const uint32_t guess = guesses_[block];
    const uint32_t steps = byte_below_one(first + kBlockSize - 1) - guess;
    if (steps > 1) single_step_blocks_ = false;
    // A block without a step stores its full size, 65536, which no offset inside the block
    // reaches.
    const uint32_t next_at = steps == 0 ? kBlockSize : starts_[guess + 1] - first;
    blocks_[block] = guess | (next_at << 8);
  }
}

const SrgbByteTable& srgb_byte_table() {
  static const SrgbByteTable table;
  return table;
}

}  // namespace engine
