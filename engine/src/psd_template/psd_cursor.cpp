/*
 * Every read goes through bytes(), the one place that checks the bounds and advances the position.
 * The integer readers assemble big-endian values from the span it returns, and the signed ones
 * reinterpret the unsigned result.
 */
#include "psd_template/psd_cursor.h"

#include <fmt/format.h>

namespace engine::psd {

std::string truncated(std::string_view what) { return fmt::format("PSD 文件被截断: {}", what); }

std::expected<std::span<const uint8_t>, std::string> PsdCursor::bytes(uint64_t count, std::string_view what) {
  // Compared in 64 bits before the count is narrowed to size_t. A refused read leaves the position
  // where it was.
  if (count > remaining()) return std::unexpected(truncated(what));
  const auto out = bytes_.subspan(position_, static_cast<size_t>(count));
  position_ += static_cast<size_t>(count);
  return out;
}

std::expected<void, std::string> PsdCursor::skip(uint64_t count, std::string_view what) {
  auto skipped = bytes(count, what);
  if (!skipped) return std::unexpected(std::move(skipped.error()));
  return {};
}

std::expected<uint8_t, std::string> PsdCursor::u8(std::string_view what) {
  auto b = bytes(1, what);
  if (!b) return std::unexpected(std::move(b.error()));
  return (*b)[0];
}

std::expected<uint16_t, std::string> PsdCursor::u16(std::string_view what) {
  auto b = bytes(2, what);
  if (!b) return std::unexpected(std::move(b.error()));
  // The bytes 01 2C give 300.
  return static_cast<uint16_t>(((*b)[0] << 8) | (*b)[1]);
}

std::expected<int16_t, std::string> PsdCursor::i16(std::string_view what) {
  auto value = u16(what);
  if (!value) return std::unexpected(std::move(value.error()));
  // FF FF becomes -1, the id of the transparency channel.
  return static_cast<int16_t>(*value);
}

std::expected<uint32_t, std::string> PsdCursor::u32(std::string_view what) {
  auto b = bytes(4, what);
  if (!b) return std::unexpected(std::move(b.error()));
  return (uint32_t{(*b)[0]} << 24) | (uint32_t{(*b)[1]} << 16) | (uint32_t{(*b)[2]} << 8) | uint32_t{(*b)[3]};
}

std::expected<int32_t, std::string> PsdCursor::i32(std::string_view what) {
  auto value = u32(what);
  if (!value) return std::unexpected(std::move(value.error()));
  return static_cast<int32_t>(*value);
}

std::expected<std::span<const uint8_t>, std::string> PsdCursor::length_prefixed(std::string_view what) {
  auto length = u32(what);
  if (!length) return std::unexpected(std::move(length.error()));
  // If the section is longer than the file, the cursor stays just after the length field, since
  // only that read succeeded.
  return bytes(*length, what);
}

}  // namespace engine::psd
