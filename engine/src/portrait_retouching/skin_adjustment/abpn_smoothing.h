// Skin smoothing with a learned gray layer: values around 0.5, blended in soft-light mode, 0.5 leaving a
// pixel as it is. Predicting a layer is expensive and done once; applying it is one pass per strength.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "image/float_grid.h"
#include "image/working_rgb.h"
#include "portrait_retouching/skin_adjustment/gray_layer.h"

namespace engine {

// The integer box-downscale factors of a region before the 512 × 512 resize, and the size they give.
struct AbpnDownscale {
  uint32_t factor_x = 1;
  uint32_t factor_y = 1;
  uint32_t width = 0;
  uint32_t height = 0;
};
AbpnDownscale abpn_downscale_factors(uint32_t width, uint32_t height);

// Every channel of a [1, C, H', W'] layer resampled bilinearly (unclamped fractions) to [1, C, h, w].
// The layer must hold four dimensions with at least one channel.
GrayLayer abpn_resample_layer(const GrayLayer& layer, uint32_t width, uint32_t height);

// The 500 × 500 border feather map, built once per process.
const FloatGrid& abpn_feather_map();

// The feather map sampled to height × width by the same bilinear rule as the layer.
FloatGrid roi_feather_mask(uint32_t width, uint32_t height);

// The region smoothed with its layer at strength s, feathered towards its border.
WorkingRgb apply_abpn_face(const WorkingRgb& region, const GrayLayer& layer, float strength);
// The same with the feather scaled by `guard` (height × width, 0 keeps a pixel as it is), or the error
// "feature guard 尺寸与 ROI 不一致" for a guard of another size.
std::expected<WorkingRgb, std::string> apply_abpn_face(const WorkingRgb& region, const GrayLayer& layer,
                                                       float strength, const FloatGrid& guard);

// The image smoothed with its layer at strength s where the body mask (height × width) allows, fading
// into the unclipped image over the outer border; "body_mask 尺寸与图不一致" for a mask of another size.
std::expected<WorkingRgb, std::string> apply_abpn_body(const WorkingRgb& image, const GrayLayer& layer,
                                                       const FloatGrid& bodyMask, float strength);

}  // namespace engine
