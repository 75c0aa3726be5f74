// The LZW encoder of PDF's LZWDecode filter with its default EarlyChange of 1.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// Codes are written most significant bit first, 9 to 12 bits wide, starting with a clear code and ending
// with the end-of-data code; the table starts over (after a clear code) before it outgrows 12 bits.
std::vector<uint8_t> lzw_encode(std::span<const uint8_t> data);

}  // namespace engine
