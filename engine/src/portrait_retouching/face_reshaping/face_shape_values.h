// The face block of the retouch values as the face field reads them: 45 sliders in a fixed order.
#pragma once

#include <array>
#include <cstddef>

namespace engine {

using FaceShapeValues = std::array<float, 45>;

// Positions in FaceShapeValues.
enum FaceShapeSlider : std::size_t {
  kFaceSlimmingDegree,
  kCheekboneLeft,
  kCheekboneRight,
  kJawlineLeft,
  kJawlineRight,
  kFaceWidthAdjust,
  kFaceShortAdjust,
  kSmallFaceAdjust,
  kPhiltrumAdjust,
  kMiddleFaceAdjust,
  kLowerFaceAdjust,
  kChinLengthAdjust,
  kPointedChinLeft,
  kPointedChinRight,
  kChinTuckAdjust,
  kBrowThicknessLeft,
  kBrowThicknessRight,
  kBrowDistanceLeft,
  kBrowDistanceRight,
  kBrowTiltLeft,
  kBrowTiltRight,
  kBrowShapeLeft,
  kBrowShapeRight,
  kBrowPositionLeft,
  kBrowPositionRight,
  kEyeSizeLeft,
  kEyeSizeRight,
  kEyeDistanceLeft,
  kEyeDistanceRight,
  kEyeTiltLeft,
  kEyeTiltRight,
  kEyePositionLeft,
  kEyePositionRight,
  kHeadShrinkAdjust,
  kNoseSizeAdjust,
  kNoseHeightAdjust,
  kNoseLrAdjust,
  kNoseBridgeAdjust,
  kNoseAlaAdjust,
  kNoseTipAdjust,
  kMouthSizeAdjust,
  kMouthWidthAdjust,
  kMouthUdAdjust,
  kMouthLrAdjust,
  kMouthTiltAdjust,
};

// Whether every slider of [first, last] has a magnitude below 1e-6 (the gate of the feature fields).
inline bool face_sliders_inactive(const FaceShapeValues& values, std::size_t first, std::size_t last) {
  for (std::size_t k = first; k <= last; ++k)
    if (!(values[k] < 1e-6f && values[k] > -1e-6f)) return false;
  return true;
}

}  // namespace engine
