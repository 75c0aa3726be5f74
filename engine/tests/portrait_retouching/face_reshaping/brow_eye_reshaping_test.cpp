/*
 * Checks how eye centres are found and how brow and eye sliders turn into displacement fields,
 * using a drawn face whose feature positions are known. Points are given in face space, converted
 * to image coordinates and looked up in the field. A displacement says where a pixel samples from,
 * so its sign is opposite to the way the content moves. Inputs that ask for no change, or brow
 * masks that can't be used, must give no field at all.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "face_layout_fixture.h"
#include "portrait_retouching/face_reshaping/brow_reshaping.h"
#include "portrait_retouching/face_reshaping/eye_centres.h"
#include "portrait_retouching/face_reshaping/eye_reshaping.h"
#include "support/log_capture.h"

namespace engine {
namespace {

// The field at the pixel that holds the image point (x, y).
testing::FieldSample sample_field(const DisplacementField& f, float x, float y) {
  // Rounding down picks the pixel that contains the point, for negative coordinates too, where a
  // plain cast would round towards zero.
  return testing::field_sample(f, static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)));
}

// The image centre of a brow drawn in face space at column cx (its arch tops out at row 182).
WarpPoint brow_top(float faceSpaceX) { return testing::face_space_to_image({}, {faceSpaceX, 182.0f}); }

TEST(EyeCentres, ClassesOrLandmarksAgreeOnWhichEyeIsFirst) {
  const auto& face = testing::standard_face();
  // The same face with the two eye classes exchanged. The centres must not follow the class
  // numbers: the first eye stays the one with the smaller x.
  const auto swapped = testing::frontal_face({.firstEyeClass = 4});
  const EyeCentres fromMasks = face_eye_centres(&face.classes, face.landmarks, face.width, face.height);
  const EyeCentres fromSwapped = face_eye_centres(&swapped.classes, swapped.landmarks, swapped.width, swapped.height);
  EXPECT_NEAR(fromMasks.first.x, fromSwapped.first.x, 1e-3f);
  EXPECT_NEAR(fromMasks.second.x, fromSwapped.second.x, 1e-3f);
  EXPECT_LT(fromMasks.first.x, fromMasks.second.x);
  // Agreement between the two results is not enough, since both could be off by the same amount,
  // so the first centre is also compared with the place where the eye was drawn, to half a pixel.
  const WarpPoint drawnFirst = testing::face_space_to_image({}, {196.0f, 240.0f});
  EXPECT_NEAR(fromMasks.first.x, drawnFirst.x, 0.5f);
  EXPECT_NEAR(fromMasks.first.y, drawnFirst.y, 0.5f);

  FaceClassMap wrongSize = face.classes;
  // One grid that doesn't match the image size is enough for both centres to come from the
  // landmarks, each as the mean of four points. A null class map takes the same route.
  wrongSize[5] = FloatGrid(10, 10, 1.0f);
  const EyeCentres fallback = face_eye_centres(&wrongSize, face.landmarks, face.width, face.height);
  const WarpPoint expected = (face.landmarks[33] + face.landmarks[35] + face.landmarks[39] + face.landmarks[40]) / 4.0f;
  EXPECT_EQ(fallback.first, expected);
  EXPECT_EQ(fallback.second,
            (face.landmarks[87] + face.landmarks[89] + face.landmarks[93] + face.landmarks[94]) / 4.0f);
  EXPECT_EQ(face_eye_centres(nullptr, face.landmarks, face.width, face.height).first, expected);
}

TEST(BrowField, QuietOrMissingInputsGiveNone) {
  const auto& face = testing::standard_face();
  // Thickness alone yields no field here, even with usable masks and both sliders at full value.
  EXPECT_FALSE(face_brow_field(face.landmarks, &face.classes,
                               testing::face_values_with({{kBrowThicknessLeft, 1.0f}, {kBrowThicknessRight, -1.0f}}), face.width,
                               face.height));
  // From here on the slider does ask for a change, so each empty result is down to the masks: none
  // given, one too faint everywhere, one of the wrong size. A single unusable brow mask cancels
  // the whole field, although just one brow is tilted.
  const FaceShapeValues tilt = testing::face_values_with({{kBrowTiltLeft, 1.0f}});
  EXPECT_FALSE(face_brow_field(face.landmarks, nullptr, tilt, face.width, face.height));
  FaceClassMap faint = face.classes;
  faint[3] = FloatGrid(face.height, face.width, 0.01f);
  EXPECT_FALSE(face_brow_field(face.landmarks, &faint, tilt, face.width, face.height));
  FaceClassMap smallBrow = face.classes;
  smallBrow[2] = FloatGrid(50, 50, 1.0f);
  EXPECT_FALSE(face_brow_field(face.landmarks, &smallBrow, tilt, face.width, face.height));
}

TEST(BrowField, OneBrowClassMissingEndsAfterTwoLogLines) {
  const auto& face = testing::standard_face();
  // Works on a copy, so the face keeps both its brow classes.
  FaceClassMap onlyA = face.classes;
  onlyA.erase(2);
  // The capture has to exist before the call, or the lines would be missed.
  testing::LogCapture log;
  EXPECT_FALSE(face_brow_field(face.landmarks, &onlyA, testing::face_values_with({{kBrowPositionLeft, 1.0f}}), face.width, face.height));
  const auto lines = log.lines_containing("[brow_shape_dbg]");
  // Stops the test on a wrong count, because the checks below index both lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("[WARN]"), std::string::npos);
  // The entry line reports the shape sliders, which stay at zero here because the position slider
  // is the one that is set.
  EXPECT_NE(lines[0].find("entry: bs_l=0.000 bs_r=0.000 parsing_masks=true"), std::string::npos);
  EXPECT_NE(lines[1].find("LEFT_EYEBROW=false RIGHT_EYEBROW=true"), std::string::npos);
}

TEST(BrowField, TiltsOfOneRotateTheBrowsOppositeWays) {
  const auto& face = testing::standard_face();
  const auto field = face_brow_field(face.landmarks, &face.classes,
                                     testing::face_values_with({{kBrowTiltLeft, 1.0f}, {kBrowTiltRight, 1.0f}}), face.width, face.height);
  // An assertion that ends the test, since the lines below dereference the optional.
  ASSERT_TRUE(field.has_value());
  const WarpPoint a = brow_top(196.0f);
  const WarpPoint b = brow_top(316.0f);
  // Both brows are sampled 15 pixels to the right of their centre, so opposite signs mean opposite
  // rotations although both sliders are 1.
  const float dyA = sample_field(*field, a.x + 15.0f, a.y).dy;
  const float dyB = sample_field(*field, b.x + 15.0f, b.y).dy;
  EXPECT_LT(dyA, -0.5f);  // brow A turns its outer end down (positive angle), its pixels sample from above
  EXPECT_GT(dyB, 0.5f);
  // A rotation about the centre moves the two sides by equal and opposite amounts, which a plain
  // vertical shift would not do.
  EXPECT_NEAR(sample_field(*field, a.x - 15.0f, a.y).dy, -dyA, 0.2f);
}

TEST(BrowField, ShapePeaksAtTheArchAndVanishesBeyondTheSpan) {
  const auto& face = testing::standard_face();
  testing::LogCapture log;
  const auto field = face_brow_field(face.landmarks, &face.classes, testing::face_values_with({{kBrowShapeLeft, 1.0f}}), face.width,
                                     face.height);
  ASSERT_TRUE(field.has_value());
  const WarpPoint a = brow_top(196.0f);
  const float atArch = sample_field(*field, a.x, a.y).dy;
  EXPECT_GT(atArch, 0.5f);  // the brow rises: its pixels sample from below
  // The brow falls away from its arch, so the side samples are taken 4 rows lower. At 25 pixels
  // less than half of the lift is left, and at 40 it must be exactly zero, not just small.
  EXPECT_LT(std::abs(sample_field(*field, a.x - 25.0f, a.y + 4.0f).dy), 0.5f * atArch);
  for (const float beyond : {-40.0f, 40.0f}) EXPECT_EQ(sample_field(*field, a.x + beyond, a.y + 4.0f).dy, 0.0f) << beyond;
  // With just one shape slider set, the other brow must not move at all.
  const WarpPoint b = brow_top(316.0f);
  EXPECT_EQ(sample_field(*field, b.x, b.y).dy, 0.0f);
  EXPECT_TRUE(testing::contains(log, "[brow_shape_dbg] dy=["));
  EXPECT_TRUE(testing::contains(log, "scale=" ));
}

TEST(EyeField, QuietSlidersGiveNone) {
  const auto& face = testing::standard_face();
  EXPECT_FALSE(face_eye_field(face.landmarks, &face.classes, FaceShapeValues{}, face.width, face.height));
  // A slider at 5e-7 counts as untouched, so tiny leftovers don't produce a field.
  EXPECT_FALSE(face_eye_field(face.landmarks, &face.classes, testing::face_values_with({{kEyeSizeLeft, 5e-7f}}), face.width, face.height));
}

TEST(EyeField, SizeGrowsAwayFromTheBoxCentre) {
  const auto& face = testing::standard_face();
  const auto field = face_eye_field(face.landmarks, &face.classes, testing::face_values_with({{kEyeSizeLeft, 1.0f}}), face.width, face.height);
  ASSERT_TRUE(field.has_value());
  const WarpPoint box = testing::face_space_to_image({}, {196.0f, 240.0f});
  // The centre is the fixed point of the scaling. The pull towards it grows with distance, so the
  // sample at 10 pixels must be more negative than the one at 5.
  EXPECT_LT(std::abs(sample_field(*field, box.x, box.y).dx), 0.2f);
  const float near = sample_field(*field, box.x + 5.0f, box.y).dx;
  const float far = sample_field(*field, box.x + 10.0f, box.y).dx;
  EXPECT_LT(near, -0.5f);  // the eye grows: its pixels sample nearer the centre
  EXPECT_LT(far, near);
  // The second eye's slider is at zero, so at the same offset from its centre there must be
  // practically no movement.
  const WarpPoint second = testing::face_space_to_image({}, {316.0f, 240.0f});
  EXPECT_LT(std::abs(sample_field(*field, second.x + 10.0f, second.y).dx), 0.01f);
}

TEST(EyeField, TiltsRotateOppositeWaysAndTheBorderFades) {
  const auto& face = testing::standard_face();
  const auto field = face_eye_field(face.landmarks, &face.classes,
                                    testing::face_values_with({{kEyeTiltLeft, 1.0f}, {kEyeTiltRight, 1.0f}}), face.width, face.height);
  ASSERT_TRUE(field.has_value());
  const WarpPoint a = testing::face_space_to_image({}, {196.0f, 240.0f});
  const WarpPoint b = testing::face_space_to_image({}, {316.0f, 240.0f});
  const float dyA = sample_field(*field, a.x + 10.0f, a.y).dy;
  const float dyB = sample_field(*field, b.x + 10.0f, b.y).dy;
  // The product is negative only if the two eyes turn in opposite directions; which one turns
  // which way is left open.
  EXPECT_LT(dyA * dyB, 0.0f);
  // Displacement has to die out towards the edge of the field, otherwise a visible step would
  // appear where the warped region meets the untouched image.
  for (std::size_t j = 0; j < field->width; ++j) {
    EXPECT_LT(std::abs(field->dy[j]), 1e-3f);  // the top row keeps a small fraction at most
  }
}

TEST(EyeField, DistanceMovesTheEyesApart) {
  const auto& face = testing::standard_face();
  const auto field = face_eye_field(face.landmarks, &face.classes,
                                    testing::face_values_with({{kEyeDistanceLeft, 1.0f}, {kEyeDistanceRight, 1.0f}}), face.width, face.height);
  ASSERT_TRUE(field.has_value());
  // Sampled at the eye centres, where the whole eye's sideways move shows. Equal slider values
  // must give opposite signs, of more than one pixel each.
  const WarpPoint a = testing::face_space_to_image({}, {196.0f, 240.0f});
  const WarpPoint b = testing::face_space_to_image({}, {316.0f, 240.0f});
  EXPECT_GT(sample_field(*field, a.x, a.y).dx, 1.0f);  // content moves left: the pixel samples to its right
  EXPECT_LT(sample_field(*field, b.x, b.y).dx, -1.0f);
}

}  // namespace
}  // namespace engine
