/*
 * Turns slider values into keypoint offsets, head angles and text. expression_offsets sums small
 * tables of coefficients, each scaled by a slider or a mix of two, so sliders that share a
 * coordinate add up. The neutral test and the settings text both walk the list from
 * expression_slider_values, which keeps them in agreement on what counts as an edit.
 */
#include "live_portrait/expression_offsets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include <fmt/format.h>

namespace engine {

namespace {

enum ExprAxis : size_t { kExprX = 0, kExprY = 1, kExprZ = 2 };

struct ExprOffset {
  size_t keypoint;
  ExprAxis axis;
  float coefficient;
};

void add_expression_offsets(LpArray& offsets, float value, std::initializer_list<ExprOffset> table) {
  // Values lie as x, y, z per keypoint, so keypoint 20 on Y is index 61. Adding rather than
  // assigning lets tables overlap: smile 1 and eee 2 together leave -0.01 - 0.002 = -0.012 there.
  // Keypoints must stay below 21.
  for (const ExprOffset& o : table) offsets.values[3 * o.keypoint + o.axis] += o.coefficient * value;
}

// Values 1 to 13: everything but the crop factor.
std::array<float, 13> expression_slider_values(const ExpressionControls& c) {
  // The order fixes each value's place in the settings text, so moving an entry changes the text
  // of existing settings.
  return {c.rotate_pitch, c.rotate_yaw, c.rotate_roll, c.blink, c.eyebrow, c.wink_left, c.wink_right,
          c.pupil_x,      c.pupil_y,    c.aaa,         c.eee,   c.woo,     c.smile};
}

}  // namespace

LpArray expression_offsets(const ExpressionControls& c) {
  LpArray d{{1, 21, 3}, std::vector<float>(kLpKeypointValues, 0.0f)};
  add_expression_offsets(d, c.smile, {{20, kExprY, -0.01f}, {14, kExprY, -0.02f}, {17, kExprY, 0.0065f},
                                      {17, kExprZ, 0.003f}, {13, kExprY, -0.00275f}, {16, kExprY, -0.00275f},
                                      {3, kExprY, -0.0035f}, {7, kExprY, -0.0035f}});
  add_expression_offsets(d, c.aaa, {{19, kExprY, 0.001f}, {19, kExprZ, 0.0001f}, {17, kExprY, -0.0001f}});
  add_expression_offsets(d, c.eee, {{20, kExprZ, -0.001f}, {20, kExprY, -0.001f}, {14, kExprY, -0.001f}});
  add_expression_offsets(d, c.woo, {{14, kExprY, 0.001f}, {3, kExprY, -0.0005f}, {7, kExprY, -0.0005f},
                                    {17, kExprZ, -0.0005f}});
  add_expression_offsets(d, c.wink_right, {{11, kExprY, 0.001f}, {13, kExprY, -0.0003f}, {17, kExprX, 0.0003f},
                                           {17, kExprY, 0.0003f}, {3, kExprY, -0.0003f}});
  add_expression_offsets(d, c.wink_left, {{15, kExprY, 0.001f}, {16, kExprY, -0.0003f}, {17, kExprX, -0.0003f},
                                          {17, kExprY, 0.0003f}, {7, kExprY, -0.0003f}});
  // The larger coefficient changes keypoint with the direction: 10 moves keypoint 11 by 0.007 and
  // 15 by 0.01, while -10 moves them by -0.01 and -0.007.
  if (c.pupil_x > 0.0f) {
    add_expression_offsets(d, c.pupil_x, {{11, kExprX, 0.0007f}, {15, kExprX, 0.001f}});
  } else {
    add_expression_offsets(d, c.pupil_x, {{11, kExprX, 0.001f}, {15, kExprX, 0.0007f}});
  }
  add_expression_offsets(d, c.pupil_y, {{11, kExprY, -0.001f}, {15, kExprY, -0.001f}});
  // The vertical pupil slider also acts on the blink table at half strength and opposite sign.
  // With blink 0 and pupil_y 10, keypoint 11 gets -0.01 from the table above and 0.005 from this
  // one, so -0.005 on Y.
  const float eyes = c.blink - 0.5f * c.pupil_y;
  add_expression_offsets(d, eyes, {{11, kExprY, -0.001f}, {13, kExprY, 0.0003f}, {15, kExprY, -0.001f},
                                   {16, kExprY, 0.0003f}, {1, kExprY, -0.00025f}, {2, kExprY, 0.00025f}});
  if (c.eyebrow > 0.0f) {
    add_expression_offsets(d, c.eyebrow, {{1, kExprY, 0.001f}, {2, kExprY, -0.001f}});
  } else {
    // The lowering side also moves X and uses a smaller Y coefficient: -10 puts 0.01 on X and
    // -0.003 on Y of keypoint 1.
    add_expression_offsets(d, c.eyebrow,
                           {{1, kExprX, -0.001f}, {2, kExprX, 0.001f}, {1, kExprY, 0.0003f}, {2, kExprY, -0.0003f}});
  }
  return d;
}

HeadAngles expression_angles(HeadAngles face, const ExpressionControls& c) {
  // Pitch and yaw sliders are subtracted but roll is added. A left wink of 10 adds one degree to
  // yaw and roll, and equal winks cancel out.
  return {face.pitch - c.rotate_pitch - 0.05f * c.aaa, face.yaw - c.rotate_yaw + 0.1f * c.wink_left - 0.1f * c.wink_right,
          face.roll + c.rotate_roll + 0.1f * c.wink_left - 0.1f * c.wink_right};
}

bool expression_controls_neutral(const ExpressionControls& c) {
  for (float v : expression_slider_values(c)) {
    if (v != 0.0f) return false;  // NaN compares unequal, so it counts as set
  }
  return true;
}

std::string expression_controls_text(const ExpressionControls& c) {
  std::string text;
  for (float v : expression_slider_values(c)) {
    text += fmt::format("{:.3f}|", v);
  }
  // Each slider value brings its own "|", so the crop factor follows the thirteenth without
  // another separator.
  return text + fmt::format("{:.4f}", c.crop_factor);
}

std::string expression_amount_text(float amount) {
  // An amount of 1.7 gives "1.0000" and -0.2 gives "0.0000", so amounts beyond the range share the
  // text of its ends.
  const float kept = std::isnan(amount) ? amount : std::min(std::max(amount, 0.0f), 1.0f);
  return fmt::format("{:.4f}", kept);
}

}  // namespace engine
