/*
 * Reduces the landmarks to the few lengths, centres and directions that size and orient the face
 * edits. The scale is the larger of two widths, so it does not collapse when the outline is
 * narrow; half width 100 and eye distance 80 give scale 100, radius 40 and offset 3.
 */
#include "portrait_retouching/face_reshaping/face_frame.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace engine {

FaceFrame measure_face_frame(std::span<const WarpPoint> lm) {
  float right = std::numeric_limits<float>::lowest();
  for (int k : {17, 25, 26, 27, 28, 29, 30, 31, 32, 18, 19, 20, 21, 22, 23}) right = std::max(right, lm[static_cast<std::size_t>(k)].x);
  float left = std::numeric_limits<float>::max();
  for (int k : {1, 9, 10, 11, 12, 13, 14, 15, 16, 2, 3, 4, 5, 6, 7}) left = std::min(left, lm[static_cast<std::size_t>(k)].x);
  FaceFrame frame;
  frame.half_width = (right - left) / 2.0f;
  frame.scale = std::max(frame.half_width, length(lm[93] - lm[35]));
  frame.base_radius = 0.4f * frame.scale;
  frame.offset = 0.03f * frame.scale;
  frame.centre = (lm[35] + lm[93] + lm[80]) / 3.0f;
  frame.eye_mid = (lm[35] + lm[93]) / 2.0f;
  const WarpPoint v = frame.eye_mid - lm[0];
  frame.axis_length = length(v);
  // The small term avoids a division by zero when chin and eye midpoint coincide; the axis is then
  // zero, not a unit vector.
  frame.axis = v / (frame.axis_length + 1e-8f);
  return frame;
}

}  // namespace engine
