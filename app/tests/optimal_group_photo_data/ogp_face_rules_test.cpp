// Head pose and defect marks of hand-made face records: eye order, the eye line, yaw, roll and pitch
// severities, stored head values, the marks and the least-defect photo.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include <numbers>

#include "optimal_group_photo/service/ogp_face_landmark_geom.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"

namespace {

struct OgpTestPoint {
  double x = 0;
  double y = 0;
};

// Turns about the origin. With y growing downwards, a positive angle lowers the right-hand point:
// (50, 0) turned by 12 degrees becomes about (48.9, 10.4).
OgpTestPoint ogpRotated(OgpTestPoint p, double degrees) {
  const double r = degrees * std::numbers::pi / 180;
  return {p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r)};
}

// A face with stored five points: eyes, nose, and the mouth corners when given.
OgpFaceModel ogpPointsFace(OgpTestPoint leftEye, OgpTestPoint rightEye, OgpTestPoint nose,
                           std::optional<std::pair<OgpTestPoint, OgpTestPoint>> mouth = std::nullopt) {
  // The flat list holds x, y pairs: left eye at 0, right eye at 2, nose at 4, mouth corners at 6
  // and 8. Slots 6 to 9 are written only when a mouth is given, which is how tests build a face
  // without one. The id 1 matters to the highlight checks.
  OgpFaceModel face;
  face.id = 1;
  face.landmarks.values = {leftEye.x, leftEye.y, rightEye.x, rightEye.y, nose.x, nose.y};
  if (mouth) {
    face.landmarks.values[6] = mouth->first.x;
    face.landmarks.values[7] = mouth->first.y;
    face.landmarks.values[8] = mouth->second.x;
    face.landmarks.values[9] = mouth->second.y;
  }
  return face;
}

// A frontal face (eyes 100 apart, mouth 80 below) with its nose at `pitchT` between eye and mouth level,
// the eye line turned by `eyeDeg` and the mouth by `mouthDeg`.
OgpFaceModel ogpFrontalFace(double pitchT = 0.5, double eyeDeg = 0, double mouthDeg = 0, double noseShift = 0) {
  // Eyes turn about (0, 0) and mouth corners about (0, 80), so tilting either leaves both centres
  // in place and the nose keeps its height between them. A pitchT of 0.3 puts the nose at y = 24,
  // and a noseShift of -50 puts it directly under the left eye.
  const OgpTestPoint mouthCentre{0, 80};
  const OgpTestPoint mouthLeft = ogpRotated({-30, 0}, mouthDeg);
  const OgpTestPoint mouthRight = ogpRotated({30, 0}, mouthDeg);
  return ogpPointsFace(ogpRotated({-50, 0}, eyeDeg), ogpRotated({50, 0}, eyeDeg), {noseShift, pitchT * 80},
                       std::pair{OgpTestPoint{mouthCentre.x + mouthLeft.x, mouthCentre.y + mouthLeft.y},
                                 OgpTestPoint{mouthCentre.x + mouthRight.x, mouthCentre.y + mouthRight.y}});
}

TEST(OgpFaceRulesTest, YawSeverityFromTheNoseOnTheEyeLine) {
  struct Case {
    const char* label;
    double noseX;
    double noseY;
    double expected;
    bool atLeast;
  };
  // The eyes are at x = 0 and 100, so t is noseX / 100 and 0.5 is the middle. At t = 0.13 the
  // height of the nose decides: level with the eyes gives 1, 40 below gives 0. Past the eye that
  // no longer helps: noseX = -10 is 0.6 from the middle and gives 0.35 * 0.6 / 0.15 = 1.4,
  // although the nose is 50 below.
  const std::vector<Case> cases{
      {"nose in the middle", 50, 50, 0, false},
      {"t 0.25, turned about 14 degrees: no side face", 25, 50, 0, false},
      {"t 0.13 near the eye line: semi-profile raised to 1", 13, 0, 1, false},
      {"t 0.13 with the nose far below: ratio too high", 13, 40, 0, false},
      {"nose beyond the near eye: full severity", -10, 50, 0.35 * 0.6 / 0.15, false},
      {"t 0.97: past 1", 97, 10, 1, true},
  };
  for (const Case& c : cases) {
    const std::optional<OgpFaceLm5> lm = ogpFaceLm5FromStored(ogpPointsFace({0, 0}, {100, 0}, {c.noseX, c.noseY}));
    ASSERT_TRUE(lm.has_value()) << c.label;
    const double severity = ogpFaceLm5YawSeverity(*lm);
    // The last case fixes only a lower bound, since severity isn't capped at 1.
    if (c.atLeast) {
      EXPECT_GE(severity, c.expected) << c.label;
    } else {
      EXPECT_NEAR(severity, c.expected, 1e-9) << c.label;
    }
  }
}

