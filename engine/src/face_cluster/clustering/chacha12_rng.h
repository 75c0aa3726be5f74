// ChaCha with 12 rounds as a random-number generator: a fixed key gives the same stream on every run and
// every machine, which is what keeps clustering deterministic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

class ChaCha12Rng {
 public:
  using Key = std::array<uint8_t, 32>;

  // The block counter starts at 0; `stream` is the 64-bit nonce (the last two state words).
  explicit ChaCha12Rng(const Key& key, uint64_t stream = 0);

  // Key stream words in order, little-endian words of consecutive 64-byte blocks.
  uint32_t next_u32();
  // Two consecutive words, the first one low.
  uint64_t next_u64();
  // Uniform in 0 … bound−1 without modulo bias (rejection of the short top range); bound must be > 0.
  uint64_t uniform_below(uint64_t bound);

 private:
  void refill();

  std::array<uint32_t, 16> input_{};
  std::array<uint32_t, 16> block_{};
  size_t next_word_ = 16;
};

}  // namespace engine
