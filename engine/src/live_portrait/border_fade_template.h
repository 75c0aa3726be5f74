// The feathered 512 × 512 grey mask that every pasted face crop fades out with: 255 on the square
// [16, 496]², falling linearly to 0 over a 16-pixel border, with rounded corners. Generated from its formula.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

inline constexpr uint32_t kBorderFadeTemplateSide = 512;

// floor(255 · (1 − r / 16)) clamped to 0..255, r the Euclidean distance of (x, y) from [16, 496]².
uint8_t border_fade_template_value(uint32_t x, uint32_t y);

// All 512 × 512 values, row-major (index y · 512 + x); built on first use and constant afterwards.
std::span<const uint8_t> border_fade_template();

}  // namespace engine