// The five points the public detector gives on real faces (image-left eye, other eye, nose, mouth corners), with
// how far each face is turned as measured on its face mesh: a face turned up to about 15 degrees carries no
// side-face mark, the cameraman turned about 27-29 degrees does, on either side.
TEST(OgpFaceRulesTest, RealFacesAtKnownTurnsAreMarkedAsideOnlyWhenClearlyTurned) {
  struct RealFace {
    const char* label;
    std::array<double, 10> points;
    bool aside;
  };
  // Projecting the nose onto the eye line shows the gap between the groups. The bearded man, the
  // closest unmarked face, has t of about 0.24; the cameraman has about 1.02, and about -0.29 when
  // mirrored, so his nose lies past an eye. A stricter limit that caught 0.24 would mark faces
  // turned by only 14 degrees.
  const std::vector<RealFace> faces{
      {"astronaut, 0.2 degrees", {202.4, 102.3, 246.8, 102.3, 224.4, 128.7, 206.6, 151.6, 243.0, 151.3}, false},
      {"Grace Hopper, 1.4 degrees", {223.6, 177.9, 306.8, 175.3, 265.2, 221.5, 232.4, 268.5, 303.9, 264.6}, false},
      {"smiling man, 10.6 degrees", {175.3, 170.4, 241.8, 170.7, 194.7, 213.1, 172.7, 244.2, 228.2, 243.9}, false},
      {"smiling man mirrored, 10.4", {193.8, 168.3, 261.9, 168.3, 239.9, 215.9, 203.8, 245.9, 260.3, 244.9}, false},
      {"bearded man, 14.1 degrees", {239.1, 376.9, 367.4, 359.4, 280.0, 446.3, 240.0, 519.5, 350.8, 510.8}, false},
      {"bearded man doubled, 14.5", {476.9, 740.3, 737.8, 714.6, 567.4, 886.0, 476.9, 1039.9, 695.7, 1024.3}, false},
      {"cameraman, 29.2 degrees", {231.5, 145.2, 254.5, 148.3, 252.3, 168.0, 236.2, 177.0, 252.6, 180.6}, true},
      {"cameraman doubled, 29.4", {462.6, 292.8, 509.3, 297.7, 504.9, 337.0, 472.3, 353.8, 502.8, 360.7}, true},
      {"cameraman mirrored, 26.6", {256.6, 149.9, 276.9, 143.9, 256.4, 170.7, 257.6, 179.8, 274.0, 176.1}, true},
  };
  for (const RealFace& real : faces) {
    const std::array<double, 10>& p = real.points;
    const OgpFaceModel face = ogpPointsFace({p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}, std::pair{OgpTestPoint{p[6], p[7]}, OgpTestPoint{p[8], p[9]}});
    const std::vector<OgpFaceMarkIssue> issues = ogpFaceAllDefectIssues(face);
    // Only the side-face mark is counted, so other marks may be present. It must occur exactly
    // once on a turned face, and the pose kind must agree with it.
    EXPECT_EQ(std::ranges::count(issues, OgpFaceMarkIssue::sideProfile), real.aside ? 1 : 0) << real.label;
    EXPECT_EQ(ogpFacePoseKind(face) == OgpFacePoseKind::yaw, real.aside) << real.label;
  }
}

