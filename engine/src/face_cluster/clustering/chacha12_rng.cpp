#include "face_cluster/clustering/chacha12_rng.h"

namespace engine {
namespace {

constexpr int kDoubleRounds = 6;

constexpr uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void quarter_round(std::array<uint32_t, 16>& x, int a, int b, int c, int d) {
  x[a] += x[b]; x[d] = rotl(x[d] ^ x[a], 16);
  x[c] += x[d]; x[b] = rotl(x[b] ^ x[c], 12);
  x[a] += x[b]; x[d] = rotl(x[d] ^ x[a], 8);
  x[c] += x[d]; x[b] = rotl(x[b] ^ x[c], 7);
}

uint32_t load_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

ChaCha12Rng::ChaCha12Rng(const Key& key, uint64_t stream) {
  // "expand 32-byte k"
  input_[0] = 0x61707865;
  input_[1] = 0x3320646e;
  input_[2] = 0x79622d32;
  input_[3] = 0x6b206574;
  for (size_t i = 0; i < 8; ++i) input_[4 + i] = load_le32(key.data() + 4 * i);
  input_[12] = 0;
  input_[13] = 0;
  input_[14] = static_cast<uint32_t>(stream);
  input_[15] = static_cast<uint32_t>(stream >> 32);
}

void ChaCha12Rng::refill() {
  block_ = input_;
  for (int i = 0; i < kDoubleRounds; ++i) {
    quarter_round(block_, 0, 4, 8, 12);
    quarter_round(block_, 1, 5, 9, 13);
    quarter_round(block_, 2, 6, 10, 14);
    quarter_round(block_, 3, 7, 11, 15);
    quarter_round(block_, 0, 5, 10, 15);
    quarter_round(block_, 1, 6, 11, 12);
    quarter_round(block_, 2, 7, 8, 13);
    quarter_round(block_, 3, 4, 9, 14);
  }
  for (size_t i = 0; i < 16; ++i) block_[i] += input_[i];
  // 64-bit block counter over words 12 and 13.
  if (++input_[12] == 0) ++input_[13];
  next_word_ = 0;
}

uint32_t ChaCha12Rng::next_u32() {
  if (next_word_ == block_.size()) refill();
  return block_[next_word_++];
}

uint64_t ChaCha12Rng::next_u64() {
  const uint64_t low = next_u32();
  const uint64_t high = next_u32();
  return high << 32 | low;
}

uint64_t ChaCha12Rng::uniform_below(uint64_t bound) {
  // 2^64 mod bound values at the bottom would be drawn once more often than the rest: reject them.
  const uint64_t rejected_below = (0 - bound) % bound;
  for (;;) {
    const uint64_t value = next_u64();
    if (value >= rejected_below) return value % bound;
  }
}

}  // namespace engine
