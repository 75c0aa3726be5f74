// The per-eye brightening passes: the eye white brightened and neutralised, the iris given contrast and
// saturation, the whole eye sharpened. Each visits only the mask's box inside the eye region.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "bridge/array2f32.h"
#include "face/eyes/eye_region_masks.h"
#include "image/working_rgb.h"

namespace engine {

// CIE L*a*b* (D65) of a linear sRGB colour and back, clamped to 0..1.
Rgb3f eye_srgb_to_lab(Rgb3f linear);
Rgb3f eye_lab_to_srgb(Rgb3f lab);

// A mask over a part of the image: row r, column c of `values` lies on image pixel
// (first_row + r, first_column + c); zero elsewhere.
struct PlacedEyeMask {
  const bridge::Array2F32& values;
  uint32_t first_row = 0;
  uint32_t first_column = 0;
};

// Each changes the image in place; the error, before any change, only for a mask whose values do not fill
// its rows × columns.
std::expected<void, std::string> eye_brighten_lab_b_in_place(WorkingRgb& image, PlacedEyeMask mask,
                                                             const std::optional<MaskRect>& region, float amount);
std::expected<void, std::string> eye_brighten_lab_a_in_place(WorkingRgb& image, PlacedEyeMask mask,
                                                             const std::optional<MaskRect>& region, float amount);
std::expected<void, std::string> eye_sharpen_cpu_in_place(WorkingRgb& image, PlacedEyeMask mask,
                                                          const std::optional<MaskRect>& region, float amount);

// The same on a copy, with a mask of the image's size.
std::expected<WorkingRgb, std::string> eye_brighten_lab_b(const WorkingRgb& image, const bridge::Array2F32& mask,
                                                          const std::optional<MaskRect>& region, float amount);
std::expected<WorkingRgb, std::string> eye_brighten_lab_a(const WorkingRgb& image, const bridge::Array2F32& mask,
                                                          const std::optional<MaskRect>& region, float amount);
std::expected<WorkingRgb, std::string> eye_sharpen_cpu(const WorkingRgb& image, const bridge::Array2F32& mask,
                                                       const std::optional<MaskRect>& region, float amount);

}  // namespace engine
