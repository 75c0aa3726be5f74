/*
 * Scores one photo among its near-duplicates: pixels become a gray copy, the copy becomes a
 * sharpness and an exposure figure, and these are combined with the face count and the verdicts
 * into one number to compare. Measuring and ranking are separate steps, so ranking needs no
 * pixels.
 */
#include "smart_pick/duplicate_quality.h"

#include <algorithm>
#include <cmath>

#include "smart_pick/gray_image.h"
#include "smart_pick/sharpness.h"

namespace engine {
namespace {

constexpr uint32_t kRankGraySide = 1024;
constexpr double kRankMidTone = 118;
constexpr double kRankToneRange = 128;
constexpr float kRankClippedDark = 2;
constexpr float kRankClippedBright = 253;
constexpr float kSharpnessFloor = 1e-4f;
constexpr float kExposureWeight = 4;
constexpr float kFaceWeight = 0.5f;
constexpr size_t kMaxCountedFaces = 20;
constexpr float kVerdictWeight = 6;

struct ToneStats {
  double mean = 0;
  double variance = 0;
  double clipped_share = 0;
};

// Needs at least one value, since it divides by the count; the caller's measurable() check ensures
// that.
ToneStats tone_stats(const std::vector<float>& luma) {
  double sum = 0, squares = 0;
  size_t clipped = 0;
  for (const float v : luma) {
    sum += v;
    squares += double{v} * v;
    if (v <= kRankClippedDark || v >= kRankClippedBright) ++clipped;
  }
  const double n = static_cast<double>(luma.size());
  const double mean = sum / n;
  // Rounding can take the difference just below zero for a flat image, hence the clamp.
  return {mean, std::max(squares / n - mean * mean, 0.0), static_cast<double>(clipped) / n};
}

}  // namespace

DuplicateQuality duplicate_quality(const DecodedImage& photo) {
  const GrayImage gray = resize_gray(photo, kRankGraySide);
  if (!gray.measurable()) return {};
  const ToneStats tones = tone_stats(gray.values);
  DuplicateQuality quality;
  // Flat below one grey level of spread: nothing to be sharp.
  if (tones.variance >= 1) quality.sharpness = static_cast<float>(laplacian_variance(gray) / tones.variance);
  // With 10 % clipped and a mean of 182 this is 1 − 0.1 − 64 / 128 = 0.4; an all-black photo gets
  // about −0.92.
  quality.exposure =
      static_cast<float>(1.0 - tones.clipped_share - std::abs(tones.mean - kRankMidTone) / kRankToneRange);
  return quality;
}

float duplicate_rank(const DuplicateQuality& quality, const DuplicateVerdicts& verdicts, size_t face_count) {
  const int flagged = int{verdicts.closed_eye} + int{verdicts.blurry} + int{verdicts.overexposed} +
                      int{verdicts.underexposed};
  // The floor keeps the logarithm finite at sharpness 0, about −13.3. Sharpness 0.25, exposure
  // 0.5, two faces and one verdict give −2 + 2 + 1 − 6 = −5.
  return std::log2(std::max(quality.sharpness, kSharpnessFloor)) + kExposureWeight * quality.exposure +
         kFaceWeight * static_cast<float>(std::min(face_count, kMaxCountedFaces)) -
         kVerdictWeight * static_cast<float>(flagged);
}

}  // namespace engine
