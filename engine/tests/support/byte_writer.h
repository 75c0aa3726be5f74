// Appending integers and text to the byte buffers the fixture writers build files in.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::testing {

// Appends 16-bit and 32-bit integers, in big-endian or little-endian order, and plain text to the
// end of a caller's vector. The 32-bit forms call the 16-bit ones twice, so the order of the
// halves must match the order of the bytes.
inline void put_be16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

inline void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  put_be16(out, static_cast<uint16_t>(v >> 16));
  put_be16(out, static_cast<uint16_t>(v));
}

inline void put_le16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put_le32(std::vector<uint8_t>& out, uint32_t v) {
  put_le16(out, static_cast<uint16_t>(v));
  put_le16(out, static_cast<uint16_t>(v >> 16));
}

// Adds neither a length nor a terminating zero.
inline void put_text(std::vector<uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace engine::testing