TEST(OgpFaceRulesTest, EyesCloserThanSixPixelsHaveNoEyeLine) {
  // The nose sits at 4.9 of 5, which on wider eyes would be a clear side face. With the eyes this
  // close the direction can't be relied on, so each measure falls back to 0 and the kind to none.
  // The face still counts as having pose landmarks, because the points themselves exist.
  const OgpFaceModel face = ogpPointsFace({0, 0}, {5, 0}, {4.9, 3});
  const OgpFaceLm5 lm = *ogpFaceLm5FromStored(face);
  EXPECT_FALSE(ogpFaceLm5EyeLine(lm).has_value());
  EXPECT_EQ(ogpFaceLm5YawSeverity(lm), 0);
  EXPECT_EQ(ogpFaceLm5RollSeverity(lm), 0);
  EXPECT_EQ(ogpFaceLm5NoseAlongDev(lm), 0);
  EXPECT_EQ(ogpFaceLm5PoseKind(lm), OgpFacePoseKind::none);
  EXPECT_TRUE(ogpFaceHasPoseLandmarks(face));
}

TEST(OgpFaceRulesTest, EyeOrderFollowsTheImage) {
  // The stored "left" eye is at x = 100, so the points must be reordered: the first eye and first
  // mouth corner come out as the image-left ones, 0 and 30.
  const OgpFaceModel swapped = ogpPointsFace({100, 0}, {0, 0}, {50, 40}, std::pair{OgpTestPoint{70, 80}, OgpTestPoint{30, 80}});
  const OgpFaceLm5 lm = *ogpFaceLm5FromStored(swapped);
  EXPECT_EQ(lm.eye1X, 0);
  EXPECT_EQ(*lm.mouth1X, 30);
  const OgpFaceModel level = ogpPointsFace({50, 0}, {50, 10}, {50, 5}, std::pair{OgpTestPoint{1, 80}, OgpTestPoint{2, 80}});
  EXPECT_EQ(*ogpFaceLm5FromStored(level)->mouth1X, 1);  // equal x keeps the stored order

  OgpFaceModel dense;
  // The dense set is used only when complete: with 105 points, and no stored five points to fall
  // back on, nothing is resolved.
  dense.landmarks106 = std::vector<QPointF>(105);
  EXPECT_FALSE(ogpResolveFaceLm5ForPose(dense).has_value());
  dense.landmarks106 = std::vector<QPointF>(106, QPointF(1, 1));
  (*dense.landmarks106)[90] = QPointF(-100, 0);  // eye B left of eye A: B comes first
  // The expected -9.1 is the mean of ten points, one at -100 and nine at 1: (-100 + 9) / 10.
  // Moving point 90 alone is therefore enough to swap the eyes.
  const OgpFaceLm5 fromDense = *ogpResolveFaceLm5ForPitch(dense);
  EXPECT_EQ(fromDense.eye1X, -10 + 0.9);
}

