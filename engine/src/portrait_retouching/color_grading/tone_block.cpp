#include "portrait_retouching/color_grading/tone_block.h"

#include <tbb/task_group.h>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

#include "portrait_retouching/color_grading/clarity.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/tone_planes.h"
#include "portrait_retouching/params/clamp_retouch_params.h"
#include "runtime/huge_pages.h"

namespace engine {

namespace {

// The steps before clarity from `source` into `out`, which may be `source` itself: the tone pass has read all
// of it into the planes before the last step writes. `before_writing` runs just before that step.
void tone_steps_into(const WorkingRgb& source, const RetouchParams& params, float airlight, GradingFormulas formulas,
                     WorkingRgb& out, const std::function<void()>& before_writing) {
  // The planes are released before clarity allocates its own. The tone pass writes every value, so they
  // are not zero-filled first.
  const std::size_t count = std::size_t{source.width} * source.height;
  const std::array storage = {advised_scratch<float>(count), advised_scratch<float>(count),
                              advised_scratch<float>(count)};
  tone_pass_into(source, params, airlight, formulas, {storage[0].get(), storage[1].get(), storage[2].get()});
  const EncodedPlaneView planes(storage[0].get(), storage[1].get(), storage[2].get(), source.width, source.height);
  std::optional<ToneEqualizerLevels> levels;
  if (grading_active(params.highlights) || grading_active(params.shadows)) {
    levels = shadows_highlights_levels(planes, params);
  }
  std::optional<ToneCurveTables> tables;
  if (!curves_are_identity(params)) tables = tone_curve_tables(params);
  before_writing();
  finish_tone_planes_into(planes, levels ? &*levels : nullptr, tables ? &*tables : nullptr, params, formulas, out);
}

WorkingRgb with_clarity(WorkingRgb image, const RetouchParams& params) {
  if (grading_active(params.clarity)) return apply_clarity(std::move(image), params.clarity);
  return image;
}

}  // namespace

WorkingRgb apply_tone_block(WorkingRgb image, const RetouchParams& params, float airlight,
                            GradingFormulas formulas) {
  tone_steps_into(image, params, airlight, formulas, image, [] {});
  return with_clarity(std::move(image), params);
}

WorkingRgb tone_block_of(const WorkingRgb& image, const RetouchParams& params, float airlight,
                         GradingFormulas formulas) {
  // A vector's storage is zero-filled when made, by one thread: the fill runs as a task beside the tone pass
  // and the luminance map rather than ahead of them.
  WorkingRgb out{{}, image.width, image.height};
  tbb::task_group filling;
  filling.run([&] { out.data = zeroed_vector<float>(image.data.size()); });
  tone_steps_into(image, params, airlight, formulas, out, [&] { filling.wait(); });
  return with_clarity(std::move(out), params);
}

}  // namespace engine
