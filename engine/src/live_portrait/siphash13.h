// SipHash-1-3 (one compression round, three finalisation rounds) with both keys 0: a fast 64-bit content
// hash for cache keys, the same function as the string hash of CPython 3.11+ with PYTHONHASHSEED=0.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

class SipHash13 {
 public:
  void update(std::span<const uint8_t> bytes);
  void update_u32_le(uint32_t value);
  void update_u64_le(uint64_t value);
  uint64_t finish() const;

 private:
  void compress(uint64_t block);

  uint64_t v0_ = 0x736f6d6570736575ULL, v1_ = 0x646f72616e646f6dULL, v2_ = 0x6c7967656e657261ULL,
           v3_ = 0x7465646279746573ULL;
  uint64_t tail_ = 0;
  uint64_t length_ = 0;
};

uint64_t siphash13(std::span<const uint8_t> bytes);

}  // namespace engine
