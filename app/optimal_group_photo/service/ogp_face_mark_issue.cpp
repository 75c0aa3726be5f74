/*
 * Decides which defects a face shows and derives the face-level and photo-level questions from
 * that. Two paths run side by side: ogpPrimaryFaceMarkIssue settles on one mark through
 * ogpFacePoseKind, and the yes/no checks and the photo choice rest on it, while
 * ogpFaceAllDefectIssues tests each defect on its own against stored head values and landmarks.
 * The pair comparison uses neither path and compares landmark measurements directly. No state is
 * kept between calls.
 */
#include "optimal_group_photo/service/ogp_face_mark_issue.h"

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/service/ogp_face_landmark_geom.h"

namespace {

// Largest differences that still count as the same pose; a difference exactly at the limit passes.
constexpr double kOgpPairMaxNoseDevDiff = 0.08;
constexpr double kOgpPairMaxEyeAngleDiff = 6;
constexpr double kOgpPairMaxPitchDiff = 0.12;

// Either source is enough: a stored value at the threshold marks the face even when no points
// could be resolved, and the points can mark it when nothing is stored.
bool ogpSideProfile(const OgpFaceModel& face, const std::optional<OgpFaceLm5>& lmPose) {
  return (face.headYawDeg && *face.headYawDeg >= kOgpYawMarkSeverity) ||
         (lmPose && ogpFaceLm5YawSeverity(*lmPose) >= kOgpYawMarkSeverity);
}

bool ogpHeadTilt(const OgpFaceModel& face, const std::optional<OgpFaceLm5>& lmPose) {
  return (face.headRollDeg && *face.headRollDeg >= kOgpRollMarkSeverity) ||
         (lmPose && (ogpFaceLm5RollSeverity(*lmPose) >= kOgpRollMarkSeverity || ogpFaceLm5HeadTiltLikely(*lmPose)));
}

}  // namespace

// Closed eyes outrank pose, so a face with shut eyes and a turned head gets closedEye here, while
// ogpFaceAllDefectIssues can list both.
std::optional<OgpFaceMarkIssue> ogpPrimaryFaceMarkIssue(const OgpFaceModel& face) {
  if (!ogpFaceHasPoseLandmarks(face)) return std::nullopt;
  if (face.hasClosedEye) return OgpFaceMarkIssue::closedEye;
  switch (ogpFacePoseKind(face)) {
    case OgpFacePoseKind::yaw:
      return OgpFaceMarkIssue::sideProfile;
    case OgpFacePoseKind::pitchUp:
      return OgpFaceMarkIssue::pitchUp;
    case OgpFacePoseKind::pitchDown:
      return OgpFaceMarkIssue::pitchDown;
    case OgpFacePoseKind::roll:
      return OgpFaceMarkIssue::headTilt;
    case OgpFacePoseKind::none:
      break;
  }
  return std::nullopt;
}

bool ogpFaceHasDefectHighlightReplaceIssue(const OgpFaceModel& face) { return ogpPrimaryFaceMarkIssue(face).has_value(); }

// Stricter than the highlight check: a marked face without replace landmarks is still highlighted
// but not picked for automatic replacement.
bool ogpFaceNeedsAutoBestReplace(const OgpFaceModel& face) {
  return ogpFaceHasReplaceLandmarks(face) && ogpPrimaryFaceMarkIssue(face).has_value();
}

