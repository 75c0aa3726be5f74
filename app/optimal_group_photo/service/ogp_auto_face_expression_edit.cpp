/*
 * Translates the defects found on a face into signed expression controls that push against them.
 * ogpAutoExpressionControlsForFace requires the landmarks, collects the issues including the
 * relaxed pitch check, and fills one control per matching issue. When a measurement is missing or
 * too small, the helpers fall back to fixed strengths, so a detected defect still gets a visible
 * correction. The motion controls are limited to 20 either way, and the crop factor is written
 * after that.
 */
#include "optimal_group_photo/service/ogp_auto_face_expression_edit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "optimal_group_photo/data/ogp_crop_scale.h"
#include "optimal_group_photo/service/ogp_face_landmark_geom.h"

namespace {

constexpr std::size_t kOgpLandmarks106Count = 106;
// Serves both as the threshold for accepting a pitch and as the lower bound of the severity in the
// gain, so the two stay in step.
constexpr double kOgpAutoEditRelaxedPitchMin = 0.75;
constexpr double kOgpAutoControlLimit = 20;
constexpr double kOgpAutoEditMinEyeDistance = 6;
// Indices of OgpExpressionControls::values.
constexpr std::size_t kOgpPitch = 0, kOgpYaw = 1, kOgpRoll = 2, kOgpBlink = 3;

double ogpLimitControl(double value) { return std::max(-kOgpAutoControlLimit, std::min(kOgpAutoControlLimit, value)); }

bool ogpHasIssue(const std::vector<OgpFaceMarkIssue>& issues, OgpFaceMarkIssue issue) {
  return std::ranges::find(issues, issue) != issues.end();
}

// The pitch gain from a severity: 0.75..1.5 scaled to 8.25..16.5, at least 8.
double ogpPitchGain(double severity) {
  const double s = std::max(kOgpAutoEditRelaxedPitchMin, std::min(1.5, severity));
  return std::max(8.0, std::min(20.0, s * 20 * 0.55));
}

}  // namespace

// The result opposes the defect: negative for a raised head, positive for a lowered one. A stored
// pitch of 10 is cut to severity 1.5, so a raised head gets -16.5; with -10 stored, the same
// request ignores that value and turns to the points.
double ogpAutoPitchControl(const OgpFaceModel& face, bool up) {
  if (face.headPitchDeg && std::abs(*face.headPitchDeg) >= kOgpAutoEditRelaxedPitchMin) {
    const double s = *face.headPitchDeg;
    const double g = ogpPitchGain(std::abs(s));
    if (up && s > 0) return -g;
    if (!up && s < 0) return g;
  }
  if (const auto lm = ogpResolveFaceLm5ForPitch(face)) {
    const double v = up ? ogpFaceLm5PitchUpSeverityRelaxed(*lm, face.hasClosedEye)
                        : ogpFaceLm5PitchDownSeverityRelaxed(*lm, face.hasClosedEye);
    if (v >= kOgpAutoEditRelaxedPitchMin) return up ? -ogpPitchGain(v) : ogpPitchGain(v);
  }
  return up ? -13 : 13;
}

