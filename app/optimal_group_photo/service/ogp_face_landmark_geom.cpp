/*
 * Judges from a few face points whether a head is turned, tilted, raised or lowered. Stored
 * points, or ones built from the 106 dense points, first become an OgpFaceLm5 with its eyes
 * ordered by x. The eye line then gives the tilt and the nose's place between the eyes, and the
 * line from eyes to mouth gives the pitch. Each severity is 0 below its cut, and the pose
 * functions test yaw, then roll, then pitch. Once a face has a stored head pitch, ogpFacePoseKind
 * prefers stored head values to the geometry.
 */
#include "optimal_group_photo/service/ogp_face_landmark_geom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "optimal_group_photo/data/ogp_landmarks106.h"

namespace {

constexpr double kOgpMinEyeDistance = 6;
constexpr double kOgpYawFullDev = 0.15;
// The share of the nose's offset from the eyes' midpoint along the eye line that the side-face rule reads, as the
// engine's yaw does: the detector's nose lies about tan(turn) eye distances off, so the rule's 0.15 falls on a
// turn of about 23 degrees.
constexpr double kOgpNoseTurnShare = 0.35;
constexpr double kOgpYawSemiDev = 0.11;
constexpr double kOgpSemiProfileRatio = 0.6;
constexpr double kOgpRollMinAngle = 11;
constexpr double kOgpRollMouthAgreement = 14;
constexpr double kOgpMinMouthWidth = 6;
// A squared length: the eye and mouth midpoints must be at least 8 apart.
constexpr double kOgpMinEyeMouthSquared = 64;
constexpr double kOgpPitchNeutralLow = 0.4;
constexpr double kOgpPitchNeutralHigh = 0.58;
constexpr double kOgpPitchMaxDev = 0.1;
constexpr double kOgpPitchMaxEyeAngle = 6;
constexpr double kOgpPitchUpCut = 0.32;
constexpr double kOgpPitchRest = 0.49;
constexpr double kOgpPitchDownCut = 0.66;
constexpr double kOgpRelaxedPitchMin = 0.75;
constexpr double kOgpPoseYawKind = 0.75;

// The sign is dropped, so a tilt to either side gives the same angle.
double ogpAngleDeg(double dx, double dy) { return std::abs(std::atan2(dy, dx)) * 180.0 / std::numbers::pi; }

// Both ends are included: 33 to 42 averages ten points. The range must lie within the list.
QPointF ogpMeanOf(const std::vector<QPointF>& points, std::size_t first, std::size_t last) {
  QPointF sum;
  for (std::size_t i = first; i <= last; ++i) sum += points[i];
  return sum / double(last - first + 1);
}

// Pitch is read only from a face that is nearly frontal and level, since a turn or tilt also
// shifts the nose against the mouth. The turn is taken from the nose's full offset, not the
// reduced one the yaw rule uses. A missing eye line does not block the reading.
bool ogpPitchMeasurable(const OgpFaceLm5& lm, bool bypassNeutral) {
  const std::optional<double> tp = ogpFaceLm5PitchNoseT(lm);
  if (!tp) return false;
  if (!bypassNeutral && *tp >= kOgpPitchNeutralLow && *tp <= kOgpPitchNeutralHigh) return false;
  if (ogpFaceLm5NoseAlongDev(lm) >= kOgpPitchMaxDev) return false;
  const std::optional<OgpEyeLineGeom> line = ogpFaceLm5EyeLine(lm);
  return !(line && line->angleDeg >= kOgpPitchMaxEyeAngle);
}

double ogpPitchSeverity(const OgpFaceLm5& lm, bool up, double minimum, bool bypassNeutral) {
  if (!ogpPitchMeasurable(lm, bypassNeutral)) return 0;
  // The dereference relies on ogpPitchMeasurable having found a value.
  const double tp = *ogpFaceLm5PitchNoseT(lm);
  double s = 0;
  if (up) {
    // Counts from the rest position in units of the distance to the cut: 0.32 gives 1, and 0.2
    // gives 0.29 / 0.17, about 1.7. The downward branch mirrors this, with 0.66 giving 1.
    s = tp > kOgpPitchUpCut ? 0 : (kOgpPitchRest - tp) / (kOgpPitchRest - kOgpPitchUpCut);
  } else {
    s = tp < kOgpPitchDownCut ? 0 : (tp - kOgpPitchRest) / (kOgpPitchDownCut - kOgpPitchRest);
  }
  return s >= minimum ? s : 0;
}

// Yaw or roll from the geometry alone, at the marking thresholds.
OgpFacePoseKind ogpYawOrRollFromGeometry(const OgpFaceLm5& lm) {
  if (!ogpFaceLm5EyeLine(lm)) return OgpFacePoseKind::none;
  // Yaw goes first, so a face both turned and tilted is reported as turned.
  if (ogpFaceLm5YawSeverity(lm) >= kOgpYawMarkSeverity) return OgpFacePoseKind::yaw;
  if (ogpFaceLm5RollSeverity(lm) >= kOgpRollMarkSeverity) return OgpFacePoseKind::roll;
  return OgpFacePoseKind::none;
}

OgpFacePoseKind ogpYawOrRollOfFace(const OgpFaceModel& face) {
  // One stored value of the two is enough to leave the landmarks aside; the absent one then just
  // skips its test.
  if (!face.headYawDeg && !face.headRollDeg) {
    const std::optional<OgpFaceLm5> lm = ogpResolveFaceLm5ForPose(face);
    return lm ? ogpYawOrRollFromGeometry(*lm) : OgpFacePoseKind::none;
  }
  if (face.headYawDeg && *face.headYawDeg >= kOgpYawMarkSeverity) return OgpFacePoseKind::yaw;
  if (face.headRollDeg && *face.headRollDeg >= kOgpRollMarkSeverity) return OgpFacePoseKind::roll;
  return OgpFacePoseKind::none;
}

}  // namespace

