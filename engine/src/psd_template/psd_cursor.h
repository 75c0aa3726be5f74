// Bounds-checked big-endian reading over the bytes of a PSD file held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace engine::psd {

// Every read names what it was reading, so a truncated file says where it ended.
class PsdCursor {
 public:
  explicit PsdCursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }

  std::expected<uint8_t, std::string> u8(std::string_view what);
  std::expected<uint16_t, std::string> u16(std::string_view what);
  std::expected<int16_t, std::string> i16(std::string_view what);
  std::expected<uint32_t, std::string> u32(std::string_view what);
  std::expected<int32_t, std::string> i32(std::string_view what);
  // The next `count` bytes, which stay owned by the file's buffer.
  std::expected<std::span<const uint8_t>, std::string> bytes(uint64_t count, std::string_view what);
  std::expected<void, std::string> skip(uint64_t count, std::string_view what);
  // A section of the file that starts with its u32 length: the section's bytes, the cursor moved past it.
  std::expected<std::span<const uint8_t>, std::string> length_prefixed(std::string_view what);

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

// "PSD 文件被截断: {what}".
std::string truncated(std::string_view what);

}  // namespace engine::psd
