// The per-pixel white balance of the temperature and tint sliders: the colour, in linear sRGB, adapted
// from D65 to the white that the sliders pick, and faded out towards black and white. Linear ProPhoto
// pixels in and out.
#pragma once

#include <array>

#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"
#include "portrait_retouching/shared/white_balance_adaptation.h"

namespace engine {

// Temperature or tint above 1e-5 in magnitude.
bool white_balance_active(const RetouchParams& params);

// The adaptation for one pair of slider values, in linear sRGB.
struct PreparedWhiteBalance {
  Matrix3f adaptation{};
};

// Temperature and tint are clamped to -1..1.
PreparedWhiteBalance prepare_white_balance(float temperature, float tint);
// Black and white stay as they are.
Rgb3f white_balance_pixel(const PreparedWhiteBalance& prepared, Rgb3f pixel);
// The same, preparing the sliders for this one pixel.
Rgb3f white_balance_pixel(Rgb3f pixel, float temperature, float tint);
// white_balance_pixel on every pixel of a copy, the sliders prepared once.
WorkingRgb apply_white_balance(const WorkingRgb& image, float temperature, float tint);

// The adaptation alone on an sRGB-encoded colour, before the fade: decoded, adapted, clamped to 0..1 and
// encoded again.
Rgb3f white_balance_adapted(const PreparedWhiteBalance& prepared, Rgb3f encoded);

}  // namespace engine
