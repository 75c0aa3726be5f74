// The retouch engine's GPU operations. Each answers an error until its compute pipeline exists; callers
// ask gpu_context_available first and fall back to their CPU path on any error.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace engine {

// One (face, class) entry of the mask expansion: the image-to-face-space coefficients and where its
// 512 × 512 mask starts in the concatenated mask data.
struct ExpandCombineAffine {
  float fwd00 = 0.0f;
  float fwd01 = 0.0f;
  float fwd02 = 0.0f;
  float fwd10 = 0.0f;
  float fwd11 = 0.0f;
  float fwd12 = 0.0f;
  uint32_t mask_offset = 0;
};

struct ExpandCombineRegion {
  uint32_t image_width = 0;
  uint32_t image_height = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// The region's maximum over all entries of their nearest mask samples, width × height row-major.
std::expected<std::vector<float>, std::string> gpu_expand_combine(std::span<const float> mask_data,
                                                                  std::span<const ExpandCombineAffine> affines,
                                                                  const ExpandCombineRegion& region);

}  // namespace engine
