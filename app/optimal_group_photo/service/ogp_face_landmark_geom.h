// Head pose of a stored face from its five points: turned aside (yaw), tilted (roll), raised or lowered
// (pitch). Pure and cheap: the overlay asks for every face on every repaint.
#pragma once

#include <optional>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"

// The five points with the eye on the image's left first; the mouth corners follow their eyes.
struct APP_EXPORT OgpFaceLm5 {
  double eye1X = 0, eye1Y = 0, eye2X = 0, eye2Y = 0, noseX = 0, noseY = 0;
  std::optional<double> mouth1X, mouth1Y, mouth2X, mouth2Y;

  bool hasMouth() const { return mouth1X && mouth1Y && mouth2X && mouth2Y; }
};

struct APP_EXPORT OgpEyeLineGeom {
  double angleDeg = 0;     // |angle| of the eye line
  double noseT = 0;        // the nose projected on the eye line: 0 first eye, 1 second eye
  double noseEyeRatio = 1;  // nearer over farther eye distance from the nose
};

enum class OgpFacePoseKind { none, yaw, pitchUp, pitchDown, roll };

// Thresholds on the pose severity scale (shared with the engine's stored head values).
inline constexpr double kOgpYawMarkSeverity = 0.72;
inline constexpr double kOgpRollMarkSeverity = 0.9;
inline constexpr double kOgpPitchMarkSeverity = 1.0;

APP_EXPORT std::optional<OgpFaceLm5> ogpFaceLm5FromStored(const OgpFaceModel& face);
APP_EXPORT std::optional<OgpFaceLm5> ogpFaceLm5From106(const OgpFaceModel& face);
APP_EXPORT std::optional<OgpFaceLm5> ogpResolveFaceLm5ForPose(const OgpFaceModel& face);
APP_EXPORT std::optional<OgpFaceLm5> ogpResolveFaceLm5ForPitch(const OgpFaceModel& face);
// The stored points unless they lack the mouth and the 106 points have it.
APP_EXPORT std::optional<OgpFaceLm5> ogpResolveFaceLm5(const OgpFaceModel& face);

// None when the eyes are less than 6 pixels apart.
APP_EXPORT std::optional<OgpEyeLineGeom> ogpFaceLm5EyeLine(const OgpFaceLm5& lm);
APP_EXPORT double ogpFaceLm5YawSeverity(const OgpFaceLm5& lm);
APP_EXPORT double ogpFaceLm5RollSeverity(const OgpFaceLm5& lm);
APP_EXPORT std::optional<double> ogpFaceLm5MouthRollDeg(const OgpFaceLm5& lm);
// The nose between eye level (0) and mouth level (1).
APP_EXPORT std::optional<double> ogpFaceLm5PitchNoseT(const OgpFaceLm5& lm);
APP_EXPORT double ogpFaceLm5PitchUpSeverity(const OgpFaceLm5& lm);
APP_EXPORT double ogpFaceLm5PitchDownSeverity(const OgpFaceLm5& lm);
APP_EXPORT double ogpFaceLm5PitchUpSeverityRelaxed(const OgpFaceLm5& lm, bool bypassNeutral);
APP_EXPORT double ogpFaceLm5PitchDownSeverityRelaxed(const OgpFaceLm5& lm, bool bypassNeutral);
APP_EXPORT double ogpFaceLm5NoseAlongDev(const OgpFaceLm5& lm);
APP_EXPORT std::optional<double> ogpFaceLm5NoseAlongT(const OgpFaceLm5& lm);
APP_EXPORT double ogpFaceLm5EyeRollDeg(const OgpFaceLm5& lm);
APP_EXPORT std::optional<double> ogpFaceNoseOffsetOverEyeDist(const OgpFaceLm5& lm);
APP_EXPORT bool ogpFaceLm5SemiProfileYawLikely(const OgpFaceLm5& lm);
APP_EXPORT bool ogpFaceLm5HeadTiltLikely(const OgpFaceLm5& lm);
APP_EXPORT OgpFacePoseKind ogpFaceLm5PoseKind(const OgpFaceLm5& lm, const std::optional<OgpFaceLm5>& lmPitch = std::nullopt);
APP_EXPORT OgpFacePoseKind ogpFacePoseKind(const OgpFaceModel& face);
APP_EXPORT bool ogpFaceHasPoseLandmarks(const OgpFaceModel& face);
APP_EXPORT bool ogpFaceHasReplaceLandmarks(const OgpFaceModel& face);
