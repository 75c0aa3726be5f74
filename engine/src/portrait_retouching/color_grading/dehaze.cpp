/*
 * Estimates the haze brightness as one number for the whole image. dehaze_params shrinks the
 * image, applies calibration, white balance and exposure in that order, and hands the result to
 * dehaze_airlight. There the pixels with the highest minimum channel are selected and their
 * luminance averaged. The reduced copy is the only image modified.
 */
#include "portrait_retouching/color_grading/dehaze.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "portrait_retouching/color_grading/grading_math.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

bool dehaze_calibration_active(const RetouchParams& p) {
  const std::array values = {p.calib_shadow_tint, p.calib_red_hue,  p.calib_red_sat, p.calib_green_hue,
                             p.calib_green_sat,   p.calib_blue_hue, p.calib_blue_sat};
  return std::any_of(values.begin(), values.end(), [](float v) { return std::fabs(v) >= kGradingNeutral; });
}

void dehaze_white_balance_in_place(WorkingRgb& image, const RetouchParams& p, const ColourStepsBeforeDehaze& steps) {
  // Keeps the sliders within the -1..1 that the white_balance callback is specified for.
  const float temperature = std::clamp(p.global_temperature, -1.0f, 1.0f);
  const float tint = std::clamp(p.global_tint, -1.0f, 1.0f);
  for (std::size_t i = 0; i + 2 < image.data.size(); i += 3) {
    const Rgb3f out = steps.white_balance({image.data[i], image.data[i + 1], image.data[i + 2]}, temperature, tint);
    std::copy(out.begin(), out.end(), image.data.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace

float dehaze_airlight(const WorkingRgb& reduced, float exposure_gain) {
  const std::size_t n = std::size_t{reduced.width} * reduced.height;
  if (n == 0) return 1.0f;
  const Matrix3f& to_srgb = prophoto_to_srgb_matrix();
  std::vector<float> dark = zeroed_vector<float>(n);
  std::vector<float> luminance = zeroed_vector<float>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Rgb3f v = {reduced.data[3 * i] * exposure_gain, reduced.data[3 * i + 1] * exposure_gain,
                     reduced.data[3 * i + 2] * exposure_gain};
    // The minimum is taken over the pixel's own ProPhoto channels, whereas the luminance below
    // needs linear sRGB because its weights belong to those primaries.
    dark[i] = std::min({v[0], v[1], v[2]});
    const Rgb3f s = grading_apply_matrix(to_srgb, v);
    luminance[i] = 0.2126f * s[0] + 0.7152f * s[1] + 0.0722f * s[2];
  }
  std::vector<float> sorted = dark;
  std::sort(sorted.begin(), sorted.end());
  // Aims at the top thousandth: 600000 pixels give j = 600. The minimum of 1 keeps sorted[n - j]
  // inside the array for small images.
  const std::size_t j = std::max<std::size_t>(1, 3 * n / 3000);
  const float threshold = sorted[n - j];
  double sum = 0.0;
  std::size_t counted = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Ties with the threshold all count, so more than j pixels may be averaged; in a uniform image
    // every pixel is.
    if (dark[i] >= threshold) {
      sum += luminance[i];
      ++counted;
    }
  }
  const float airlight = counted == 0 ? 1.0f : static_cast<float>(sum / static_cast<double>(counted));
  // The lower bound stops a dark image from reporting an airlight near 0.
  return std::clamp(airlight, 0.2f, 1.0f);
}

float dehaze_params(const WorkingRgb& image, const RetouchParams& params, const ColourStepsBeforeDehaze& steps) {
  if (image.width == 0 || image.height == 0) return 1.0f;
  WorkingRgb reduced = working_rgb_downscale_1024(image);
  // The order matters, since white balance must act on calibrated pixels.
  if (dehaze_calibration_active(params)) reduced = steps.calibrate(reduced, params);
  if (grading_active(params.global_temperature) || grading_active(params.global_tint)) {
    dehaze_white_balance_in_place(reduced, params, steps);
  }
  // Exposure is in stops: 1 doubles the values and -1 halves them.
  const float gain = grading_active(params.exposure) ? std::exp2(params.exposure) : 1.0f;
  return dehaze_airlight(reduced, gain);
}

}  // namespace engine