std::optional<OgpFaceLm5> ogpFaceLm5FromStored(const OgpFaceModel& face) {
  const FaceLandmarks& p = face.landmarks;
  // Eyes and nose are required; a missing mouth is let through and has to be checked with
  // hasMouth.
  if (!p.leftEyeX() || !p.leftEyeY() || !p.rightEyeX() || !p.rightEyeY() || !p.noseX() || !p.noseY()) return std::nullopt;
  // Makes eye1 the one further left in the image. Without this a level face with its eyes stored
  // the other way round would read as 180 degrees of tilt. The mouth corners follow their eyes and
  // are not ordered by their own x, so each stays on its side.
  const bool swap = *p.leftEyeX() > *p.rightEyeX();
  OgpFaceLm5 lm;
  lm.eye1X = swap ? *p.rightEyeX() : *p.leftEyeX();
  lm.eye1Y = swap ? *p.rightEyeY() : *p.leftEyeY();
  lm.eye2X = swap ? *p.leftEyeX() : *p.rightEyeX();
  lm.eye2Y = swap ? *p.leftEyeY() : *p.rightEyeY();
  lm.noseX = *p.noseX();
  lm.noseY = *p.noseY();
  lm.mouth1X = swap ? p.rightMouthX() : p.leftMouthX();
  lm.mouth1Y = swap ? p.rightMouthY() : p.leftMouthY();
  lm.mouth2X = swap ? p.leftMouthX() : p.rightMouthX();
  lm.mouth2Y = swap ? p.leftMouthY() : p.rightMouthY();
  return lm;
}

std::optional<OgpFaceLm5> ogpFaceLm5From106(const OgpFaceModel& face) {
  // The exact count is required because the points below are picked by fixed index, up to 96.
  if (!face.landmarks106 || face.landmarks106->size() != kOgpLandmark106Count) return std::nullopt;
  const std::vector<QPointF>& points = *face.landmarks106;
  // Each eye is the mean of its ten points; 86 serves as the nose, and 52 and 61 as the mouth
  // corners.
  const QPointF a = ogpMeanOf(points, 33, 42);
  const QPointF b = ogpMeanOf(points, 87, 96);
  const bool swap = a.x() > b.x();
  const QPointF& first = swap ? b : a;
  const QPointF& second = swap ? a : b;
  const QPointF& mouth1 = swap ? points[61] : points[52];
  const QPointF& mouth2 = swap ? points[52] : points[61];
  OgpFaceLm5 lm{first.x(), first.y(), second.x(), second.y(), points[86].x(), points[86].y(),
                mouth1.x(), mouth1.y(), mouth2.x(), mouth2.y()};
  return lm;
}

