#include "portrait_retouching/color_grading/tone_block.h"

#include "portrait_retouching/color_grading/clarity.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/tone_planes.h"
#include "portrait_retouching/params/clamp_retouch_params.h"

namespace engine {

WorkingRgb apply_tone_block(const WorkingRgb& image, const RetouchParams& params, float airlight) {
  WorkingRgb toned;
  {
    // The planes are released before clarity allocates its own.
    EncodedPlanes planes = tone_pass(image, params, airlight);
    if (grading_active(params.highlights) || grading_active(params.shadows)) shadows_highlights(planes, params);
    if (!curves_are_identity(params)) apply_tone_curves(planes, tone_curve_tables(params));
    toned = vibrance_saturation_decode(planes, params);
  }
  if (grading_active(params.clarity)) return apply_clarity(toned, params.clarity);
  return toned;
}

}  // namespace engine
