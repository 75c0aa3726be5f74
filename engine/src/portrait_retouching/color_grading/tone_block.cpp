#include "portrait_retouching/color_grading/tone_block.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "portrait_retouching/color_grading/clarity.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/tone_planes.h"
#include "portrait_retouching/params/clamp_retouch_params.h"
#include "runtime/huge_pages.h"

namespace engine {

WorkingRgb apply_tone_block(WorkingRgb image, const RetouchParams& params, float airlight,
                            GradingFormulas formulas) {
  {
    // The planes are released before clarity allocates its own. The tone pass writes every value, so they
    // are not zero-filled first.
    const std::size_t count = std::size_t{image.width} * image.height;
    const std::array storage = {advised_scratch<float>(count), advised_scratch<float>(count),
                                advised_scratch<float>(count)};
    tone_pass_into(image, params, airlight, formulas, {storage[0].get(), storage[1].get(), storage[2].get()});
    const EncodedPlaneView planes(storage[0].get(), storage[1].get(), storage[2].get(), image.width, image.height);
    std::optional<ToneEqualizerLevels> levels;
    if (grading_active(params.highlights) || grading_active(params.shadows)) {
      levels = shadows_highlights_levels(planes, params);
    }
    std::optional<ToneCurveTables> tables;
    if (!curves_are_identity(params)) tables = tone_curve_tables(params);
    finish_tone_planes_into(planes, levels ? &*levels : nullptr, tables ? &*tables : nullptr, params, formulas,
                            image);
  }
  if (grading_active(params.clarity)) return apply_clarity(std::move(image), params.clarity);
  return image;
}

}  // namespace engine
