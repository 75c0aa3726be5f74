/*
 * Tests hair reshaping on a hand-drawn 256 × 256 face, from the frame measured on the landmarks to
 * the final displacement field. The frame supplies the eye distance e, the up axis and the brow
 * position. Volume sliders yield push points at the hair's edge, and the hairline slider shifts a
 * band found from points where hair ends; hair_field_for_face joins both paths. Rectangles are
 * given in image pixels and stored at twice that scale, so expected positions can be read from
 * their bounds.
 */
#include "portrait_retouching/face_reshaping/hair_reshaping.h"

#include <gtest/gtest.h>

#include <cmath>

#include "portrait_retouching/face_reshaping/face_layout_fixture.h"
#include "portrait_retouching/parsing_rect_fixture.h"
#include "support/log_capture.h"

namespace engine {
namespace {

constexpr uint32_t kHairSide = 256;

using ImageRect = testing::ParsingRect;

// Face space at twice the image scale: image (x, y) is face-space (2x, 2y).
void draw_class(FaceParsingEntry& entry, uint32_t id, ImageRect r) { testing::draw_parsing_rect(entry, id, r, 2); }

FaceParsingEntry half_scale_entry() { return testing::scaled_parsing_entry(2); }

// Eyes at (103, 140) and (153, 140): e = 50, eye centre (128, 140), axis straight up; brows at row 120.
std::vector<FacePoint> upright_landmarks() {
  std::vector<FacePoint> l(106, FacePoint{128.0f, 140.0f});
  l[0] = {128.0f, 220.0f};
  l[35] = {103.0f, 140.0f};
  l[93] = {153.0f, 140.0f};
  l[72] = l[86] = {128.0f, 120.0f};
  for (std::size_t i = 43; i <= 51; ++i) l[i] = {106.0f + 2.0f * static_cast<float>(i - 43), 120.0f};
  for (std::size_t i = 97; i <= 105; ++i) l[i] = {134.0f + 2.0f * static_cast<float>(i - 97), 120.0f};
  return l;
}

// Hair above row 90, skin below it, brows at rows 115 … 124.
RetouchFace hair_face(ImageRect hair = {70, 30, 186, 90}, bool with_skin = true) {
  // Rectangles exclude their right and bottom bounds: hair drawn to 90 has its last row at 89 and
  // the skin begins at 90, so the two touch and the hairline lies on row 90.
  RetouchFace face;
  face.landmarks = upright_landmarks();
  FaceParsingEntry parsing = half_scale_entry();
  draw_class(parsing, 17, hair);
  if (with_skin) draw_class(parsing, 1, {80, 90, 176, 230});
  draw_class(parsing, 2, {105, 115, 125, 125});
  draw_class(parsing, 3, {131, 115, 151, 125});
  face.parsing = std::move(parsing);
  return face;
}

HairFrame upright_frame() { return hair_face_frame(upright_landmarks(), kHairSide, kHairSide); }

TEST(HairReshaping, FrameOfAnUprightFace) {
  // The eyes are 153 − 103 = 50 apart and the brows 140 − 120 = 20 above them; t counts upwards
  // from the eye line, against image y.
  const HairFrame f = upright_frame();
  EXPECT_FLOAT_EQ(f.e, 50.0f);
  EXPECT_FLOAT_EQ(f.axis.y, -1.0f);
  EXPECT_FLOAT_EQ(f.brow_top, 120.0f);
  EXPECT_FLOAT_EQ(f.brow_t, 20.0f);
}

TEST(HairReshaping, ValuesBelowTheThresholdGiveNoField) {
  EXPECT_FALSE(hair_field_for_face(hair_face(), kHairSide, kHairSide, {0.0005f, -0.0005f, 0.0009f, -0.0009f}));
  RetouchFace without_hair = hair_face();
  without_hair.parsing->masks.erase(17);
  EXPECT_FALSE(hair_field_for_face(without_hair, kHairSide, kHairSide, {0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST(HairReshaping, CrownOnlyPushesTheBrowSide) {
  FaceParsingEntry hair = half_scale_entry();
  draw_class(hair, 17, {40, 20, 216, 200});  // hair all around the face
  const auto points = hair_volume_push_points(hair, upright_frame(), kHairSide, kHairSide, {0.8f, 0.0f, 0.0f, 0.0f});
  ASSERT_FALSE(points.empty());
  // Negative y is up in the image, so each push must point clearly upwards although the hair also
  // reaches below the eyes.
  for (const PushPt& p : points) EXPECT_GT(-p.dir_y, 0.15f) << p.cx << "," << p.cy;
}

TEST(HairReshaping, SidePushesStayAboveTheCheeks) {
  struct Case {
    const char* name;
    ImageRect hair;
    bool pushes;
  };
  // The eye line is row 140: hair on rows 100 … 139 gets pushes, hair starting 15 rows below the
  // line gets none. Both patches lie left of the axis at column 128, so outward is negative x.
  const Case cases[] = {{"beside the eyes", {20, 100, 60, 140}, true}, {"below the cheek line", {20, 155, 60, 200}, false}};
  for (const Case& c : cases) {
    FaceParsingEntry hair = half_scale_entry();
    draw_class(hair, 17, c.hair);
    const auto points = hair_volume_push_points(hair, upright_frame(), kHairSide, kHairSide, {0.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_EQ(!points.empty(), c.pushes) << c.name;
    for (const PushPt& p : points) EXPECT_LT(p.dir_x, 0.0f) << c.name;
  }
}

TEST(HairReshaping, RayLeavingTheImageKeepsItsLastHairPoint) {
  FaceParsingEntry hair = half_scale_entry();
  draw_class(hair, 17, {70, 0, 186, 90});
  const auto points = hair_volume_push_points(hair, upright_frame(), kHairSide, kHairSide, {1.0f, 0.0f, 0.0f, 0.0f});
  // Picks a ray within about 2.6° of straight up; it leaves the image while still in hair, so row
  // 0 counts as the edge.
  const auto up = std::find_if(points.begin(), points.end(), [](const PushPt& p) { return p.dir_y < -0.999f; });
  ASSERT_NE(up, points.end());
  EXPECT_NEAR(up->cy, 0.0f - 0.03f * 50.0f, 1e-3f);  // boundary on row 0, pushed out by 0.03 e
  EXPECT_NEAR(up->radius, 25.0f, 1e-4f);
}

TEST(HairReshaping, HairlinePointsNeedSkinWhenTheFaceIsParsed) {
  const RetouchFace face = hair_face();
  const HairFrame f = upright_frame();
  const auto parsed = hairline_points(*face.parsing, &*face.parsing, f, kHairSide, kHairSide);
  const auto unparsed = hairline_points(*face.parsing, nullptr, f, kHairSide, kHairSide);
  // Lines every 4 px from column 73 to 183; skin only under columns 80 … 175.
  EXPECT_EQ(parsed.size(), 24u);
  // Lines at 73, 77 … 181 make 28; the skin condition drops 73, 77, 177 and 181, which leaves the
  // 24 above.
  EXPECT_EQ(unparsed.size(), 28u);
  for (WarpPoint p : parsed) EXPECT_FLOAT_EQ(p.y, 90.0f);
  const RetouchFace no_skin = hair_face({70, 30, 186, 90}, false);
  EXPECT_TRUE(hairline_points(*no_skin.parsing, &*no_skin.parsing, f, kHairSide, kHairSide).empty());
}

TEST(HairReshaping, MedianFilterNeedsThreePoints) {
  FaceParsingEntry parsing = half_scale_entry();
  draw_class(parsing, 17, {70, 30, 120, 90});
  draw_class(parsing, 17, {120, 30, 186, 60});
  // Each skin strip is two columns wide and meets a single scan line, which limits the result to
  // one point per strip.
  draw_class(parsing, 1, {100, 90, 102, 230});  // line at column 101, hairline at row 90
  draw_class(parsing, 1, {140, 60, 142, 230});  // line at column 141, hairline at row 60
  const HairFrame f = upright_frame();
  EXPECT_EQ(hairline_points(parsing, &parsing, f, kHairSide, kHairSide).size(), 2u);
  draw_class(parsing, 1, {104, 90, 106, 230});  // line at column 105 joins the row-90 pair
  const auto filtered = hairline_points(parsing, &parsing, f, kHairSide, kHairSide);
  // With rows 90, 60 and 90 the median is 90, so the row-60 point is dropped; with only two points
  // both were kept.
  ASSERT_EQ(filtered.size(), 2u);
  for (WarpPoint p : filtered) EXPECT_FLOAT_EQ(p.y, 90.0f);
}

TEST(HairReshaping, HairlineMovesAlongTheAxisWithTheSliderSign) {
  const RetouchFace face = hair_face();
  const HairFrame f = upright_frame();
  const auto points = hairline_points(*face.parsing, nullptr, f, kHairSide, kHairSide);
  testing::LogCapture log;
  // Without parsing the brow line stays at the landmarks: t from 27.5 to 101.5, hairline t 50 moves to 45.
  const auto raise = hairline_band_field(points, *face.parsing, nullptr, f, kHairSide, kHairSide, 1.0f);
  ASSERT_TRUE(raise);
  // The full slider moves the hairline 5 px, a tenth of e. Row 95 for +1 and row 85 for −1 lie
  // that far to either side of row 90 and carry equal, opposite offsets.
  EXPECT_NEAR(testing::field_sample(*raise, 128, 95).dy, 5.0f, 1e-4f);
  EXPECT_FLOAT_EQ(testing::field_sample(*raise, 128, 95).dx, 0.0f);
  EXPECT_TRUE(testing::contains(log, "发际线调整: crown_y=31, hl_y=90→95, brow_top=120, shift=-5.0"));
  const auto lower = hairline_band_field(points, *face.parsing, nullptr, f, kHairSide, kHairSide, -1.0f);
  ASSERT_TRUE(lower);
  EXPECT_NEAR(testing::field_sample(*lower, 128, 85).dy, -5.0f, 1e-4f);
}

TEST(HairReshaping, NoBandWhenItWouldMoveTooLittleOrHasNoRoom) {
  const RetouchFace face = hair_face();
  const HairFrame f = upright_frame();
  const auto points = hairline_points(*face.parsing, nullptr, f, kHairSide, kHairSide);
  // At 5 px for a full slider, 0.019 comes to 0.095 px and 0.021 to 0.105 px, so the smallest
  // accepted shift lies between them.
  EXPECT_FALSE(hairline_band_field(points, *face.parsing, nullptr, f, kHairSide, kHairSide, 0.019f));
  EXPECT_TRUE(hairline_band_field(points, *face.parsing, nullptr, f, kHairSide, kHairSide, 0.021f));
  EXPECT_FALSE(hairline_band_field({}, *face.parsing, nullptr, f, kHairSide, kHairSide, 1.0f));

  const RetouchFace short_hair = hair_face({70, 92, 186, 100});
  const auto close = hairline_points(*short_hair.parsing, &*short_hair.parsing, f, kHairSide, kHairSide);
  // Points must exist here, so that the missing band is due to the narrow gap between the hairline
  // and the brows and not to an empty list.
  ASSERT_FALSE(close.empty());
  EXPECT_FALSE(hairline_band_field(close, *short_hair.parsing, &*short_hair.parsing, f, kHairSide, kHairSide, 1.0f));
  const auto volume_only = hair_field_for_face(short_hair, kHairSide, kHairSide, {0.5f, 0.0f, 0.0f, 0.0f});
  const auto both = hair_field_for_face(short_hair, kHairSide, kHairSide, {0.5f, 0.0f, 0.0f, 1.0f});
  ASSERT_TRUE(volume_only);
  // A refused hairline band leaves the volume field as it was instead of cancelling the whole
  // result.
  EXPECT_EQ(both, volume_only);
}

TEST(HairReshaping, FeatureWeightFreezesTheBrows) {
  const RetouchFace face = hair_face();
  // The weight covers a window of 100 × 20 pixels with its corner at (100, 110), so image point
  // (115, 120) is row 10, column 15.
  const auto w = features_protect_weight(*face.parsing, kHairSide, kHairSide, 100, 110, 100, 20);
  ASSERT_TRUE(w);
  EXPECT_LT((*w)[10 * 100 + 15], 0.05f);  // (115, 120) lies on a brow
  EXPECT_GT((*w)[0 * 100 + 99], 0.99f);   // (199, 110) is clear of every feature
}

}  // namespace
}  // namespace engine
