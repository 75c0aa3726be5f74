/*
 * Checks rebuild_face_layer, which redraws a donor's face at the target's place on the canvas as
 * RGB pixels plus a coverage value per pixel. The fixture draws one face photo, uses it as the
 * canvas and writes it to disk twice as donor, upright and turned by 90 degrees. Each replacement
 * op pairs one of these files with matching landmarks, so the result can be judged against the
 * known drawing. The tests cover tilt, crop size, blank surroundings and the error paths, and a
 * last one covers the RGB to RGBA conversion.
 */
#include "optimal_group_photo/layered_export/source_face_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "image/open_image.h"
#include "optimal_group_photo/landmark_points.h"
#include "support/image_fixtures.h"
#include "support/lp_test_faces.h"

namespace engine {
namespace {

constexpr uint32_t kSourceFaceSide = 600;

// A quarter turn clockwise: (x, y) goes to (H − 1 − y, x).
Rgb8Image turned_clockwise(const Rgb8Image& image) {
  // Width and height swap, while the byte count stays the same.
  Rgb8Image out{image.height, image.width, std::vector<uint8_t>(image.pixels.size())};
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const size_t from = (size_t{y} * image.width + x) * 3;
      const size_t to = (size_t{x} * out.width + (image.height - 1 - y)) * 3;
      std::copy_n(image.pixels.data() + from, 3, out.pixels.data() + to);
    }
  }
  return out;
}

// Points are pixel positions, hence the − 1: in a photo 600 high, a point at y = 0 goes to x =
// 599.
FacePoint turned_point(FacePoint p, uint32_t height) { return {static_cast<float>(height - 1) - p.y, p.x}; }

// Needs a face with both landmarks and dense points set, since both are dereferenced unchecked.
// The points must turn exactly as the pixels do, or the landmarks would no longer lie on the drawn
// features.
DetectedFace turned_face(DetectedFace face, uint32_t height) {
  auto& l = *face.landmarks;
  for (FacePoint* p : {&l.left_eye, &l.right_eye, &l.nose, &l.left_mouth, &l.right_mouth}) *p = turned_point(*p, height);
  for (FacePoint& p : *l.points) p = turned_point(p, height);
  // The box has edges rather than pixel positions, so there is no − 1 here. With H = 600, a box at
  // y = 200 of height 100 covers rows 200–299, which become columns 300–399: 600 − 200 − 100 =
  // 300.
  face.box = {static_cast<float>(height) - face.box.y - face.box.height, face.box.x, face.box.height, face.box.width};
  return face;
}

class SourceFaceLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas_ = testing::lp_face_photo(kSourceFaceSide, kSourceFaceSide, 300, 300, 1);
    upright_path_ = folder_.write("upright.png", testing::png_file(canvas_.width, canvas_.height, 8, 2, rows(canvas_)));
    const Rgb8Image turned = turned_clockwise(canvas_);
    turned_path_ = folder_.write("turned.png", testing::png_file(turned.width, turned.height, 8, 2, rows(turned)));
  }

  static testing::Bytes rows(const Rgb8Image& image) {
    return testing::png_rows(image.pixels, size_t{image.width} * 3);
  }

  // The target is always the upright face, so with a turned donor the whole tilt between the two
  // faces comes from the donor's side.
  OgpReplaceOp op(uint32_t mode, bool turned_donor, float range = 2.3f) const {
    OgpReplaceOp op;
    op.fusion_mode = mode;
    op.crop_scale = range;
    op.target_face = testing::lp_drawn_face(300, 300, 1);
    op.donor_image_path = turned_donor ? turned_path_ : upright_path_;
    op.donor_face = turned_donor ? turned_face(op.target_face, kSourceFaceSide) : op.target_face;
    return op;
  }

  // ASSERT macros need a function returning void, so a failure is recorded with EXPECT and an
  // empty layer is returned.
  RebuiltFaceLayer rebuild(const OgpReplaceOp& op) const {
    const auto layer = rebuild_face_layer(canvas_, op, whole_, 1, 1);
    EXPECT_TRUE(layer) << (layer ? "" : layer.error().text());
    return layer ? *layer : RebuiltFaceLayer{};
  }

  // The extent of the mouth's red within 100 pixels of the face centre.
  struct MouthExtent {
    // Starts inverted, with left above right, so that the first match sets all four edges. If
    // nothing matches it stays inverted and width() would wrap around; tests therefore assert left
    // <= right first.
    uint32_t left = kSourceFaceSide, top = kSourceFaceSide, right = 0, bottom = 0;
    uint32_t width() const { return right - left + 1; }
    uint32_t height() const { return bottom - top + 1; }
  };
  static MouthExtent mouth_extent(const RebuiltFaceLayer& layer) {
    MouthExtent e;
    for (uint32_t y = 200; y < 400; ++y) {
      for (uint32_t x = 200; x < 400; ++x) {
        const uint8_t* p = layer.rgb.data() + (size_t{y} * kSourceFaceSide + x) * 3;
        // Subtracting 300.0 moves the unsigned coordinates to double, so columns and rows below
        // 300 give negative distances instead of wrapping.
        const bool near = (x - 300.0) * (x - 300.0) + (y - 300.0) * (y - 300.0) < 100.0 * 100.0;
        // Keeps red from 145 to 195 with green up to 80 and blue up to 90, which leaves out the
        // skin with its red near 225.
        if (!near || std::abs(p[0] - 170) > 25 || p[1] > 80 || p[2] > 90) continue;
        e = {std::min(e.left, x), std::min(e.top, y), std::max(e.right, x), std::max(e.bottom, y)};
      }
    }
    return e;
  }

  testing::TempFolder folder_;
  Rgb8Image canvas_;
  std::string upright_path_;
  std::string turned_path_;
  // Covers the entire canvas, so layer coordinates equal canvas coordinates; mouth_extent and the
  // centre index below rely on this.
  PasteRoi whole_{0, 0, kSourceFaceSide, kSourceFaceSide};
};

