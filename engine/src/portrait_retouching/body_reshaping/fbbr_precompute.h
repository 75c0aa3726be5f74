// The body flow model's output for one photo with the geometry of the person crop it covers.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

inline constexpr uint32_t kBodyFlowSide = 256;

struct FbbrPrecompute {
  // 256 rows × 256 columns × (dx, dy), in units of the padded crop's size.
  std::vector<float> flow;
  uint32_t roi_top = 0;
  uint32_t roi_left = 0;
  uint32_t roi_width = 0;
  uint32_t roi_height = 0;
  uint32_t paded_roi_w = 0;  // roi_width + 2 × roi_width_pad
  uint32_t paded_roi_h = 0;  // roi_height + 2 × roi_height_pad
  uint32_t roi_width_pad = 0;   // roi_width / 20
  uint32_t roi_height_pad = 0;  // roi_height / 20
  uint32_t img_w = 0;
  uint32_t img_h = 0;
  bool operator==(const FbbrPrecompute&) const = default;
};

}  // namespace engine
