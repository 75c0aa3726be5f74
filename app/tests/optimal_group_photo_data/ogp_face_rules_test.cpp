// Head pose and defect marks of hand-made face records: eye order, the eye line, yaw, roll and pitch
// severities, stored head values, the marks and the least-defect photo.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "optimal_group_photo/service/ogp_face_landmark_geom.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"

namespace {

struct OgpTestPoint {
  double x = 0;
  double y = 0;
};

OgpTestPoint ogpRotated(OgpTestPoint p, double degrees) {
  const double r = degrees * std::numbers::pi / 180;
  return {p.x * std::cos(r) - p.y * std::sin(r), p.x * std::sin(r) + p.y * std::cos(r)};
}

// A face with stored five points: eyes, nose, and the mouth corners when given.
OgpFaceModel ogpPointsFace(OgpTestPoint leftEye, OgpTestPoint rightEye, OgpTestPoint nose,
                           std::optional<std::pair<OgpTestPoint, OgpTestPoint>> mouth = std::nullopt) {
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
  const std::vector<Case> cases{
      {"nose in the middle", 50, 50, 0, false},
      {"t 0.37 near the eye line: semi-profile raised to 1", 37, 0, 1, false},
      {"t 0.37 with the nose far below: ratio too high", 37, 40, 0, false},
      {"t 0.2: full severity", 20, 50, 2, false},
      {"t 0.97: the edge band", 97, 10, 1, true},
  };
  for (const Case& c : cases) {
    const std::optional<OgpFaceLm5> lm = ogpFaceLm5FromStored(ogpPointsFace({0, 0}, {100, 0}, {c.noseX, c.noseY}));
    ASSERT_TRUE(lm.has_value()) << c.label;
    const double severity = ogpFaceLm5YawSeverity(*lm);
    if (c.atLeast) {
      EXPECT_GE(severity, c.expected) << c.label;
    } else {
      EXPECT_NEAR(severity, c.expected, 1e-9) << c.label;
    }
  }
}

TEST(OgpFaceRulesTest, EyesCloserThanSixPixelsHaveNoEyeLine) {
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
  const OgpFaceModel swapped = ogpPointsFace({100, 0}, {0, 0}, {50, 40}, std::pair{OgpTestPoint{70, 80}, OgpTestPoint{30, 80}});
  const OgpFaceLm5 lm = *ogpFaceLm5FromStored(swapped);
  EXPECT_EQ(lm.eye1X, 0);
  EXPECT_EQ(*lm.mouth1X, 30);
  const OgpFaceModel level = ogpPointsFace({50, 0}, {50, 10}, {50, 5}, std::pair{OgpTestPoint{1, 80}, OgpTestPoint{2, 80}});
  EXPECT_EQ(*ogpFaceLm5FromStored(level)->mouth1X, 1);  // equal x keeps the stored order

  OgpFaceModel dense;
  dense.landmarks106 = std::vector<QPointF>(105);
  EXPECT_FALSE(ogpResolveFaceLm5ForPose(dense).has_value());
  dense.landmarks106 = std::vector<QPointF>(106, QPointF(1, 1));
  (*dense.landmarks106)[90] = QPointF(-100, 0);  // eye B left of eye A: B comes first
  const OgpFaceLm5 fromDense = *ogpResolveFaceLm5ForPitch(dense);
  EXPECT_EQ(fromDense.eye1X, -10 + 0.9);
}

TEST(OgpFaceRulesTest, PoseKindsAndMarksOfHandMadeFaces) {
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
  const std::vector<Case> cases{
      {"frontal", ogpFrontalFace(), OgpFacePoseKind::none, std::nullopt},
      {"neutral band", ogpFrontalFace(0.5), OgpFacePoseKind::none, std::nullopt},
      {"nose high: raised head", ogpFrontalFace(0.3), OgpFacePoseKind::pitchUp, OgpFaceMarkIssue::pitchUp},
      {"nose low: lowered head", ogpFrontalFace(0.7), OgpFacePoseKind::pitchDown, OgpFaceMarkIssue::pitchDown},
      {"eyes and mouth tilted 12 degrees", ogpFrontalFace(0.5, 12, 12), OgpFacePoseKind::roll, OgpFaceMarkIssue::headTilt},
      {"eyes 12, mouth 30: no roll", ogpFrontalFace(0.5, 12, 30), OgpFacePoseKind::none, std::nullopt},
      {"nose aside", ogpFrontalFace(0.5, 0, 0, -35), OgpFacePoseKind::yaw, OgpFaceMarkIssue::sideProfile},
      {"stored pitch 0.99", stored(0.99, std::nullopt, std::nullopt), OgpFacePoseKind::none, std::nullopt},
      {"stored pitch -1", stored(-1.0, std::nullopt, std::nullopt), OgpFacePoseKind::pitchDown, OgpFaceMarkIssue::pitchDown},
      {"stored yaw wins over pitch", stored(2.0, 0.8, 0.0), OgpFacePoseKind::yaw, OgpFaceMarkIssue::sideProfile},
      {"stored roll", stored(0.0, 0.1, 0.95), OgpFacePoseKind::roll, OgpFaceMarkIssue::headTilt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ogpFacePoseKind(c.face), c.kind) << c.label;
    EXPECT_EQ(ogpPrimaryFaceMarkIssue(c.face), c.primary) << c.label;
    EXPECT_EQ(ogpFaceNeedsAutoBestReplace(c.face), c.primary.has_value()) << c.label;
  }
  EXPECT_NEAR(ogpFaceLm5PitchUpSeverity(*ogpFaceLm5FromStored(ogpFrontalFace(0.3))), 0.19 / 0.17, 1e-9);
}

TEST(OgpFaceRulesTest, FullDefectLists) {
  OgpFaceModel closedOnly;
  closedOnly.hasClosedEye = true;
  EXPECT_EQ(ogpPrimaryFaceMarkIssue(closedOnly), std::nullopt);
  EXPECT_EQ(ogpFaceAllDefectIssues(closedOnly), std::vector<OgpFaceMarkIssue>{OgpFaceMarkIssue::closedEye});

  OgpFaceModel closedTilted = ogpFrontalFace(0.5, 12, 30);
  closedTilted.hasClosedEye = true;
  EXPECT_EQ(ogpPrimaryFaceMarkIssue(closedTilted), OgpFaceMarkIssue::closedEye);
  EXPECT_EQ(ogpFaceAllDefectIssues(closedTilted),
            (std::vector<OgpFaceMarkIssue>{OgpFaceMarkIssue::closedEye, OgpFaceMarkIssue::headTilt}));

  OgpFaceModel disagreeing = ogpFrontalFace(0.3);
  disagreeing.headPitchDeg = -1.5;
  EXPECT_EQ(ogpFaceAllDefectIssues(disagreeing),
            (std::vector<OgpFaceMarkIssue>{OgpFaceMarkIssue::pitchUp, OgpFaceMarkIssue::pitchDown}));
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
  const std::map<std::int64_t, std::vector<OgpFaceModel>> equal{{5, {good, bad}}, {3, {bad, good}}, {9, {}}};
  EXPECT_EQ(ogpPickLeastDefectImage(equal, {photo(5), photo(3), photo(9)})->id, 3);
  const std::map<std::int64_t, std::vector<OgpFaceModel>> fewer{{5, {good, good}}, {3, {bad, good}}};
  EXPECT_EQ(ogpPickLeastDefectImage(fewer, {photo(3), photo(5)})->id, 5);
  EXPECT_FALSE(ogpPickLeastDefectImage({{1, {}}}, {photo(1), photo(2)}).has_value());
  EXPECT_TRUE(ogpImageHasIssueMarkedFaces({good, bad}));
  EXPECT_FALSE(ogpImageHasIssueMarkedFaces({good}));
}

TEST(OgpFaceRulesTest, PairsPosedAlikeForDirectReplace) {
  const OgpFaceModel noMouthA = ogpPointsFace({0, 0}, {100, 0}, {50, 40});
  const OgpFaceModel noMouthB = ogpPointsFace({10, 0}, {110, 0}, {62, 40});
  struct Case {
    const char* label;
    OgpFaceModel a;
    OgpFaceModel b;
    bool similar;
  };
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
