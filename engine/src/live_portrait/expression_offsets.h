// What the fourteen expression sliders do to a face's motion: fixed offsets of its 21 expression keypoints,
// changed head angles, and the texts that name a slider setting in cache keys.
#pragma once

#include <string>

#include "bridge/records/group_photo_edit.h"
#include "live_portrait/lp_runners.h"

namespace engine {

using ExpressionControls = bridge::OgpExpressionControls;

struct HeadAngles {
  float pitch = 0;  // degrees
  float yaw = 0;
  float roll = 0;
};

// [1, 21, 3]: each slider adds its coefficients times its value to fixed keypoints and axes.
LpArray expression_offsets(const ExpressionControls& controls);

// The face's own angles turned by the rotation sliders, the mouth-open and the winks.
HeadAngles expression_angles(HeadAngles face, const ExpressionControls& controls);

// Whether the first thirteen values are all exactly 0 (−0 too; NaN is not 0): the crop factor alone edits nothing.
bool expression_controls_neutral(const ExpressionControls& controls);

// The thirteen slider values with three decimals and the crop factor with four, joined by "|".
std::string expression_controls_text(const ExpressionControls& controls);
// The sharpen amount within [0, 1] (NaN stays NaN) with four decimals.
std::string expression_amount_text(float amount);

}  // namespace engine
