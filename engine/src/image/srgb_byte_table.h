// The byte of an sRGB-encoded linear value looked up instead of computed: the bytes only change at 255 points
// of 0..1 and grow with the value, so each byte's least value, found with the formula itself, decides every
// float. A first guess per block of 2^16 bit patterns is then at most a step or two short.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace engine {

class SrgbByteTable {
 public:
  static constexpr uint32_t kBlockShift = 16;
  static constexpr uint32_t kOneBits = 0x3F800000;  // 1.0f
  static constexpr uint32_t kBlocks = kOneBits >> kBlockShift;

  SrgbByteTable();

  // srgb_encoded_byte_exact(v) for every float v.
  uint8_t byte(float v) const {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return byte_below_one(std::bit_cast<uint32_t>(v));
  }

  // For vector loops, one word per block of values in (0, 1): the block's first byte in the low eight bits
  // and, above them, where in the block (its low kBlockShift bits of the pattern) the next byte begins,
  // 2^kBlockShift when it begins in a later block. A value's byte is the first byte, plus one from that point
  // on, when no block holds the beginnings of two bytes: single_step_blocks() tells.
  const uint32_t* blocks() const { return blocks_.data(); }
  bool single_step_blocks() const { return single_step_blocks_; }

 private:
  uint8_t byte_below_one(uint32_t bits) const {
    uint32_t b = guesses_[bits >> kBlockShift];
    while (bits >= starts_[b + 1]) ++b;
    return static_cast<uint8_t>(b);
  }

  // The least bit pattern of each byte from 1 to 255; entry 256 lies above the pattern of every value below 1.
  std::array<uint32_t, 257> starts_{};
  std::array<uint8_t, kBlocks> guesses_{};
  std::array<uint32_t, kBlocks> blocks_{};
  bool single_step_blocks_ = true;
};

// Built on first use, shared by every caller.
const SrgbByteTable& srgb_byte_table();

}  // namespace engine
