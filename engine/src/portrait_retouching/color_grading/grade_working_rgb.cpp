#include "portrait_retouching/color_grading/grade_working_rgb.h"

#include <algorithm>
#include <array>
#include <optional>

#include "portrait_retouching/color_grading/calibration.h"
#include "portrait_retouching/color_grading/white_balance.h"
#include "portrait_retouching/color_grading/color_editor.h"
#include "portrait_retouching/color_grading/dehaze.h"
#include "portrait_retouching/color_grading/detail.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_wheels.h"
#include "portrait_retouching/color_grading/grain.h"
#include "portrait_retouching/color_grading/hsl.h"
#include "portrait_retouching/color_grading/lens.h"
#include "portrait_retouching/color_grading/tone_block.h"
#include "portrait_retouching/params/clamp_retouch_params.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

// The calibration and white balance of this pipeline, for the airlight estimate. The sliders are folded
// once for the request's own values, which are the ones the estimate passes.
ColourStepsBeforeDehaze grading_steps_before_dehaze(const RetouchParams& params) {
  const float temperature = std::clamp(params.global_temperature, -1.0f, 1.0f);
  const float tint = std::clamp(params.global_tint, -1.0f, 1.0f);
  return {
      .calibrate = [](const WorkingRgb& image,
                      const RetouchParams& p) { return apply_calibration(image, calibration_values(p)); },
      .white_balance =
          [prepared = prepare_white_balance(temperature, tint), temperature, tint](Rgb3f pixel, float t, float s) {
            if (t == temperature && s == tint) return white_balance_pixel(prepared, pixel);
            return white_balance_pixel(pixel, t, s);
          },
  };
}

}  // namespace

float grading_airlight(const WorkingRgb& input, const RetouchParams& params) {
  if (!grading_active(params.dehaze)) return 1.0f;
  // The estimate runs calibration and white balance itself, so it takes the image ahead of them.
  return dehaze_params(input, params, grading_steps_before_dehaze(params));
}

bool tone_block_active(const RetouchParams& p) {
  const std::array values = {p.exposure, p.contrast, p.color_brightness, p.highlights, p.shadows,        p.whites,
                             p.blacks,   p.clarity,  p.dehaze,           p.vibrance,   p.color_saturation};
  return std::any_of(values.begin(), values.end(), grading_active) || !curves_are_identity(p);
}

WorkingRgb grade_working_rgb(const WorkingRgb& image, const RetouchParams& params, GradingFormulas formulas) {
  // Each module reads the previous module's output; the input is copied only when no module runs, so a
  // graded image is not preceded by a serial copy into fresh memory. The modules that rewrite the image
  // they are given take the previous output over, and a copy of the input only when they run first.
  std::optional<WorkingRgb> current;
  const auto latest = [&]() -> const WorkingRgb& { return current ? *current : image; };
  const auto take = [&]() -> WorkingRgb {
    if (current) return std::move(*current);
    return WorkingRgb{advised_copy(image.data), image.width, image.height};
  };
  const CalibrationValues calibration = calibration_values(params);
  if (calibration_active(calibration)) current = apply_calibration(latest(), calibration);
  if (white_balance_active(params)) {
    current = apply_white_balance(latest(), params.global_temperature, params.global_tint);
  }
  if (tone_block_active(params)) {
    current = apply_tone_block(latest(), params, grading_airlight(image, params), formulas);
  } else if (formulas == GradingFormulas::gpu) {
    // The GPU's curve pass runs on every image and its lookups stop at 1.
    current = take();
    for (float& v : current->data) v = std::min(v, 1.0f);
  }
  if (hsl_active(params)) current = apply_hsl(take(), params, formulas);
  if (color_editor_active(params)) current = apply_color_editor(latest(), params);
  if (grading_wheels_active(params)) current = apply_grading_wheels(take(), params, formulas);
  if (detail_active(params)) current = apply_detail(take(), params, formulas);
  if (grain_active(params)) current = apply_grain(latest(), params.grain_amount);
  if (lens_active(params)) current = apply_lens_corrections(latest(), params);
  return current ? std::move(*current) : image;
}

}  // namespace engine