std::vector<OgpFaceMarkIssue> ogpFaceAllDefectIssues(const OgpFaceModel& face) {
  std::vector<OgpFaceMarkIssue> issues;
  // Stands before the landmark check on purpose: a face with closed eyes and no pose landmarks
  // yields closedEye here, though its primary mark is none.
  if (face.hasClosedEye) issues.push_back(OgpFaceMarkIssue::closedEye);
  if (!ogpFaceHasPoseLandmarks(face)) return issues;
  const std::optional<OgpFaceLm5> lmPose = ogpResolveFaceLm5ForPose(face);
  const std::optional<OgpFaceLm5> lmPitch = ogpResolveFaceLm5ForPitch(face);
  if (ogpSideProfile(face, lmPose)) issues.push_back(OgpFaceMarkIssue::sideProfile);
  if (ogpHeadTilt(face, lmPose)) issues.push_back(OgpFaceMarkIssue::headTilt);
  // The stored pitch is signed: 1.2 means raised, -1.2 lowered, and 0.5 neither. Since the points
  // are tested as well, a stored value and the points that disagree can put both pitch issues in
  // the list.
  if ((face.headPitchDeg && *face.headPitchDeg >= kOgpPitchMarkSeverity) ||
      (lmPitch && ogpFaceLm5PitchUpSeverity(*lmPitch) >= kOgpPitchMarkSeverity)) {
    issues.push_back(OgpFaceMarkIssue::pitchUp);
  }
  if ((face.headPitchDeg && *face.headPitchDeg <= -kOgpPitchMarkSeverity) ||
      (lmPitch && ogpFaceLm5PitchDownSeverity(*lmPitch) >= kOgpPitchMarkSeverity)) {
    issues.push_back(OgpFaceMarkIssue::pitchDown);
  }
  return issues;
}

bool ogpFaceShownInIssueHighlight(const OgpFaceModel& face, const QSet<std::int64_t>& faceIds) {
  return faceIds.contains(face.id) || ogpPrimaryFaceMarkIssue(face).has_value();
}

bool ogpImageHasIssueMarkedFaces(const std::vector<OgpFaceModel>& faces) {
  return std::any_of(faces.begin(), faces.end(), [](const OgpFaceModel& f) { return ogpPrimaryFaceMarkIssue(f).has_value(); });
}

std::optional<OgpImageModel> ogpPickLeastDefectImage(const std::map<std::int64_t, std::vector<OgpFaceModel>>& facesByImage,
                                                     const std::vector<OgpImageModel>& images) {
  std::optional<OgpImageModel> best;
  std::size_t bestCount = 0;
  for (const OgpImageModel& image : images) {
    const auto found = facesByImage.find(image.id);
    if (found == facesByImage.end() || found->second.empty()) continue;
    const auto count = static_cast<std::size_t>(std::count_if(
        found->second.begin(), found->second.end(), [](const OgpFaceModel& f) { return ogpPrimaryFaceMarkIssue(f).has_value(); }));
    // Counts 2, 1, 1 for ids 5, 9, 7 pick 5, then 9, then 7, so the result does not depend on the
    // order of the images.
    if (!best || count < bestCount || (count == bestCount && image.id < best->id)) {
      best = image;
      bestCount = count;
    }
  }
  return best;
}

bool ogpFacePairPoseSimilarForDirectReplace(const OgpFaceModel& a, const OgpFaceModel& b) {
  const std::optional<OgpFaceLm5> poseA = ogpResolveFaceLm5ForPose(a);
  const std::optional<OgpFaceLm5> poseB = ogpResolveFaceLm5ForPose(b);
  if (!poseA || !poseB) return false;
  if (std::abs(ogpFaceLm5NoseAlongDev(*poseA) - ogpFaceLm5NoseAlongDev(*poseB)) > kOgpPairMaxNoseDevDiff) return false;
  if (std::abs(ogpFaceLm5EyeRollDeg(*poseA) - ogpFaceLm5EyeRollDeg(*poseB)) > kOgpPairMaxEyeAngleDiff) return false;
  const std::optional<OgpFaceLm5> pitchA = ogpResolveFaceLm5ForPitch(a);
  const std::optional<OgpFaceLm5> pitchB = ogpResolveFaceLm5ForPitch(b);
  const std::optional<double> tA = pitchA ? ogpFaceLm5PitchNoseT(*pitchA) : std::nullopt;
  const std::optional<double> tB = pitchB ? ogpFaceLm5PitchNoseT(*pitchB) : std::nullopt;
  if (tA && tB) return std::abs(*tA - *tB) <= kOgpPairMaxPitchDiff;
  // With no pitch measurement on either side the pair passes on nose and eye line alone; with one
  // on just one side the two cannot be compared and the pair is refused.
  return !tA && !tB;
}
