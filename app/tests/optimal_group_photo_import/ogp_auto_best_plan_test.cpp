// The one-click plan over faces given as tables: base choice, donors, automatic edits and their controls.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "optimal_group_photo/service/ogp_auto_best_group_logic.h"
#include "optimal_group_photo/service/ogp_auto_face_expression_edit.h"
#include "run_until_done.h"

namespace ogp_import_test {
namespace {

// Builds faces from short specifications, serves them from tables in memory and checks the plan or
// values worked out from them. In the plan tests, faces are stored per photo, a loader and a donor
// source hand out copies, and the plan picks a base photo, looks for flaws and pairs each with a
// donor or an automatic edit. The fixture counts loads and queries and collects the progress
// reports on the way. The last tests skip the plan and call the control and score functions on a
// single face.
struct Pt {
  double x, y;
};
// Eyes, nose and mouth corners of a frontal face: nose half-way between the eyes and eyes-to-mouth.
const std::array<Pt, 5> kFrontal{{{100, 100}, {140, 100}, {120, 120}, {105, 140}, {135, 140}}};

// Turns the points about (120, 120), where the nose sits, so the nose stays put. As y grows
// downwards, a positive angle lowers the eye on the right of the picture.
std::array<Pt, 5> rotated(double degrees) {
  const double r = degrees * std::numbers::pi / 180;
  std::array<Pt, 5> out{};
  for (std::size_t i = 0; i < 5; ++i) {
    const double dx = kFrontal[i].x - 120, dy = kFrontal[i].y - 120;
    out[i] = {120 + dx * std::cos(r) - dy * std::sin(r), 120 + dx * std::sin(r) + dy * std::cos(r)};
  }
  return out;
}

// Left at its defaults, this is a face without a flaw: frontal, eyes open, mouth points present. A
// test names only what differs. The 106 points are off by default, although automatic edits need
// them.
struct FaceSpec {
  std::int64_t id = 0;
  std::int64_t imageId = 0;
  std::array<Pt, 5> points = kFrontal;
  bool withMouth = true;
  bool with106 = false;
  bool closed = false;
  std::optional<std::int64_t> cluster;
  std::optional<double> confidence = 0.9;
  std::optional<double> minEyeOpenProb;
  std::optional<double> pitch, yaw, roll;

  // The setters return a reference to the object they are called on. For a chain that begins with
  // a temporary, the result must be copied or used within the same statement.
  FaceSpec& setId(std::int64_t v) { id = v; return *this; }
  FaceSpec& setImageId(std::int64_t v) { imageId = v; return *this; }
  FaceSpec& setPoints(const std::array<Pt, 5>& v) { points = v; return *this; }
  FaceSpec& setWithMouth(bool v) { withMouth = v; return *this; }
  FaceSpec& setWith106(bool v) { with106 = v; return *this; }
  FaceSpec& setClosed(bool v) { closed = v; return *this; }
  FaceSpec& setConfidence(std::optional<double> v) { confidence = v; return *this; }
  FaceSpec& setMinEyeOpenProb(double v) { minEyeOpenProb = v; return *this; }
  FaceSpec& setPitch(double v) { pitch = v; return *this; }
  FaceSpec& setYaw(double v) { yaw = v; return *this; }
  FaceSpec& setRoll(double v) { roll = v; return *this; }
};

OgpFaceModel makeFace(const FaceSpec& spec) {
  OgpFaceModel face;
  face.id = spec.id;
  face.imageId = spec.imageId;
  face.clusterId = spec.cluster;
  face.x = 90;
  face.y = 80;
  face.width = 60;
  face.height = 80;
  face.feature = QByteArray(8, '\1');
  const auto& p = spec.points;
  // Ten values form five x, y pairs; the mouth pairs stay empty unless asked for, so a face can
  // have eyes and nose only.
  face.landmarks.values = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  if (spec.withMouth) {
    face.landmarks.values[6] = p[3].x;
    face.landmarks.values[7] = p[3].y;
    face.landmarks.values[8] = p[4].x;
    face.landmarks.values[9] = p[4].y;
  }
  if (spec.with106) {
    // All 106 points start on the nose. Each eye's run of indices is then filled with one and the
    // same point, so an average over any part of the run gives exactly that eye.
    std::vector<QPointF> points(106, QPointF(p[2].x, p[2].y));
    for (int i = 33; i <= 42; ++i) points[i] = QPointF(p[0].x, p[0].y);
    for (int i = 87; i <= 96; ++i) points[i] = QPointF(p[1].x, p[1].y);
    points[52] = QPointF(p[3].x, p[3].y);
    points[61] = QPointF(p[4].x, p[4].y);
    face.landmarks106 = points;
  }
  face.hasClosedEye = spec.closed;
  face.confidence = spec.confidence;
  face.minEyeOpenProb = spec.minEyeOpenProb;
  face.headPitchDeg = spec.pitch;
  face.headYawDeg = spec.yaw;
  face.headRollDeg = spec.roll;
  return face;
}

OgpImageModel photo(std::int64_t id, std::optional<std::int64_t> width = 100, std::optional<std::int64_t> height = 100) {
  OgpImageModel image;
  image.id = id;
  image.path = QStringLiteral("/p/%1.jpg").arg(id);
  image.width = width;
  image.height = height;
  return image;
}

// Answers donor queries from tables without judging the faces, so weeding out unfit donors is left
// entirely to the plan. Queries are recorded to show which of the two ways was taken.
class TableDonors : public OgpDonorSource {
 public:
  std::map<std::int64_t, std::vector<OgpFaceModel>> byCluster;
  std::vector<OgpFaceModel> similarFaces;
  std::vector<std::pair<std::int64_t, std::int64_t>> clusterQueries;  // cluster, base photo
  int similarQueries = 0;

