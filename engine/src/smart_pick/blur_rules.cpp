/*
 * Holds the numeric rules of the blur check as functions without state: thresholds from the
 * sensitivity, selection and order of the faces, the region around a face, and the verdict from
 * region and centre scores. A higher fused score means sharper. The same Laplacian floor has to be
 * passed to the decision and to its wording, or the text may name the wrong cause.
 */
#include "smart_pick/blur_rules.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "runtime/saturating_cast.h"
#include "smart_pick/sensitivity.h"

namespace engine {
namespace {

constexpr float kBlurredScore = 0.88f;
constexpr float kAlwaysSharpScore = 1.25f;
constexpr float kMinClearConfidence = 0.01f;
constexpr float kMinLargestArea = 0.000001f;
constexpr float kRegionMargin = 0.32f;
constexpr float kCentreSharpScore = 0.8f;
constexpr float kCentreBlurredScore = 0.68f;
constexpr float kCentreMinGain = 0.1f;

}  // namespace

float blur_lap_threshold(uint32_t sensitivity) { return by_level(sensitivity_level(sensitivity), 82.0f, 120.0f, 175.0f); }

// A quarter of the threshold, so 120 gives 30. The inner and outer bounds keep the floor above
// zero even for a threshold of zero or less.
float laplacian_floor(float th_lap) { return std::max(std::max(th_lap, 0.001f) * 0.5f * 0.5f, 0.000001f); }

// Below 0.88 the score alone decides, and from 1.25 up the region is sharp. In between the primary
// Laplacian decides: with a floor of 30, a score of 1.0 is blurred at lap1 25 and sharp at lap1
// 35.
bool counts_as_blurred(const SharpnessMeasure& measure, float lap_floor) {
  return measure.fused_score < kBlurredScore || (measure.fused_score < kAlwaysSharpScore && measure.lap1 < lap_floor);
}

// A setting of 0 is raised to 0.01, so it does not let every face through.
float clear_face_bound(float clear_confidence) { return std::max(clear_confidence, kMinClearConfidence); }

std::optional<float> clear_face_confidence(std::span<const bridge::FaceDetection> faces, float clear_confidence) {
  const float bound = clear_face_bound(clear_confidence);
  std::optional<float> highest;
  for (const auto& face : faces) {
    if (face.score >= bound) highest = std::max(highest.value_or(face.score), face.score);
  }
  return highest;
}

float face_area(const bridge::FaceDetection& face) { return face.box.width * face.box.height; }

// Half of the largest area divided by the face count, so the list must not be empty. Two faces of
// 40000 and 9000 give 40000 / 4 = 10000, and the second is dropped.
float face_size_gate(std::span<const bridge::FaceDetection> faces) {
  float largest = kMinLargestArea;
  for (const auto& face : faces) largest = std::max(largest, face_area(face));
  return largest / (2.0f * static_cast<float>(faces.size()));
}

std::vector<size_t> faces_largest_first(std::span<const bridge::FaceDetection> faces) {
  std::vector<size_t> order(faces.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Stable, so faces of equal area keep the detector's order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return face_area(faces[a]) > face_area(faces[b]); });
  return order;
}

// Adds 32% of the box on each side, rounds outwards and clips to the image. A box at x 100 with
// width 50 gets a margin of 16 and spans 84 to 166. The final comparisons prevent an unsigned wrap
// when nothing is left inside.
PixelRegion face_blur_region(const bridge::FaceBox& box, uint32_t image_width, uint32_t image_height) {
  const float margin_x = kRegionMargin * box.width;
  const float margin_y = kRegionMargin * box.height;
  const uint32_t x0 = saturate_u32(std::floor(std::max(box.x - margin_x, 0.0f)));
  const uint32_t y0 = saturate_u32(std::floor(std::max(box.y - margin_y, 0.0f)));
  const uint32_t x1 = std::min(saturate_u32(std::ceil(box.x + box.width + margin_x)), image_width);
  const uint32_t y1 = std::min(saturate_u32(std::ceil(box.y + box.height + margin_y)), image_height);
  return PixelRegion{x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

// Below 0.68 the centre confirms the blur, from 0.8 it vetoes it. In between it must beat the
// region by 0.1: a centre of 0.72 vetoes a region of 0.6 but not one of 0.65.
bool centre_keeps_blurred(float centre_score, float face_score) {
  return centre_score < kCentreSharpScore &&
         (centre_score < kCentreBlurredScore || centre_score < face_score + kCentreMinGain);
}

// Expects a measure that already counts as blurred; with a score of 0.88 or more, only the
// Laplacian can then be the cause.
std::string_view blurred_verdict(const SharpnessMeasure& measure, float lap_floor) {
  if (measure.fused_score >= kBlurredScore) return "糊(主lap)";
  return measure.lap1 < lap_floor ? "糊(融合+主lap)" : "糊(融合)";
}

FaceBlurJudgement judge_face_blur(const SharpnessMeasure& region, std::optional<float> centre_score,
                                  float lap_floor) {
  if (!counts_as_blurred(region, lap_floor)) return {false, "清晰", ""};
  // Without a centre score there is nothing to veto with, so the region's verdict stands.
  if (!centre_score) return {true, std::string(blurred_verdict(region, lap_floor)), ""};
  if (centre_keeps_blurred(*centre_score, region.fused_score)) {
    return {true, std::string(blurred_verdict(region, lap_floor)), fmt::format(" 中心亦糊(score={:.3f})", *centre_score)};
  }
  return {false, "清晰(中心否决)", fmt::format(" 中心否决(score={:.3f} full={:.3f})", *centre_score, region.fused_score)};
}

}  // namespace engine
