// Layer names: the Pascal name of a layer record and the Unicode name of its "luni" block, as UTF-8.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace engine::psd {

// UTF-8 bytes are kept; any other bytes are read as Latin-1, so every name comes out as valid UTF-8.
std::string pascal_name_to_utf8(std::span<const uint8_t> bytes);

// u32 count of UTF-16 code units, then the big-endian units; trailing NULs dropped, unpaired surrogates
// replaced by U+FFFD.
std::expected<std::string, std::string> read_unicode_name(std::span<const uint8_t> data);

}  // namespace engine::psd