TEST_F(SourceFaceLayerTest, DirectReplaceTurnsATiltedDonorUprightWhileSmartReplaceKeepsItsTilt) {
  // The mouth is drawn wide and flat below the eyes; turned, it stands tall.
  const MouthExtent direct = mouth_extent(rebuild(op(1, true)));
  ASSERT_LE(direct.left, direct.right);
  EXPECT_GT(direct.width(), 2 * direct.height());
  EXPECT_NEAR((direct.top + direct.bottom) / 2.0, 340, 4);  // at the target's own place
  EXPECT_NEAR((direct.left + direct.right) / 2.0, 300, 4);
  // The same turned donor in mode 0: the mouth must now be more than twice as tall as it is wide,
  // the reverse of the check above.
  const MouthExtent smart = mouth_extent(rebuild(op(0, true)));
  ASSERT_LE(smart.left, smart.right);
  EXPECT_GT(smart.height(), 2 * smart.width());
}

// Coverage has one float per pixel and rgb three bytes, so the same pixel is at index i in one and
// 3i in the other.
TEST_F(SourceFaceLayerTest, PixelsOutsideTheDonorCropAreBlackWithoutCoverage) {
  const RebuiltFaceLayer layer = rebuild(op(1, false));
  ASSERT_EQ(layer.coverage.size(), size_t{kSourceFaceSide} * kSourceFaceSide);
  EXPECT_EQ(layer.coverage[0], 0.0f);
  EXPECT_EQ(layer.rgb[0] + layer.rgb[1] + layer.rgb[2], 0);
  const size_t centre = size_t{300} * kSourceFaceSide + 300;
  EXPECT_EQ(layer.coverage[centre], 1.0f);
  EXPECT_NEAR(layer.rgb[centre * 3], 225, 3);  // the donor's skin
}

TEST_F(SourceFaceLayerTest, SmartReplaceRangesSizeTheDonorCropLikeTheFusion) {
  // Summing coverage gives the area of the donor crop in pixels, with partly covered pixels
  // counted by their share.
  const auto covered = [&](float range) {
    const RebuiltFaceLayer layer = rebuild(op(0, false, range));
    double sum = 0;
    for (const float c : layer.coverage) sum += c;
    return sum;
  };
  // NaN stands for a range that isn't set and must give the default scale 2.3, so it serves as the
  // baseline for the ratios below.
  const double plain = covered(std::numeric_limits<float>::quiet_NaN());
  ASSERT_GT(plain, 0);
  // 100 and 60 are converted to a scale, while 2.3 is taken as the scale itself.
  const struct {
    float range;
    float scale;
  } cases[] = {{100, 2.8f}, {60, 2.28f}, {2.3f, 2.3f}};
  for (const auto& c : cases) {
    // Area grows with the square of the scale: range 100 must cover (2.8 / 2.3)² ≈ 1.48 times the
    // baseline.
    const double want = std::pow(c.scale / 2.3, 2);
    EXPECT_NEAR(covered(c.range) / plain, want, 0.02 * want) << c.range;
  }
}

TEST_F(SourceFaceLayerTest, StoredPointsAreUsedWithoutAModelAndTheirAbsenceNamesTheFace) {
  EXPECT_FALSE(rebuild(op(1, false)).rgb.empty());  // no landmark model is loaded in this program
  OgpReplaceOp bare = op(1, false);
  // Only the target loses its points, so the error has to name the target face and not the donor.
  bare.target_face.landmarks->points.reset();
  const auto failed = rebuild_face_layer(canvas_, bare, whole_, 1, 1);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, missing_landmarks_106_error("底图目标脸").message);
}

TEST_F(SourceFaceLayerTest, AMissingDonorPhotoFailsWithTheOpenersError) {
  OgpReplaceOp gone = op(1, false);
  // This name is never written to the folder. Comparing with open_image's own message shows the
  // error is passed on unchanged, without fixing its wording here.
  gone.donor_image_path = (folder_.path() / "gone.jpg").string();
  const auto failed = rebuild_face_layer(canvas_, gone, whole_, 1, 1);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, open_image(gone.donor_image_path).error().message);
}

TEST(RgbToRgba, EveryPixelGainsAnOpaqueAlpha) {
  const Rgb8Image image{2, 1, {10, 20, 30, 40, 50, 60}};
  EXPECT_EQ(rgb_to_rgba(image), (std::vector<uint8_t>{10, 20, 30, 0xFF, 40, 50, 60, 0xFF}));
}

}  // namespace
}  // namespace engine
