// Dodge-and-burn skin evening of one face: a gray layer lighter than 0.5 where the skin is darker than an
// edge-preserving base and darker where it is lighter, blended in soft-light mode under the skin mask.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "image/float_grid.h"
#include "image/working_rgb.h"
#include "portrait_retouching/shared/face_parsing_entry.h"

namespace engine {

// The skin probability minus the strongest feature class (brows, eyes, nose, lips) at each region pixel,
// floored at 0; a region of width × height whose top-left pixel is (x0, y0) in the image.
FloatGrid neutral_gray_face_mask(uint32_t width, uint32_t height, int32_t x0, int32_t y0,
                                 const FaceParsingEntry& parsing);

// The base and detail radii of a region, from its smaller side.
struct NeutralGrayRadii {
  uint32_t base = 0;
  uint32_t detail = 0;
};
NeutralGrayRadii neutral_gray_radii(uint32_t width, uint32_t height);

// The gray value of a smoothed detail: 0.5 + detail, kept within 0.26..0.74.
float neutral_gray_value(float smoothedDetail);

// The region evened at strength 0..1 under the mask (height × width); "neutral gray mask 尺寸与 ROI 不一致"
// for a mask of another size.
std::expected<WorkingRgb, std::string> neutral_gray_smooth(const WorkingRgb& region, const FloatGrid& mask,
                                                           float strength);

}  // namespace engine