// Stored points win here even without a mouth, as yaw needs only eyes and nose and roll can do
// without the mouth.
std::optional<OgpFaceLm5> ogpResolveFaceLm5ForPose(const OgpFaceModel& face) {
  if (std::optional<OgpFaceLm5> stored = ogpFaceLm5FromStored(face)) return stored;
  return ogpFaceLm5From106(face);
}

// The dense points go first because they bring a mouth whenever they are usable, and pitch cannot
// be measured without one.
std::optional<OgpFaceLm5> ogpResolveFaceLm5ForPitch(const OgpFaceModel& face) {
  if (std::optional<OgpFaceLm5> dense = ogpFaceLm5From106(face)) return dense;
  return ogpFaceLm5FromStored(face);
}

std::optional<OgpFaceLm5> ogpResolveFaceLm5(const OgpFaceModel& face) {
  const std::optional<OgpFaceLm5> stored = ogpFaceLm5FromStored(face);
  const std::optional<OgpFaceLm5> dense = ogpFaceLm5From106(face);
  // Dense points replace stored ones that lack a mouth; if there are none, the mouthless stored
  // points are still returned.
  if (!stored || (!stored->hasMouth() && dense)) return dense;
  return stored;
}

std::optional<OgpEyeLineGeom> ogpFaceLm5EyeLine(const OgpFaceLm5& lm) {
  const double dx = lm.eye2X - lm.eye1X;
  const double dy = lm.eye2Y - lm.eye1Y;
  // Eyes too close together give no reliable direction, and this also keeps the division below
  // away from zero.
  if (std::hypot(dx, dy) < kOgpMinEyeDistance) return std::nullopt;
  OgpEyeLineGeom line;
  line.angleDeg = ogpAngleDeg(dx, dy);
  // Projects the nose onto the eye line: 0 at eye1, 0.5 midway, 1 at eye2. With eyes at (100, 100)
  // and (160, 100) and the nose at (142, 130) this is 60 * 42 / 3600 = 0.7.
  line.noseT = (dx * (lm.noseX - lm.eye1X) + dy * (lm.noseY - lm.eye1Y)) / (dx * dx + dy * dy);
  const double d1 = std::hypot(lm.noseX - lm.eye1X, lm.noseY - lm.eye1Y);
  const double d2 = std::hypot(lm.noseX - lm.eye2X, lm.noseY - lm.eye2Y);
  const double farther = std::max(d1, d2);
  // 1 when the nose is equally far from both eyes, falling towards 0 as it nears one of them.
  line.noseEyeRatio = farther < 1 ? 1 : std::min(d1, d2) / farther;
  return line;
}

namespace {

// The eye line with the nose moved along it towards the eyes' midpoint, keeping kOgpNoseTurnShare of its offset
// there: the nose the turn is judged by.
std::optional<OgpEyeLineGeom> ogpTurnJudgedEyeLine(const OgpFaceLm5& lm) {
  const std::optional<OgpEyeLineGeom> seen = ogpFaceLm5EyeLine(lm);
  if (!seen) return std::nullopt;
  // For a noseT of 0.7 this is 0.65 * 0.2 = 0.13, so the judged nose sits at 0.57. It moves only
  // along the eye line; its distance from that line and the eye angle stay as they were.
  const double removed = (1 - kOgpNoseTurnShare) * (seen->noseT - 0.5);
  OgpFaceLm5 judged = lm;
  judged.noseX -= removed * (lm.eye2X - lm.eye1X);
  judged.noseY -= removed * (lm.eye2Y - lm.eye1Y);
  return ogpFaceLm5EyeLine(judged);
}

}  // namespace

// Catches turns short of the full limit by asking for uneven nose to eye distances as well. A
// judged noseT of 0.36 gives a ratio of about 0.56 with the nose on the eye line, which passes,
// but about 0.76 with it half an eye distance below, which does not.
bool ogpFaceLm5SemiProfileYawLikely(const OgpFaceLm5& lm) {
  const std::optional<OgpEyeLineGeom> line = ogpTurnJudgedEyeLine(lm);
  if (!line) return false;
  const double d = std::abs(line->noseT - 0.5);
  return (line->noseT < 0.39 || line->noseT > 0.61) && line->noseEyeRatio < kOgpSemiProfileRatio && d >= kOgpYawSemiDev;
}