TEST(OgpFaceRulesTest, PoseKindsAndMarksOfHandMadeFaces) {
  // The points are those of a frontal face, which alone give no pose, so any kind found comes from
  // the stored head values. nullopt stands for a value that was not stored.
  const auto stored = [](std::optional<double> pitch, std::optional<double> yaw, std::optional<double> roll) {
    OgpFaceModel face = ogpFrontalFace();
    face.headPitchDeg = pitch;
    face.headYawDeg = yaw;
    face.headRollDeg = roll;
    return face;
  };
  struct Case {
    const char* label;
    OgpFaceModel face;
    OgpFacePoseKind kind;
    std::optional<OgpFaceMarkIssue> primary;
  };
  // Stored pitch counts from a magnitude of 1: 0.99 gives nothing, -1 a lowered head. A stored yaw
  // of 0.8 is reported ahead of a pitch of 2, so the order of the checks matters and not the
  // larger number. Roll from the points needs eyes and mouth to tilt together: 12 and 12 degrees
  // count, 12 and 30 do not.
  const std::vector<Case> cases{
      {"frontal", ogpFrontalFace(), OgpFacePoseKind::none, std::nullopt},
      {"neutral band", ogpFrontalFace(0.5), OgpFacePoseKind::none, std::nullopt},
      {"nose high: raised head", ogpFrontalFace(0.3), OgpFacePoseKind::pitchUp, OgpFaceMarkIssue::pitchUp},
      {"nose low: lowered head", ogpFrontalFace(0.7), OgpFacePoseKind::pitchDown, OgpFaceMarkIssue::pitchDown},
      {"eyes and mouth tilted 12 degrees", ogpFrontalFace(0.5, 12, 12), OgpFacePoseKind::roll, OgpFaceMarkIssue::headTilt},
      {"eyes 12, mouth 30: no roll", ogpFrontalFace(0.5, 12, 30), OgpFacePoseKind::none, std::nullopt},
      {"nose under one eye", ogpFrontalFace(0.5, 0, 0, -50), OgpFacePoseKind::yaw, OgpFaceMarkIssue::sideProfile},
      {"nose a quarter of the eye distance aside", ogpFrontalFace(0.5, 0, 0, -25), OgpFacePoseKind::none, std::nullopt},
      {"stored pitch 0.99", stored(0.99, std::nullopt, std::nullopt), OgpFacePoseKind::none, std::nullopt},
      {"stored pitch -1", stored(-1.0, std::nullopt, std::nullopt), OgpFacePoseKind::pitchDown, OgpFaceMarkIssue::pitchDown},
      {"stored yaw wins over pitch", stored(2.0, 0.8, 0.0), OgpFacePoseKind::yaw, OgpFaceMarkIssue::sideProfile},
      {"stored roll", stored(0.0, 0.1, 0.95), OgpFacePoseKind::roll, OgpFaceMarkIssue::headTilt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ogpFacePoseKind(c.face), c.kind) << c.label;
    EXPECT_EQ(ogpPrimaryFaceMarkIssue(c.face), c.primary) << c.label;
    // Automatic replacement must follow the primary mark exactly: a face without one is left
    // alone.
    EXPECT_EQ(ogpFaceNeedsAutoBestReplace(c.face), c.primary.has_value()) << c.label;
  }
  EXPECT_NEAR(ogpFaceLm5PitchUpSeverity(*ogpFaceLm5FromStored(ogpFrontalFace(0.3))), 0.19 / 0.17, 1e-9);
}

TEST(OgpFaceRulesTest, FullDefectLists) {
  // This face has no points at all. The closed eye is then missing from the primary mark but still
  // in the full list, so the two functions are not interchangeable.
  OgpFaceModel closedOnly;
  closedOnly.hasClosedEye = true;
  EXPECT_EQ(ogpPrimaryFaceMarkIssue(closedOnly), std::nullopt);
  EXPECT_EQ(ogpFaceAllDefectIssues(closedOnly), std::vector<OgpFaceMarkIssue>{OgpFaceMarkIssue::closedEye});

  // With points present the closed eye becomes the primary mark. The full list also reports a head
  // tilt for eyes at 12 and mouth at 30 degrees, a face whose pose kind is none, so its tilt rule
  // is looser.
  OgpFaceModel closedTilted = ogpFrontalFace(0.5, 12, 30);
  closedTilted.hasClosedEye = true;
  EXPECT_EQ(ogpPrimaryFaceMarkIssue(closedTilted), OgpFaceMarkIssue::closedEye);
  EXPECT_EQ(ogpFaceAllDefectIssues(closedTilted),
            (std::vector<OgpFaceMarkIssue>{OgpFaceMarkIssue::closedEye, OgpFaceMarkIssue::headTilt}));

  // The points say raised and the stored pitch says lowered. The full list keeps both marks
  // instead of choosing a source.
  OgpFaceModel disagreeing = ogpFrontalFace(0.3);
  disagreeing.headPitchDeg = -1.5;
  EXPECT_EQ(ogpFaceAllDefectIssues(disagreeing),
            (std::vector<OgpFaceMarkIssue>{OgpFaceMarkIssue::pitchUp, OgpFaceMarkIssue::pitchDown}));
  // The face has no defect, so only its id being in the given set decides whether it is shown.
  EXPECT_TRUE(ogpFaceShownInIssueHighlight(ogpFrontalFace(), {1}));
  EXPECT_FALSE(ogpFaceShownInIssueHighlight(ogpFrontalFace(), {2}));
}

