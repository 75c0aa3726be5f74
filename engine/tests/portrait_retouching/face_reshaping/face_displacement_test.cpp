/*
 * Checks the full face displacement: compute_face_displacement turns landmarks, mesh points,
 * sliders and class masks into one optional field. Fields are compared as a whole or at one pixel,
 * and captured log lines show how far a call got when it returns nothing. The tests cover early
 * exits, single sliders, the dependence of nose and mouth on mesh points, agreement across thread
 * counts, and the summing of components.
 */
#include "portrait_retouching/face_reshaping/face_displacement.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include "face_layout_fixture.h"
#include "portrait_retouching/face_reshaping/face_ellipse_field.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// Every slider set, mildly.
FaceShapeValues every_face_slider() {
  FaceShapeValues values{};
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = (k % 2 == 0 ? 0.4f : -0.3f);
  // Set apart because the loop could leave −0.3 here, and negative slimming has no effect; 0.6
  // lets this slider contribute.
  values[kFaceSlimmingDegree] = 0.6f;
  return values;
}

std::optional<DisplacementField> face_disp_of(const testing::FaceLayout& face, const FaceShapeValues& values,
                                              std::span<const WarpPoint> mesh) {
  return compute_face_displacement(face.width, face.height, face.landmarks, mesh, values, &face.classes);
}

TEST(FaceDisplacement, GatesBeforeAnyWork) {
  const auto& face = testing::standard_face();
  testing::LogCapture log;
  const std::vector<WarpPoint> fewer(face.landmarks.begin(), face.landmarks.end() - 1);
  EXPECT_FALSE(compute_face_displacement(face.width, face.height, fewer, face.mesh, every_face_slider(), &face.classes));
  EXPECT_FALSE(face_disp_of(face, testing::face_values_with({{kFaceSlimmingDegree, -0.5f}}), face.mesh));
  EXPECT_FALSE(face_disp_of(face, FaceShapeValues{}, face.mesh));
  // The missing log lines show that a short landmark list, negative slimming and all-zero sliders
  // each end the call before the measuring steps.
  EXPECT_TRUE(log.lines_containing("[face_disp]").empty());
  EXPECT_TRUE(log.lines_containing("五官调整").empty());
}

TEST(FaceDisplacement, BrowThicknessAloneMeasuresButBuildsNothing) {
  const auto& face = testing::standard_face();
  testing::LogCapture log;
  // Brow thickness passes the entry check, so the measuring steps run and log once each, with a
  // point count (点数) of 0; the result is still absent, not a field of zeros.
  EXPECT_FALSE(face_disp_of(face, testing::face_values_with({{kBrowThicknessLeft, 0.7f}}), face.mesh));
  EXPECT_EQ(log.lines_containing("[face_disp] contour=").size(), 1u);
  EXPECT_EQ(log.lines_containing("[face_disp] push_point=").size(), 1u);
  const auto points = log.lines_containing("五官调整: 点数=0, 基准=");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NE(points[0].find("[INFO]"), std::string::npos);
}

TEST(FaceDisplacement, HeadShrinkAloneIsTheHeadEllipse) {
  const auto& face = testing::standard_face();
  const auto field = face_disp_of(face, testing::face_values_with({{kHeadShrinkAdjust, 0.8f}}), face.mesh);
  const auto ellipse = face_ellipse_field(static_cast<int32_t>(face.width), static_cast<int32_t>(face.height), face.landmarks,
                                          0.8f, {2.0f, 0.048f, 0.08f});
  ASSERT_TRUE(field && ellipse);
  // Exact equality shows that, for this slider alone, no other component or protection touches the
  // ellipse.
  EXPECT_EQ(*field, *ellipse);
}

TEST(FaceDisplacement, WithoutMeshPointsNoseAndMouthAreInert) {
  const auto& face = testing::standard_face();
  const FaceShapeValues noseMouth = testing::face_values_with({{kNoseSizeAdjust, 1.0f}, {kMouthWidthAdjust, 1.0f}});
  EXPECT_TRUE(face_disp_of(face, noseMouth, face.mesh).has_value());
  EXPECT_FALSE(face_disp_of(face, noseMouth, {}).has_value());
  FaceShapeValues all = every_face_slider();
  const auto withMesh = face_disp_of(face, all, face.mesh);
  // Clearing the six nose and five mouth sliders must equal passing no mesh, so missing mesh
  // points switch off these parts without disturbing the rest. The last check proves that they
  // contributed when the mesh was there.
  all[kNoseSizeAdjust] = all[kNoseHeightAdjust] = all[kNoseLrAdjust] = all[kNoseBridgeAdjust] = all[kNoseAlaAdjust] =
      all[kNoseTipAdjust] = 0.0f;
  all[kMouthSizeAdjust] = all[kMouthWidthAdjust] = all[kMouthUdAdjust] = all[kMouthLrAdjust] = all[kMouthTiltAdjust] = 0.0f;
  const auto rest = face_disp_of(face, all, face.mesh);
  const auto noMesh = face_disp_of(face, every_face_slider(), {});
  ASSERT_TRUE(withMesh && rest && noMesh);
  EXPECT_EQ(*noMesh, *rest);
  EXPECT_NE(*withMesh, *rest);
}

TEST(FaceDisplacement, OneAndEightThreadsAgree) {
  const auto& face = testing::standard_face();
  const FaceShapeValues values = every_face_slider();
  std::optional<DisplacementField> one;
  std::optional<DisplacementField> eight;
  // execute runs the lambda in an arena of the given size and returns when it is done, so
  // capturing locals by reference works. Exact equality demands that float results do not depend
  // on how the work is split.
  tbb::task_arena(1).execute([&] { one = face_disp_of(face, values, face.mesh); });
  tbb::task_arena(8).execute([&] { eight = face_disp_of(face, values, face.mesh); });
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(*one, *eight);
}

TEST(FaceDisplacement, ComponentsSumOverTheUnionOfTheirRegions) {
  const auto& face = testing::standard_face();
  const auto head = face_disp_of(face, testing::face_values_with({{kHeadShrinkAdjust, 0.5f}}), face.mesh);
  const auto eyes = face_disp_of(face, testing::face_values_with({{kEyeSizeLeft, 0.5f}}), face.mesh);
  const auto both = face_disp_of(face, testing::face_values_with({{kHeadShrinkAdjust, 0.5f}, {kEyeSizeLeft, 0.5f}}), face.mesh);
  ASSERT_TRUE(head && eyes && both);
  const auto x = eyes->x0 + 30;
  const auto y = eyes->y0 + 40;
  // Each field has its own origin and width, so one image position needs a fresh index per field;
  // it must lie inside all three, as the lookup has no bounds check.
  const auto at = [&](const DisplacementField& f) {
    return f.dx[static_cast<std::size_t>(y - f.y0) * f.width + static_cast<std::size_t>(x - f.x0)];
  };
  EXPECT_FLOAT_EQ(at(*both), at(*head) + at(*eyes));
}

}  // namespace
}  // namespace engine