double ogpFaceLm5YawSeverity(const OgpFaceLm5& lm) {
  const std::optional<OgpEyeLineGeom> line = ogpTurnJudgedEyeLine(lm);
  if (!line) return 0;
  const double d = std::abs(line->noseT - 0.5);
  double severity = 0;
  if (d >= kOgpYawFullDev) {
    // A seen noseT of 1 is judged at 0.675, so d is 0.175 and the severity about 1.17.
    severity = d / kOgpYawFullDev;
  } else if (d >= kOgpYawSemiDev && line->noseEyeRatio < kOgpSemiProfileRatio) {
    severity = 0.9;
  }
  // Lifts a likely side face to 1 though its offset is under the full limit.
  if (ogpFaceLm5SemiProfileYawLikely(lm)) severity = std::max(severity, 1.0);
  if (line->noseT < 0.05 || line->noseT > 0.95) severity = std::max(severity, 1.0);
  return severity;
}

std::optional<double> ogpFaceLm5MouthRollDeg(const OgpFaceLm5& lm) {
  if (!lm.hasMouth()) return std::nullopt;
  const double dx = *lm.mouth2X - *lm.mouth1X;
  const double dy = *lm.mouth2Y - *lm.mouth1Y;
  if (std::hypot(dx, dy) < kOgpMinMouthWidth) return std::nullopt;
  return ogpAngleDeg(dx, dy);
}

// A turned face gets 0, leaving it to the yaw rule. A mouth line that disagrees with the eyes by
// more than 14 degrees also gives 0, while a mouth that cannot be measured does not object.
// Otherwise 11 degrees gives 1 and 22 gives 2.
double ogpFaceLm5RollSeverity(const OgpFaceLm5& lm) {
  const std::optional<OgpEyeLineGeom> line = ogpTurnJudgedEyeLine(lm);
  if (!line || line->angleDeg < kOgpRollMinAngle || std::abs(line->noseT - 0.5) >= kOgpYawFullDev) return 0;
  const std::optional<double> mouth = ogpFaceLm5MouthRollDeg(lm);
  if (mouth && std::abs(*mouth - line->angleDeg) > kOgpRollMouthAgreement) return 0;
  return line->angleDeg / kOgpRollMinAngle;
}

// The nose's place on the line from the eyes' midpoint (0) to the mouth's (1). With these at
// heights 100 and 160 on one vertical, a nose at 112 gives 0.2, a raised head, and one at 130
// gives 0.5, neutral.
std::optional<double> ogpFaceLm5PitchNoseT(const OgpFaceLm5& lm) {
  if (!lm.hasMouth()) return std::nullopt;
  const double ex = (lm.eye1X + lm.eye2X) / 2;
  const double ey = (lm.eye1Y + lm.eye2Y) / 2;
  const double vx = (*lm.mouth1X + *lm.mouth2X) / 2 - ex;
  const double vy = (*lm.mouth1Y + *lm.mouth2Y) / 2 - ey;
  const double squared = vx * vx + vy * vy;
  if (squared < kOgpMinEyeMouthSquared) return std::nullopt;
  return ((lm.noseX - ex) * vx + (lm.noseY - ey) * vy) / squared;
}

double ogpFaceLm5PitchUpSeverity(const OgpFaceLm5& lm) { return ogpPitchSeverity(lm, true, 1, false); }
double ogpFaceLm5PitchDownSeverity(const OgpFaceLm5& lm) { return ogpPitchSeverity(lm, false, 1, false); }
double ogpFaceLm5PitchUpSeverityRelaxed(const OgpFaceLm5& lm, bool bypassNeutral) {
  return ogpPitchSeverity(lm, true, kOgpRelaxedPitchMin, bypassNeutral);
}
double ogpFaceLm5PitchDownSeverityRelaxed(const OgpFaceLm5& lm, bool bypassNeutral) {
  return ogpPitchSeverity(lm, false, kOgpRelaxedPitchMin, bypassNeutral);
}