namespace {

// A nose at 0.5 along the eye line is centred, and the gain grows with the offset: at 0.7 the
// offset is 0.2, the gain 52 and the result -10.4. At 0.52 the result would be -0.72, too weak to
// matter, so the fixed 12 is used.
double ogpAutoYaw(const OgpFaceModel& face) {
  constexpr double kFallback = 12;
  const auto lm = ogpResolveFaceLm5ForPose(face);
  if (!lm) return kFallback;
  const auto t = ogpFaceLm5NoseAlongT(*lm);
  if (!t) return kFallback;
  const double d = std::abs(*t - 0.5);
  const double gain = d >= 0.15 ? 52 : d >= 0.11 ? 44 : 36;
  const double y = (0.5 - *t) * gain;
  return std::abs(y) >= 2 ? y : kFallback;
}

// Turns against the slope of the eye line by at least 11 degrees: a slope of 5 gives -11, one of
// 15 gives -15. Eyes closer than 6 units make the angle unreliable, so the fallback applies there
// too.
double ogpAutoRoll(const OgpFaceModel& face) {
  constexpr double kMinRoll = 11;
  const auto lm = ogpResolveFaceLm5ForPose(face);
  if (!lm) return -kMinRoll;
  const double dx = lm->eye2X - lm->eye1X;
  const double dy = lm->eye2Y - lm->eye1Y;
  if (std::hypot(dx, dy) < kOgpAutoEditMinEyeDistance) return -kMinRoll;
  const double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
  if (std::abs(a) < 0.5) return -kMinRoll;
  return (a > 0 ? -1.0 : 1.0) * std::max(std::abs(a), kMinRoll);
}

// Ranges from 10 to 12.5, growing as the eyes are more closed: an open probability of 0.2 gives
// 12. An unknown probability counts as half and gives 11.25.
double ogpAutoBlink(const OgpFaceModel& face) {
  const std::optional<double> open = face.eyeOpenProbability();
  const double v = open ? std::max(0.0, std::min(1.0, 1 - *open)) : 0.5;
  return v * 2.5 + 10;
}

}  // namespace

bool ogpFaceHasAutoEditLandmarks(const OgpFaceModel& face) {
  return face.landmarks.leftEyeX().has_value() && face.landmarks106 && face.landmarks106->size() == kOgpLandmarks106Count;
}

std::vector<OgpFaceMarkIssue> ogpFaceAutoEditDefectIssues(const OgpFaceModel& face) {
  std::vector<OgpFaceMarkIssue> issues = ogpFaceAllDefectIssues(face);
  // An existing pitch mark wins, so the relaxed rule cannot add a second or opposite one.
  if (ogpHasIssue(issues, OgpFaceMarkIssue::pitchUp) || ogpHasIssue(issues, OgpFaceMarkIssue::pitchDown)) return issues;
  const auto lm = ogpResolveFaceLm5ForPitch(face);
  if (!lm) return issues;
  const double up = ogpFaceLm5PitchUpSeverityRelaxed(*lm, face.hasClosedEye);
  const double down = ogpFaceLm5PitchDownSeverityRelaxed(*lm, face.hasClosedEye);
  // At most one mark is added, for the stronger direction; equal severities count as raised.
  if (up >= kOgpAutoEditRelaxedPitchMin && up >= down) {
    issues.push_back(OgpFaceMarkIssue::pitchUp);
  } else if (down >= kOgpAutoEditRelaxedPitchMin) {
    issues.push_back(OgpFaceMarkIssue::pitchDown);
  }
  return issues;
}

std::optional<OgpExpressionControls> ogpAutoExpressionControlsForFace(const OgpFaceModel& face,
                                                                      std::optional<double> cropScale) {
  if (!ogpFaceHasAutoEditLandmarks(face)) return std::nullopt;
  const std::vector<OgpFaceMarkIssue> issues = ogpFaceAutoEditDefectIssues(face);
  if (issues.empty()) return std::nullopt;
  OgpExpressionControls controls;
  const auto pitchMark = std::ranges::find_if(issues, [](OgpFaceMarkIssue issue) {
    return issue == OgpFaceMarkIssue::pitchUp || issue == OgpFaceMarkIssue::pitchDown;
  });
  if (pitchMark != issues.end()) controls.values[kOgpPitch] = ogpAutoPitchControl(face, *pitchMark == OgpFaceMarkIssue::pitchUp);
  if (ogpHasIssue(issues, OgpFaceMarkIssue::sideProfile)) controls.values[kOgpYaw] = ogpAutoYaw(face);
  if (ogpHasIssue(issues, OgpFaceMarkIssue::headTilt)) controls.values[kOgpRoll] = ogpAutoRoll(face);
  if (ogpHasIssue(issues, OgpFaceMarkIssue::closedEye)) controls.values[kOgpBlink] = ogpAutoBlink(face);
  for (double& value : controls.values) value = ogpLimitControl(value);
  // Must come after the limiting loop, which runs over every value and would otherwise clamp the
  // crop factor like an angle.
  controls.values[kOgpExpressionCropFactorIndex] = ogpNormalizeCropScale(cropScale);
  return controls;
}
