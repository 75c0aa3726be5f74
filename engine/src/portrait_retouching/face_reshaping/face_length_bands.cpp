/*
 * Converts four length sliders into stretch bands across the face and renders them as one
 * displacement field. Planning measures an eye-to-chin frame, then builds the bands in a fixed
 * order on a working copy of the landmarks, so that later bands are placed on the face as earlier
 * ones left it. The region to render comes from the unmoved landmarks. Rendering tries the GPU,
 * falls back to the CPU with the same plan, and eye protection is applied to whichever field
 * results.
 */
#include "portrait_retouching/face_reshaping/face_length_bands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "gpu/gpu_context.h"
#include "portrait_retouching/face_reshaping/band_stretch_field.h"
#include "portrait_retouching/face_reshaping/eye_protection.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/saturating_cast.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// The frame aligned with the face: origin at the eye midpoint, coordinates growing toward the chin.
struct AlignedFaceFrame {
  // Midpoint between landmarks 35 and 93, where ay is 0.
  WarpPoint pivot;
  float sin_t = 0.0f;
  float cos_t = 1.0f;
  // The signed distance from the pivot along down(); sideways position does not affect it.
  float ay(WarpPoint p) const { return -sin_t * (p.x - pivot.x) + cos_t * (p.y - pivot.y); }
  WarpPoint down() const { return {-sin_t, cos_t}; }
};

// One slider's band before its checks: the levels along the face axis and the factors whose
// product becomes the shift.
struct BandRecipe {
  float gain;
  float top;      // y_f
  float upper;    // y_u
  float lengthOf; // the measured stretch that scales delta
  float deltaGain;
  float tail;     // y_b − ay(L0), in face lengths
};

// Adds the band when its gain counts, its levels are ordered and its shift is not negligible; moves the
// working landmarks through it.
void try_band(const BandRecipe& r, float chin, std::vector<WarpPoint>& working, const AlignedFaceFrame& frame,
              std::vector<Band>& bands) {
  if (!(std::abs(r.gain) > 0.001f)) return;
  // The shift has the opposite sign to the gain: a slider of 0.5 with factor 0.2 gives gain 0.1,
  // and over a 50 pixel stretch with deltaGain 0.8 the delta is −4.
  const Band band{r.top, r.upper, chin, chin + r.tail, -r.deltaGain * r.gain * r.lengthOf};
  // Levels must rise strictly; a face whose points are out of order, or a NaN level, drops the
  // band instead of reordering it.
  if (!(band.y_f < band.y_u && band.y_u < band.y_l && band.y_l < band.y_b)) return;
  if (!(std::abs(band.delta) > 1e-4f)) return;
  bands.push_back(band);
  // Moves the points along the face axis by what the band does at their level, so the next band
  // measures updated positions. Skipping this would place later bands at stale levels.
  for (WarpPoint& p : working) {
    const float before = frame.ay(p);
    p = p + frame.down() * (band_map(band, before) - before);
  }
}

std::vector<Band> accepted_bands(std::span<const WarpPoint> landmarks, const AlignedFaceFrame& frame, float len,
                                 const FaceShapeValues& values) {
  // A copy, because try_band moves the points and the caller's landmarks must stay as given.
  std::vector<WarpPoint> working(landmarks.begin(), landmarks.end());
  std::vector<Band> bands;
  // Reads the working points at the time of the call, so the same expression can give another
  // value after a band was accepted. Changing the order of the four blocks changes the result.
  const auto ay = [&](std::size_t k) { return frame.ay(working[k]); };
  // Stretches of one pixel or less are too short to carry a band.
  if (std::abs(ay(80) - ay(72)) > 1.0f && std::abs(ay(80) - ay(0)) > 1.0f)
    try_band({0.2f * values[kMiddleFaceAdjust], ay(72), ay(80), std::abs(ay(80) - ay(72)), 0.8f, 0.4f * len}, ay(0),
             working, frame, bands);
  if (std::abs(ay(71) - ay(80)) > 1.0f && std::abs(ay(71) - ay(0)) > 1.0f)
    try_band({0.2f * values[kPhiltrumAdjust], ay(80), ay(71), std::abs(ay(71) - ay(80)), 0.8f, 0.3f * len}, ay(0),
             working, frame, bands);
  // Takes the side point nearer the eyes, and is a lambda so that it is evaluated afresh for both
  // bands that use it.
  const auto chinSides = [&] { return std::min(ay(8), ay(24)); };
  if (std::abs(ay(0) - ay(80)) > 1.0f)
    try_band({0.5f * values[kLowerFaceAdjust], ay(80), chinSides(), std::abs(ay(0) - ay(80)), 0.2f, 0.4f * len}, ay(0),
             working, frame, bands);
  if (std::abs(ay(0) - ay(53)) > 1.0f)
    try_band({0.5f * values[kChinTuckAdjust], ay(53), chinSides(), std::abs(ay(0) - ay(53)), 0.4f, 0.3f * len}, ay(0),
             working, frame, bands);
  return bands;
}

template <class Fn>
void for_each_band_region_landmark(std::span<const WarpPoint> landmarks, Fn&& fn) {
  for (std::size_t k = 0; k <= 32; ++k) fn(landmarks[k]);
  for (std::size_t k = 43; k <= 51; ++k) fn(landmarks[k]);
  for (std::size_t k = 97; k <= 105; ++k) fn(landmarks[k]);
}