// Uses the nose as seen, without the reduction the yaw and roll severities apply.
std::optional<double> ogpFaceLm5NoseAlongT(const OgpFaceLm5& lm) {
  const std::optional<OgpEyeLineGeom> line = ogpFaceLm5EyeLine(lm);
  return line ? std::optional(line->noseT) : std::nullopt;
}

std::optional<double> ogpFaceNoseOffsetOverEyeDist(const OgpFaceLm5& lm) {
  const std::optional<double> t = ogpFaceLm5NoseAlongT(lm);
  return t ? std::optional(std::abs(*t - 0.5)) : std::nullopt;
}

// An unmeasurable eye line reads as a centred nose.
double ogpFaceLm5NoseAlongDev(const OgpFaceLm5& lm) { return ogpFaceNoseOffsetOverEyeDist(lm).value_or(0); }

double ogpFaceLm5EyeRollDeg(const OgpFaceLm5& lm) {
  const std::optional<OgpEyeLineGeom> line = ogpFaceLm5EyeLine(lm);
  return line ? line->angleDeg : 0;
}

// Looks at the eye angle alone, so it can hold for a turned face or one with a disagreeing mouth,
// where the roll severity is 0.
bool ogpFaceLm5HeadTiltLikely(const OgpFaceLm5& lm) {
  const std::optional<OgpEyeLineGeom> line = ogpFaceLm5EyeLine(lm);
  return line && line->angleDeg >= kOgpRollMinAngle;
}

// Pitch comes last because a turned or tilted face is not a sound basis for it. It may use its own
// landmarks, lmPitch, falling back to lm.
OgpFacePoseKind ogpFaceLm5PoseKind(const OgpFaceLm5& lm, const std::optional<OgpFaceLm5>& lmPitch) {
  if (!ogpFaceLm5EyeLine(lm)) return OgpFacePoseKind::none;
  if (ogpFaceLm5YawSeverity(lm) >= kOgpPoseYawKind) return OgpFacePoseKind::yaw;
  if (ogpFaceLm5RollSeverity(lm) >= 1) return OgpFacePoseKind::roll;
  const OgpFaceLm5& pitch = lmPitch ? *lmPitch : lm;
  const double up = ogpFaceLm5PitchUpSeverity(pitch);
  const double down = ogpFaceLm5PitchDownSeverity(pitch);
  if (up >= 1 && up >= down) return OgpFacePoseKind::pitchUp;
  if (down >= 1) return OgpFacePoseKind::pitchDown;
  return OgpFacePoseKind::none;
}

OgpFacePoseKind ogpFacePoseKind(const OgpFaceModel& face) {
  // Without a stored pitch the geometry decides everything, even if yaw or roll is stored.
  if (!face.headPitchDeg) {
    const std::optional<OgpFaceLm5> lm = ogpResolveFaceLm5ForPose(face);
    return lm ? ogpFaceLm5PoseKind(*lm, ogpResolveFaceLm5ForPitch(face)) : OgpFacePoseKind::none;
  }
  const OgpFacePoseKind turned = ogpYawOrRollOfFace(face);
  if (turned != OgpFacePoseKind::none) return turned;
  // The sign gives the direction: positive is up, negative is down.
  if (*face.headPitchDeg >= kOgpPitchMarkSeverity) return OgpFacePoseKind::pitchUp;
  if (*face.headPitchDeg <= -kOgpPitchMarkSeverity) return OgpFacePoseKind::pitchDown;
  return OgpFacePoseKind::none;
}

// One stored head value or one usable landmark set is enough; the mouth is not required.
bool ogpFaceHasPoseLandmarks(const OgpFaceModel& face) {
  return face.headPitchDeg || face.headYawDeg || face.headRollDeg || ogpFaceLm5FromStored(face) || ogpFaceLm5From106(face);
}

// Replacement needs the mouth too, which may come from the dense points when the stored ones lack
// it.
bool ogpFaceHasReplaceLandmarks(const OgpFaceModel& face) {
  const std::optional<OgpFaceLm5> lm = ogpResolveFaceLm5(face);
  return lm && lm->hasMouth();
}