TEST(OgpFaceRulesTest, LeastDefectPhotoPrefersFewerMarksThenTheSmallerId) {
  const auto photo = [](std::int64_t id) {
    OgpImageModel image;
    image.id = id;
    return image;
  };
  const OgpFaceModel good = ogpFrontalFace();
  const OgpFaceModel bad = ogpFrontalFace(0.3);
  // Photos 5 and 3 have one marked face each, so the smaller id wins although 5 is passed first.
  // Photo 9 has no marks but no faces either, and must not win for that reason.
  const std::map<std::int64_t, std::vector<OgpFaceModel>> equal{{5, {good, bad}}, {3, {bad, good}}, {9, {}}};
  EXPECT_EQ(ogpPickLeastDefectImage(equal, {photo(5), photo(3), photo(9)})->id, 3);
  // Here photo 5 has no marks and photo 3 has one, so the count outranks the smaller id.
  const std::map<std::int64_t, std::vector<OgpFaceModel>> fewer{{5, {good, good}}, {3, {bad, good}}};
  EXPECT_EQ(ogpPickLeastDefectImage(fewer, {photo(3), photo(5)})->id, 5);
  // Photo 1 has an empty face list and photo 2 no entry; neither can be picked, so the result is
  // empty.
  EXPECT_FALSE(ogpPickLeastDefectImage({{1, {}}}, {photo(1), photo(2)}).has_value());
  EXPECT_TRUE(ogpImageHasIssueMarkedFaces({good, bad}));
  EXPECT_FALSE(ogpImageHasIssueMarkedFaces({good}));
}

TEST(OgpFaceRulesTest, PairsPosedAlikeForDirectReplace) {
  // The second face is shifted by 10, with its nose at (62 - 10) / 100 = 0.52 of the eye line
  // against 0.5. Position in the photo must not matter, and a difference of 0.02 is still alike.
  const OgpFaceModel noMouthA = ogpPointsFace({0, 0}, {100, 0}, {50, 40});
  const OgpFaceModel noMouthB = ogpPointsFace({10, 0}, {110, 0}, {62, 40});
  struct Case {
    const char* label;
    OgpFaceModel a;
    OgpFaceModel b;
    bool similar;
  };
  // Each measure has its own tolerance: 0.1 is accepted for the pitch position but not for the
  // nose, where a shift of 10 over an eye distance of 100 already separates the pair. In the mouth
  // case both noses are centred and 40 below the eyes, so the missing mouth alone makes the faces
  // differ.
  const std::vector<Case> cases{
      {"both without mouth", noMouthA, noMouthB, true},
      {"one with a mouth, one without", ogpFrontalFace(), noMouthA, false},
      {"pitch positions 0.1 apart", ogpFrontalFace(0.3), ogpFrontalFace(0.4), true},
      {"pitch positions 0.2 apart", ogpFrontalFace(0.3), ogpFrontalFace(0.5), false},
      {"nose deviations 0.1 apart", ogpFrontalFace(), ogpFrontalFace(0.5, 0, 0, 10), false},
      {"eye lines 7 degrees apart", ogpFrontalFace(), ogpFrontalFace(0.5, 7, 7), false},
      {"no points on one side", ogpFrontalFace(), OgpFaceModel{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ogpFacePairPoseSimilarForDirectReplace(c.a, c.b), c.similar) << c.label;
}

}  // namespace
