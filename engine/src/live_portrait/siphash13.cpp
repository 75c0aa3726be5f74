/*
 * Hashes a byte stream piece by piece into 64 bits, mixing eight-byte little-endian blocks into
 * four state words. Bytes that do not fill a block wait in tail_, and length_ gives both the total
 * and the next free slot there, so the result does not depend on how the input is split over
 * calls.
 */
#include "live_portrait/siphash13.h"

#include <bit>

namespace engine {

namespace {

struct SipState {
  uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
};

}  // namespace

void SipHash13::compress(uint64_t block) {
  SipState s{v0_, v1_, v2_, v3_};
  s.v3 ^= block;
  s.round();
  s.v0 ^= block;
  v0_ = s.v0, v1_ = s.v1, v2_ = s.v2, v3_ = s.v3;
}

void SipHash13::update(std::span<const uint8_t> bytes) {
  // Whole blocks straight from the input while no partial block is pending.
  while (length_ % 8 == 0 && bytes.size() >= 8) {
    uint64_t block = 0;
    // Going from the highest index down leaves bytes[0] in the low 8 bits, whatever the byte order
    // of the host.
    for (int i = 7; i >= 0; --i) block = (block << 8) | bytes[static_cast<size_t>(i)];
    compress(block);
    length_ += 8;
    bytes = bytes.subspan(8);
  }
  for (uint8_t byte : bytes) {
    // After 10 bytes the next one has slot 2 and is shifted by 16 bits.
    tail_ |= uint64_t{byte} << (8 * (length_ % 8));
    ++length_;
    if (length_ % 8 == 0) {
      compress(tail_);
      tail_ = 0;
    }
  }
}

void SipHash13::update_u32_le(uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    const uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
    update({&byte, 1});
  }
}

void SipHash13::update_u64_le(uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    const uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
    update({&byte, 1});
  }
}

// Works on a copy of the state, so more input may follow and a later call covers all of it.
uint64_t SipHash13::finish() const {
  SipState s{v0_, v1_, v2_, v3_};
  // At most 7 bytes are pending, so the top byte is free for the length modulo 256.
  const uint64_t last = tail_ | (length_ << 56);
  s.v3 ^= last;
  s.round();
  s.v0 ^= last;
  s.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

uint64_t siphash13(std::span<const uint8_t> bytes) {
  SipHash13 hash;
  hash.update(bytes);
  return hash.finish();
}

}  // namespace engine
