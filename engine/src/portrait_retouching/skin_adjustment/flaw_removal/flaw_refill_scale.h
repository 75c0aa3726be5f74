// The scale the flaw refill runs at: a large image (an export's face crop, a whole photo's body pass) is
// refilled on a copy reduced by a whole factor to at most 1536 pixels a side, about the size a preview's
// face crop has, so that a hole spans as many tiles as in the preview and is filled from the same
// surroundings; the smooth refill is then read back at full size by bilinear sampling.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

inline constexpr uint32_t kFlawRefillSide = 1536;

// ⌈longer side / 1536⌉, at least 1.
uint32_t flaw_refill_factor(uint32_t width, uint32_t height);

// Signed image planes (3 × width × height) with their keep map (1 keep, 0 refill entirely).
struct FlawPlanes {
  std::vector<float> planes;
  std::vector<float> keep;
  uint32_t width = 0;
  uint32_t height = 0;
};

// ⌈width / factor⌉ × ⌈height / factor⌉: each cell the mean colour of its block and the least keep value of
// it, so a hole anywhere in a block makes the cell a hole.
FlawPlanes reduce_flaw_planes(std::span<const float> planes, std::span<const float> keep, uint32_t width,
                              uint32_t height, uint32_t factor);

// Channel c of a working-scale plane set (3 × width × height) at full-size pixel (x, y) of an image
// `factor` times larger, bilinear between cell centres and held at the borders; factor 1 reads the cell.
float sample_flaw_refill(std::span<const float> planes, uint32_t width, uint32_t height, uint32_t factor,
                         std::size_t c, uint32_t x, uint32_t y);

}  // namespace engine
