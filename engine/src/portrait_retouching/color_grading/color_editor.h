// One user-chosen hue range shifted in hue, saturation and lightness, with a soft edge.
#pragma once

#include "image/working_rgb.h"
#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// Weight of a hue `dist` degrees from the centre: 1 inside half the range, a cosine edge out to the range
// widened by the smoothness, 0 beyond.
float color_editor_hue_weight(float dist, float range, float smoothness);

// Any of the hue, saturation and lightness shifts above 1e-5 in magnitude.
bool color_editor_active(const RetouchParams& params);
WorkingRgb apply_color_editor(const WorkingRgb& image, const RetouchParams& params);

}  // namespace engine