std::optional<BandStretchParams> band_region(uint32_t width, uint32_t height, std::span<const WarpPoint> landmarks,
                                             float len) {
  WarpBounds box;
  for_each_band_region_landmark(landmarks, [&](WarpPoint p) { box.fold(p); });
  const float minX = box.minX;
  const float minY = box.minY;
  const float maxX = box.maxX;
  const float maxY = box.maxY;
  const float mg = 0.15f * len;
  // Limits are held in 64 bits after saturation, so the comparisons with the image size and the +
  // 1 below cannot overflow.
  const int64_t left = std::max<int64_t>(saturating_i32(std::floor(minX - mg)), 0);
  const int64_t top = std::max<int64_t>(saturating_i32(std::floor(minY - mg)), 0);
  const int64_t right = std::min<int64_t>(saturating_i32(std::ceil(maxX + mg)), int64_t{width} - 1);
  // More room is left below than on the other sides because the bands run on past the chin, by up
  // to 0.4 len. For len = 200 the region ends 60 + 120 = 180 pixels below the lowest landmark.
  const int64_t bottom = std::min<int64_t>(saturating_i32(std::ceil(maxY + 2.0f * mg + 0.6f * len)), int64_t{height} - 1);
  // Happens when the widened face box misses the image entirely.
  if (right < left || bottom < top) return std::nullopt;
  BandStretchParams p;
  p.roi_left = static_cast<int32_t>(left);
  p.roi_top = static_cast<int32_t>(top);
  p.roi_w = static_cast<uint32_t>(right - left + 1);
  p.roi_h = static_cast<uint32_t>(bottom - top + 1);
  p.face_left = minX;
  p.face_right = maxX;
  p.roi_left_f = static_cast<float>(left);
  p.roi_right_f = static_cast<float>(left + p.roi_w - 1);
  // Both side spans stay at 1 pixel or more, even where the face box touches or crosses the
  // region's edge.
  p.span_left = std::max(p.face_left - p.roi_left_f, 1.0f);
  p.span_right = std::max(p.roi_right_f - p.face_right, 1.0f);
  return p;
}

DisplacementField band_field_gpu_first(const FaceBandPlan& plan) {
  if (gpu_context_available()) {
    auto field = gpu_band_stretch(plan.bands, plan.params);
    if (field) {
      log_info(kRetouchLogModule, "[band_stretch] GPU 完成: {}×{}", plan.params.roi_w, plan.params.roi_h);
      return std::move(*field);
    }
    // A GPU error is only logged; control then drops to the CPU path below.
    log_warn(kRetouchLogModule, "[band_stretch] GPU 失败，回退 CPU: {}", field.error());
  }
  return band_stretch_field(plan.bands, plan.params);
}

}  // namespace

std::optional<FaceBandPlan> plan_face_bands(uint32_t width, uint32_t height, std::span<const WarpPoint> landmarks,
                                            const FaceShapeValues& values) {
  // Uses the same gain factors as accepted_bands, so sliders under 0.005 or 0.002 end here early.
  // A gain of exactly 0.001 passes this test but not the strict one in try_band, and the empty
  // band list then returns none.
  const bool anyGain = std::abs(0.2f * values[kPhiltrumAdjust]) >= 0.001f ||
                       std::abs(0.2f * values[kMiddleFaceAdjust]) >= 0.001f ||
                       std::abs(0.5f * values[kLowerFaceAdjust]) >= 0.001f || std::abs(0.5f * values[kChinTuckAdjust]) >= 0.001f;
  const WarpPoint pivot = (landmarks[35] + landmarks[93]) / 2.0f;
  const WarpPoint v = pivot - landmarks[0];
  const float len = length(v);
  // Checked before the divisions by len; the negated form stops a NaN length as well.
  if (!anyGain || !(len >= 1.0f)) return std::nullopt;
  // An upright face has v = (0, −len), giving sin 0, cos 1 and down (0, 1). For v = (60, −80),
  // down is (−0.6, 0.8), which points from the eyes to the chin.
  const AlignedFaceFrame frame{pivot, v.x / len, -v.y / len};
  FaceBandPlan plan;
  plan.bands = accepted_bands(landmarks, frame, len, values);
  if (plan.bands.empty()) return std::nullopt;
  const auto params = band_region(width, height, landmarks, len);
  if (!params) return std::nullopt;
  plan.params = *params;
  // The renderer must use the very frame in which the band levels were measured, or the levels
  // would fall elsewhere on the face.
  plan.params.cos_t = frame.cos_t;
  plan.params.sin_t = frame.sin_t;
  plan.params.pivot_x = pivot.x;
  plan.params.pivot_y = pivot.y;
  plan.params.num_bands = static_cast<uint32_t>(plan.bands.size());
  return plan;
}

std::optional<DisplacementField> face_band_field(uint32_t width, uint32_t height, std::span<const WarpPoint> landmarks,
                                                 const FaceClassMap* classes, const FaceShapeValues& values) {
  const auto plan = plan_face_bands(width, height, landmarks, values);
  if (!plan) return std::nullopt;
  DisplacementField field = band_field_gpu_first(*plan);
  protect_eyes_in_field(field, static_cast<int32_t>(width), static_cast<int32_t>(height), classes, landmarks);
  return field;
}

}  // namespace engine