  QCoro::Task<std::vector<OgpFaceModel>> sameCluster(std::int64_t clusterId, std::int64_t baseImageId, std::int64_t) override {
    clusterQueries.emplace_back(clusterId, baseImageId);
    // An unknown cluster gets an empty entry from the map and so yields no donors instead of
    // failing.
    std::vector<OgpFaceModel> copy = byCluster[clusterId];  // co_return moves from what it names
    co_return copy;
  }
  QCoro::Task<std::vector<OgpFaceModel>> similar(std::int64_t, std::int64_t, OgpFaceModel) override {
    ++similarQueries;
    std::vector<OgpFaceModel> copy = similarFaces;
    co_return copy;
  }
};

class AutoBestPlanTest : public ::testing::Test {
 protected:
  std::optional<OgpAutoBestGroupPlan> plan(std::vector<OgpImageModel> images, bool allowAuto = false,
                                           std::optional<std::int64_t> preferred = std::nullopt) {
    // This coroutine reads its captured pointer through the lambda object, so the lambda must
    // outlive it. It does, because the plan is run to its end before this method returns.
    auto loader = [this](std::int64_t imageId) -> QCoro::Task<std::vector<OgpFaceModel>> {
      ++loads;
      std::vector<OgpFaceModel> copy = faces[imageId];  // co_return moves from what it names
      co_return copy;
    };
    auto progress = [this](double f, const QString& text) {
      fractions.push_back(f);
      texts.push_back(text);
    };
    return test_support::runUntilDone(
        OgpAutoBestGroupLogic::buildPlan(allowAuto, donors, loader, preferred, progress, 1, std::move(images)));
  }
  // `count` frontal faces on the photo, the first `closed` of them with closed eyes.
  void fill(std::int64_t imageId, int count, int closed = 0, double confidence = 0.9) {
    // Ids are the photo id times 100 plus the position, so photo 1 holds faces 100, 101 and so on.
    // Faces are appended, so a second call for the same photo adds to the first.
    for (int i = 0; i < count; ++i) {
      FaceSpec spec;
      spec.id = imageId * 100 + i;
      spec.imageId = imageId;
      spec.closed = i < closed;
      spec.confidence = confidence;
      faces[imageId].push_back(makeFace(spec));
    }
  }

