// Byte sizes written as text in the PDF writer's settings ("2MB").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// A whole number followed by B, KB, MB or GB in any letter case (powers of 1024; no unit means bytes).
// None for anything else, or a size beyond 64 bits.
std::optional<uint64_t> parse_byte_size(std::string_view text);

}  // namespace engine
