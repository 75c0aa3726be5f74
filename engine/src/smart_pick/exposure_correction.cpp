#include "smart_pick/exposure_correction.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kWhite = 255.0f;
constexpr float kMidGrey = 118.0f;  // sRGB code of an 18 % grey card
constexpr float kMaxGain = 8.0f;
// Within half a stop of mid-grey a photo counts as normally exposed and is measured as it is.
constexpr float kNormalBandGain = 1.41421356f;
constexpr float kMinDistance = 0.001f;

// The gain that takes `mean` to mid-grey without taking `reach` past the end of the range; distances are
// measured from the end the stretch is around.
float gain_to_mid_grey(float mean_distance, float mid_grey_distance, float reach_distance) {
  const float to_mid_grey = mid_grey_distance / std::max(mean_distance, kMinDistance);
  const float to_range_end = kWhite / std::max(reach_distance, kMinDistance);
  if (to_mid_grey < kNormalBandGain) return 1.0f;
  return std::clamp(std::min(to_mid_grey, to_range_end), 1.0f, kMaxGain);
}

float stretched(float v, const ExposureCorrection& correction) {
  return correction.from_white ? kWhite - (kWhite - v) * correction.gain : v * correction.gain;
}

}  // namespace

ExposureCorrection exposure_correction(const LumaSpread& spread) {
  if (spread.mean <= kMidGrey) return {gain_to_mid_grey(spread.mean, kMidGrey, spread.highlights), false};
  return {gain_to_mid_grey(kWhite - spread.mean, kWhite - kMidGrey, kWhite - spread.shadows), true};
}

GrayImage exposure_corrected(GrayImage gray, const ExposureCorrection& correction) {
  if (correction.gain == 1.0f) return gray;
  for (float& v : gray.values) v = stretched(v, correction);
  return gray;
}

Rgb8Image exposure_corrected(Rgb8Image photo, const ExposureCorrection& correction) {
  if (correction.gain == 1.0f) return photo;
  for (uint8_t& v : photo.pixels) {
    v = static_cast<uint8_t>(std::lround(std::clamp(stretched(v, correction), 0.0f, kWhite)));
  }
  return photo;
}

}  // namespace engine