  std::map<std::int64_t, std::vector<OgpFaceModel>> faces;
  TableDonors donors;
  int loads = 0;
  std::vector<double> fractions;
  QStringList texts;
};

TEST_F(AutoBestPlanTest, NoPlanWithoutPhotosFacesOrTheChosenBase) {
  EXPECT_FALSE(plan({}).has_value());
  // With no photos the plan gives up before its first progress report.
  EXPECT_TRUE(fractions.empty());
  EXPECT_FALSE(plan({photo(1)}).has_value()) << "no faces";
  fill(1, 2);
  // An unusable choice ends in no plan; it does not fall back to photo 1, which would serve.
  EXPECT_FALSE(plan({photo(1)}, false, 9).has_value()) << "the preferred base is not among the photos";
  EXPECT_EQ(plan({photo(1)}, false, 1)->baseImage.id, 1);
}

TEST_F(AutoBestPlanTest, BaseIsAShotWithTheMostFacesThenFewestDefectsThenScoreAreaAndId) {
  struct Case {
    const char* name;
    std::vector<std::tuple<std::int64_t, int, int, double, std::int64_t>> shots;  // id, faces, closed, confidence, side
    std::int64_t base;
  };
  // Each row lets one rule decide against the next. Photo 3 has no flaw but one face fewer and
  // loses; the photo with the lower score has the larger area and still loses. In the last row id
  // 2 is given first, so a win by input order would show.
  const std::vector<Case> cases{
      {"fewer faces never", {{1, 5, 1, 0.9, 100}, {2, 5, 1, 0.9, 100}, {3, 4, 0, 0.9, 100}}, 1},
      {"fewer defects", {{1, 5, 2, 0.9, 100}, {2, 5, 1, 0.9, 100}}, 2},
      {"higher mean score", {{1, 5, 1, 0.5, 200}, {2, 5, 1, 0.6, 100}}, 2},
      {"means within 1e-9 tie: larger area", {{1, 5, 1, 0.9 + 1e-12, 100}, {2, 5, 1, 0.9, 200}}, 2},
      {"then the smaller id", {{2, 5, 1, 0.9, 100}, {1, 5, 1, 0.9, 100}}, 1},
  };
  for (const Case& c : cases) {
    // Ids repeat between rows, and filling appends, so old faces would otherwise be counted again.
    faces.clear();
    std::vector<OgpImageModel> images;
    for (const auto& [id, count, closed, confidence, side] : c.shots) {
      fill(id, count, closed, confidence);
      images.push_back(photo(id, side, side));
    }
    const auto result = plan(images);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(result->baseImage.id, c.base) << c.name;
  }
}

TEST_F(AutoBestPlanTest, DonorsAreTheBestAcceptableFaceOfTheSamePersonOrOfLikeFaces) {
  fill(1, 2, 1);  // face 100 closed, face 101 fine
  const FaceSpec good = FaceSpec().setId(500).setImageId(2).setConfidence(0.5);
  const FaceSpec better = FaceSpec().setId(501).setImageId(2).setConfidence(0.95);
  // The three unfit donors, closed, turned and without a mouth, carry the highest confidence, 1.0.
  // Each would beat 501 with its 0.95 if its check were missing.
  const FaceSpec closed = FaceSpec().setId(502).setImageId(2).setClosed(true).setConfidence(1.0);
  const FaceSpec turned = FaceSpec().setId(503).setImageId(2).setConfidence(1.0).setPitch(0).setYaw(2.0);
  const FaceSpec noMouth = FaceSpec().setId(504).setImageId(2).setWithMouth(false).setConfidence(1.0);
  donors.similarFaces = {makeFace(closed), makeFace(good), makeFace(turned), makeFace(better), makeFace(noMouth)};
  faces[2] = {makeFace(good)};

  auto result = plan({photo(1, 200, 200), photo(2)});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->baseImage.id, 1);
  EXPECT_EQ(result->defectCount, 1);
  ASSERT_EQ(result->pairs.size(), 1u);
  EXPECT_EQ(result->pairs[0].source.id, 501);
  EXPECT_EQ(result->pairs[0].target.id, 100);
  // Face 101 is fine and asks for nothing; face 100 has no cluster, so its one query goes to the
  // like faces.
  EXPECT_EQ(donors.similarQueries, 1);

