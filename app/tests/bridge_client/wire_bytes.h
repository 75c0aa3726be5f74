// Expected bridge messages spelled out byte by byte, independently of the codec under test: each value
// is written little-endian in the width of its type word.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace test_support {

class WireBytes {
 public:
  WireBytes& u8(uint8_t value) { return little(value, 1); }
  WireBytes& boolean(bool value) { return u8(value ? 1 : 0); }
  WireBytes& u32(uint32_t value) { return little(value, 4); }
  WireBytes& i32(int32_t value) { return little(static_cast<uint32_t>(value), 4); }
  WireBytes& u64(uint64_t value) { return little(value, 8); }
  WireBytes& f32(float value) { return u32(std::bit_cast<uint32_t>(value)); }
  WireBytes& f64(double value) { return u64(std::bit_cast<uint64_t>(value)); }
  WireBytes& count(size_t n) { return i32(static_cast<int32_t>(n)); }
  WireBytes& str(std::string_view text) {
    count(text.size());
    _bytes.insert(_bytes.end(), text.begin(), text.end());
    return *this;
  }
  WireBytes& bytes(const std::vector<uint8_t>& block) {
    count(block.size());
    _bytes.insert(_bytes.end(), block.begin(), block.end());
    return *this;
  }
  WireBytes& absent() { return u8(0); }
  WireBytes& optF32(std::optional<float> value) { return value ? u8(1).f32(*value) : absent(); }
  WireBytes& optU32(std::optional<uint32_t> value) { return value ? u8(1).u32(*value) : absent(); }
  // A success reply starts with 0.
  WireBytes& success() { return u8(0); }

  operator std::vector<uint8_t>() const { return _bytes; }  // NOLINT: used where a message is expected

 private:
  WireBytes& little(uint64_t value, int width) {
    for (int i = 0; i < width; ++i) _bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }

  std::vector<uint8_t> _bytes;
};

// A ClusterProgress item of a stream.
inline std::vector<uint8_t> progressItem(std::string_view stage, uint64_t current, uint64_t total, double progress,
                                         std::string_view text) {
  return WireBytes().success().str(stage).u64(current).u64(total).f64(progress).str(text);
}

}  // namespace test_support
