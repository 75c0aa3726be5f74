#include "portrait_retouching/color_grading/grade_working_rgb.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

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

namespace {

// The image a grading run stands on: the caller's, read until a module writes a new one, or, when the caller
// handed it over, owned from the start, so that a module that rewrites its input takes it over and the
// caller's image goes as soon as the next one is made.
class GradingImage {
 public:
  explicit GradingImage(const WorkingRgb& borrowed) : borrowed_(&borrowed) {}
  explicit GradingImage(WorkingRgb&& owned) : current_(std::move(owned)) {}

  const WorkingRgb& latest() const { return current_ ? *current_ : *borrowed_; }
  // Whether the latest image is this run's own, to be rewritten rather than read.
  bool owns_latest() const { return current_.has_value(); }
  // The latest image to rewrite: taken over when owned, else a copy of the caller's.
  WorkingRgb take() {
    if (current_) return std::move(*current_);
    return WorkingRgb{advised_copy(borrowed_->data), borrowed_->width, borrowed_->height};
  }
  void replace(WorkingRgb next) { current_ = std::move(next); }
  WorkingRgb result() { return current_ ? std::move(*current_) : *borrowed_; }

 private:
  const WorkingRgb* borrowed_ = nullptr;
  std::optional<WorkingRgb> current_;
};

// Each module reads the previous module's output; a borrowed input is copied only when no module runs, so a
// graded image is not preceded by a serial copy into fresh memory. The modules that rewrite the image they
// are given take the previous output over, and a copy of a borrowed input only when they run first.
WorkingRgb grade(GradingImage image, const RetouchParams& params, GradingFormulas formulas) {
  // The airlight estimate reads the input ahead of every module.
  const float airlight = grading_airlight(image.latest(), params);
  const CalibrationValues calibration = calibration_values(params);
  if (calibration_active(calibration)) image.replace(apply_calibration(image.latest(), calibration));
  if (white_balance_active(params)) {
    image.replace(apply_white_balance(image.latest(), params.global_temperature, params.global_tint));
  }
  if (tone_block_active(params)) {
    // A borrowed input is read where it is rather than copied to be written over.
    image.replace(image.owns_latest() ? apply_tone_block(image.take(), params, airlight, formulas)
                                      : tone_block_of(image.latest(), params, airlight, formulas));
  } else if (formulas == GradingFormulas::gpu) {
    // The GPU's curve pass runs on every image and its lookups stop at 1.
    WorkingRgb clamped = image.take();
    for (float& v : clamped.data) v = std::min(v, 1.0f);
    image.replace(std::move(clamped));
  }
  if (hsl_active(params)) image.replace(apply_hsl(image.take(), params, formulas));
  if (color_editor_active(params)) image.replace(apply_color_editor(image.latest(), params));
  if (grading_wheels_active(params)) image.replace(apply_grading_wheels(image.take(), params, formulas));
  if (detail_active(params)) image.replace(apply_detail(image.take(), params, formulas));
  if (grain_active(params)) image.replace(apply_grain(image.latest(), params.grain_amount));
  if (lens_active(params)) image.replace(apply_lens_corrections(image.latest(), params));
  return image.result();
}

}  // namespace

WorkingRgb grade_working_rgb(const WorkingRgb& image, const RetouchParams& params, GradingFormulas formulas) {
  return grade(GradingImage(image), params, formulas);
}

WorkingRgb grade_working_rgb(WorkingRgb&& image, const RetouchParams& params, GradingFormulas formulas) {
  return grade(GradingImage(std::move(image)), params, formulas);
}

}  // namespace engine