  faces[1][0].clusterId = 7;
  // The better face 501 is still among the like faces, yet 500 must win: for a face with a
  // cluster, donors come from that cluster.
  donors.byCluster[7] = {makeFace(good)};
  result = plan({photo(1, 200, 200), photo(2)});
  ASSERT_EQ(result->pairs.size(), 1u);
  EXPECT_EQ(result->pairs[0].source.id, 500);
  EXPECT_EQ(donors.clusterQueries.back(), std::make_pair(std::int64_t{7}, std::int64_t{1}));
  // Two plans over two photos make four loads. Looking for donors must not load a photo's faces
  // again.
  EXPECT_EQ(loads, 4) << "each photo's faces are loaded once per plan";
}

TEST_F(AutoBestPlanTest, TargetsWithoutDonorsGetAnAutomaticEditOnlyWhenAllowedAndEditable) {
  struct Case {
    const char* name;
    FaceSpec target;
    bool allowAuto;
    int defects;
    std::size_t autoEdits;
  };
  // No row has a donor to offer. A flaw that cannot be edited still counts as a defect, but a face
  // without both mouth and 106 points is not counted at all.
  const std::vector<Case> cases{
      {"editable", FaceSpec().setId(1).setImageId(1).setWith106(true).setClosed(true), true, 1, 1},
      {"not allowed: unfixed", FaceSpec().setId(1).setImageId(1).setWith106(true).setClosed(true), false, 1, 0},
      {"no 106 points: unfixed", FaceSpec().setId(1).setImageId(1).setClosed(true), true, 1, 0},
      {"no mouth and no 106 points: no target", FaceSpec().setId(1).setImageId(1).setWithMouth(false).setClosed(true), true, 0, 0},
  };
  for (const Case& c : cases) {
    faces.clear();
    // Assigned rather than appended, so the photo has exactly this one face.
    faces[1] = {makeFace(c.target)};
    const auto result = plan({photo(1)}, c.allowAuto);
    ASSERT_TRUE(result.has_value()) << c.name;
    EXPECT_EQ(result->defectCount, c.defects) << c.name;
    EXPECT_TRUE(result->pairs.empty()) << c.name;
    EXPECT_EQ(result->autoEditTargets.size(), c.autoEdits) << c.name;
  }
}

TEST_F(AutoBestPlanTest, ProgressNeverGoesBackAndEndsAnalysed) {
  fill(1, 2, 1);
  fill(2, 1);
  ASSERT_TRUE(plan({photo(1), photo(2)}).has_value());
  // Equal neighbours pass this check, so a step may repeat a fraction but not fall below it.
  EXPECT_TRUE(std::ranges::is_sorted(fractions));
  EXPECT_EQ(texts.front(), QStringLiteral("准备分析…"));
  EXPECT_TRUE(texts.contains(QStringLiteral("分析照片 2/2")));
  EXPECT_TRUE(texts.contains(QStringLiteral("第 1/1 处：查找无瑕疵人脸…")));
  EXPECT_EQ(texts.back(), QStringLiteral("分析完成"));
  // The plan ends at 0.98 and does not report 1 itself.
  EXPECT_EQ(fractions.back(), 0.98);
}

TEST(OgpAutoExpressionControls, ValuesOfEachDefect) {
  struct Case {
    const char* name;
    FaceSpec face;
    double pitch, yaw, roll, blink;
  };
  // The position along the eye line is (138 - 100) / 40 = 0.95, where 0.5 is the middle; 120.4
  // gives 0.51 in the same way.
  std::array<Pt, 5> turned = kFrontal;
  turned[2].x = 138;  // nose at 0.95 of the eye line: turned far aside
  std::array<Pt, 5> slightlyTurned = kFrontal;
  slightlyTurned[2].x = 120.4;  // 0.51
  // Each row has one flaw, and the other controls must stay 0. Stored pitch counts 11 per unit
  // with the sign turned round, so 1.2 gives -13.2. The tilt of -25 has no stored roll, is
  // measured from the points and is held at 20.
  const std::vector<Case> cases{
      {"closed eyes", FaceSpec().setWith106(true).setClosed(true).setMinEyeOpenProb(0.2), 0, 0, 0, 12},
      {"closed eyes, no probability", FaceSpec().setWith106(true).setClosed(true), 0, 0, 0, 11.25},
      {"stored raise 1.2", FaceSpec().setWith106(true).setPitch(1.2), -13.2, 0, 0, 0},
      {"stored lowering -1.0", FaceSpec().setWith106(true).setPitch(-1.0), 11, 0, 0, 0},
      {"tilted +3 by the stored roll", FaceSpec().setPoints(rotated(3)).setWith106(true).setRoll(1.0), 0, 0, -11, 0},
      {"tilted -25", FaceSpec().setPoints(rotated(-25)).setWith106(true), 0, 0, 20, 0},
      {"turned to 0.95: 23.4 degrees, held at 20", FaceSpec().setPoints(turned).setWith106(true), 0, -20, 0, 0},
      {"turned to 0.51 by the stored yaw", FaceSpec().setPoints(slightlyTurned).setWith106(true).setYaw(1.0), 0, 12, 0, 0},
  };
  for (const Case& c : cases) {
    const auto controls = ogpAutoExpressionControlsForFace(makeFace(c.face), 2.0);
    ASSERT_TRUE(controls.has_value()) << c.name;
    // Slots 0 to 3 are pitch, yaw, roll and blink. A small tolerance is needed because the rotated
    // points carry rounding errors.
    EXPECT_NEAR(controls->values[0], c.pitch, 1e-9) << c.name;
    EXPECT_NEAR(controls->values[1], c.yaw, 1e-9) << c.name;
    EXPECT_NEAR(controls->values[2], c.roll, 1e-9) << c.name;
    EXPECT_NEAR(controls->values[3], c.blink, 1e-9) << c.name;
    // The remaining expression slots must stay untouched up to the crop factor, which is copied
    // from the second argument.
    for (std::size_t i = 4; i < kOgpExpressionCropFactorIndex; ++i) EXPECT_EQ(controls->values[i], 0) << c.name;
    EXPECT_EQ(controls->values[kOgpExpressionCropFactorIndex], 2.0) << c.name;
  }
  EXPECT_FALSE(ogpAutoExpressionControlsForFace(makeFace(FaceSpec().setWith106(true)), 2.0).has_value()) << "nothing to fix";
  // Closed eyes are a flaw, but without the 106 points there is no edit to offer, so the result is
  // empty and not a set of zeros.
  EXPECT_FALSE(ogpAutoExpressionControlsForFace(makeFace(FaceSpec().setClosed(true)), 2.0).has_value()) << "no 106 points";
}

TEST(OgpAutoExpressionControls, PitchWithoutPitchPointsFallsBackToThirteen) {
  // At 11 per unit a stored pitch of 0.5 would give 5.5, but it is not used and the fixed 13 takes
  // its place. The flag alone sets the sign here.
  const OgpFaceModel face = makeFace(FaceSpec().setWithMouth(false).setPitch(0.5));
  EXPECT_EQ(ogpAutoPitchControl(face, true), -13);
  EXPECT_EQ(ogpAutoPitchControl(face, false), 13);
  // 3.0 is cut to 1.5 first, and 1.5 × 11 = 16.5.
  EXPECT_NEAR(ogpAutoPitchControl(makeFace(FaceSpec().setWithMouth(false).setPitch(3.0)), true), -16.5, 1e-9) << "capped at 1.5";
  // 0.8 is large enough to be used in spite of the missing mouth: 0.8 × 11 = 8.8.
  EXPECT_NEAR(ogpAutoPitchControl(makeFace(FaceSpec().setWithMouth(false).setPitch(-0.8)), false), 8.8, 1e-9);
}

TEST(OgpAutoBestQuality, OpenEyesThenFrontalNoseThenConfidence) {
  // The three parts are far apart in size: open eyes 1,000,000, frontal nose 10,000, confidence
  // times 100. A confidence between 0 and 1 can therefore never outweigh the nose, nor the nose
  // the eyes.
  EXPECT_NEAR(ogpFaceQualityScore(makeFace(FaceSpec().setConfidence(0.5))), 1'000'000 + 10'000 + 50, 1e-6);
  // A missing confidence adds nothing, and closed eyes take away the largest part, so the nose
  // part is left alone.
  EXPECT_NEAR(ogpFaceQualityScore(makeFace(FaceSpec().setClosed(true).setConfidence(std::nullopt))), 10'000, 1e-6);
  std::array<Pt, 5> turned = kFrontal;
  // The nose stands at 28.8 / 40 = 0.72 of the eye line, 0.22 off the middle, which is far enough
  // to lose its 10,000.
  turned[2].x = 128.8;  // d = 0.22: no geometry part
  EXPECT_NEAR(ogpFaceQualityScore(makeFace(FaceSpec().setPoints(turned).setConfidence(0))), 1'000'000, 1e-6);
}

}  // namespace
}  // namespace ogp_import_test
