/*
 * Measures what one face offers, lets separate modules turn the sliders into displacement fields
 * and adds those fields together. The frame and the class-map outline come first because the push
 * points need them, and the push-point field then starts a running sum that the other components
 * join one by one. Components receive the caller's landmarks, mesh and class map, not positions
 * moved by an earlier component, so they stay independent of each other. Idle sliders or a wrong
 * landmark count end the work before anything is measured or logged.
 */
#include "portrait_retouching/face_reshaping/face_displacement.h"

#include <chrono>

#include "portrait_retouching/face_reshaping/brow_reshaping.h"
#include "portrait_retouching/face_reshaping/contour_push_points.h"
#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/face_reshaping/eye_reshaping.h"
#include "portrait_retouching/face_reshaping/face_contour.h"
#include "portrait_retouching/face_reshaping/face_ellipse_field.h"
#include "portrait_retouching/face_reshaping/face_frame.h"
#include "portrait_retouching/face_reshaping/face_length_bands.h"
#include "portrait_retouching/face_reshaping/mouth_reshaping.h"
#include "portrait_retouching/face_reshaping/nose_reshaping.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using FaceDispClock = std::chrono::steady_clock;

// The cast truncates, so 1.9 ms is logged as 1.
long long whole_ms_since(FaceDispClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(FaceDispClock::now() - start).count();
}

// Step 2's test: every slider but slimming exactly 0 and slimming not above 0.
bool face_values_idle(const FaceShapeValues& values) {
  // Index 0 is left to the test after the loop. The negated comparison makes a NaN slider count as
  // active.
  for (std::size_t k = 1; k < values.size(); ++k)
    if (!(values[k] == 0.0f)) return false;
  // Slimming works in one direction only: a negative value on its own leaves the face idle.
  return !(values[kFaceSlimmingDegree] > 0.0f);
}

// Owns the contour and the mask; compute_face_displacement hands out pointers into it, so it must
// outlive those calls.
struct OutlineInputs {
  std::optional<std::vector<WarpPoint>> contour;
  std::optional<ClassMask> features;
};

OutlineInputs read_outline_inputs(uint32_t width, uint32_t height, std::span<const WarpPoint> landmarks,
                                  const FaceClassMap* classes) {
  const auto start = FaceDispClock::now();
  OutlineInputs inputs;
  inputs.contour = trace_face_contour(classes, landmarks);
  const long long contourMs = whole_ms_since(start);
  inputs.features = face_feature_mask(classes, width, height);
  // The mask time is the total since start less the contour time, so one start point serves both
  // figures.
  log_info(kRetouchLogModule, "[face_disp] contour={} ms, features_mask={} ms", contourMs, whole_ms_since(start) - contourMs);
  return inputs;
}

}  // namespace

std::optional<DisplacementField> compute_face_displacement(uint32_t width, uint32_t height,
                                                           std::span<const WarpPoint> landmarks,
                                                           std::span<const WarpPoint> mesh, const FaceShapeValues& values,
                                                           const FaceClassMap* classes) {
  // The count must be exact because the helpers index landmarks up to 105 without a check of their
  // own.
  if (landmarks.size() != 106 || face_values_idle(values)) return std::nullopt;
  const FaceFrame frame = measure_face_frame(landmarks);
  const OutlineInputs outline = read_outline_inputs(width, height, landmarks, classes);
  // A missing contour is passed as null and does not stop the other components.
  const auto points = face_contour_push_points(frame, landmarks, outline.contour ? &*outline.contour : nullptr, values);
  log_info(kRetouchLogModule, "五官调整: 点数={}, 基准={:.0f}px, 半径={:.0f}px", points.size(), frame.scale, frame.base_radius);

  const auto pushStart = FaceDispClock::now();
  auto field = face_push_point_field(width, height, points, outline.features ? &*outline.features : nullptr, values);
  const long long pushMs = whole_ms_since(pushStart);
  const auto bandStart = FaceDispClock::now();
  auto bands = face_band_field(width, height, landmarks, classes, values);
  log_info(kRetouchLogModule, "[face_disp] push_point={} ms, band_stretch={} ms", pushMs, whole_ms_since(bandStart));

  const auto w = static_cast<int32_t>(width);
  const auto h = static_cast<int32_t>(height);
  field = add_displacement_fields(std::move(field), std::move(bands));
  // With the slider at 1 the scale is 1 / (1 − 0.048) ≈ 1.050, about a centre lowered by 0.08 of
  // the eye-to-chin distance.
  field = add_displacement_fields(std::move(field),
                                  face_ellipse_field(w, h, landmarks, values[kHeadShrinkAdjust], {2.0f, 0.048f, 0.08f}));
  // Half the head's size factor but a stronger change: a slider of 1 gives 1 / (1 − 0.062) ≈
  // 1.066, still inside the 1.075 limit.
  field = add_displacement_fields(std::move(field),
                                  face_ellipse_field(w, h, landmarks, values[kSmallFaceAdjust], {1.0f, 0.062f, 0.0f}));
  field = add_displacement_fields(std::move(field), face_brow_field(landmarks, classes, values, width, height));
  field = add_displacement_fields(std::move(field), face_eye_field(landmarks, classes, values, width, height));
  field = add_displacement_fields(std::move(field), face_nose_field(mesh, classes, landmarks, values, width, height));
  return add_displacement_fields(std::move(field), face_mouth_field(mesh, classes, values, width, height));
}

}  // namespace engine
