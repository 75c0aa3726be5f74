// The donor crop geometry and the whole-face replacement on two drawn photos.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "models/registry/model_lifecycle.h"
#include "optimal_group_photo/fast_fusion/face_landmark_fixture.h"
#include "optimal_group_photo/fast_fusion/full_face_replace_512.h"

namespace engine::testing {
namespace {

// Eye anchors at (180, 200) and (220, 200), mouth centre (200, 250): axis (0, 1). The landmarks' box is
// x 150…250, y 180…300, centre (200, 240), side 2.3 · 120 = 276.
std::vector<FacePoint> boxed_face() {
  // The filler point lies inside the box, so points 0 and 1 alone set its corners.
  std::vector<FacePoint> p(106, FacePoint{200, 220});
  for (size_t i : {33, 35, 39, 40}) p[i] = {180, 200};
  for (size_t i : {87, 89, 93, 94}) p[i] = {220, 200};
  p[52] = {190, 250};
  p[61] = {210, 250};
  p[0] = {150, 300};
  p[1] = {250, 180};
  return p;
}

// A positive angle turns +x towards +y. At −90° an offset (dx, dy) becomes (dy, −dx).
std::vector<FacePoint> turned(std::vector<FacePoint> points, float angle, FacePoint about) {
  const float c = std::cos(angle), s = std::sin(angle);
  for (FacePoint& q : points) {
    const float dx = q.x - about.x, dy = q.y - about.y;
    q = {about.x + c * dx - s * dy, about.y + s * dx + c * dy};
  }
  return points;
}

void expect_point(FacePoint p, float x, float y, const char* what) {
  EXPECT_NEAR(p.x, x, 1e-3f) << what;
  EXPECT_NEAR(p.y, y, 1e-3f) << what;
}

TEST(DonorFaceCropMatrix, PutsTheBoxCentreAt256By320) {
  // The crop is 512 pixels wide and the box side 276, so one photo pixel becomes about 1.855 crop
  // pixels.
  const float k = 512.0f / 276.0f;
  const Matrix3x3 upright = donor_face_crop_matrix(boxed_face());
  expect_point(map_point_projective(upright, {200, 240}), 256, 320, "upright");
  EXPECT_NEAR(upright[0], k, 1e-5f);
  EXPECT_NEAR(upright[1], 0, 1e-5f);
  // Turned so that eyes-to-mouth points along +x: θ = −90° turns it upright again.
  const Matrix3x3 sideways = donor_face_crop_matrix(turned(boxed_face(), -std::numbers::pi_v<float> / 2, {0, 0}));
  EXPECT_NEAR(sideways[0], 0, 1e-4f);
  // The quarter turn only swaps the box's sides of 100 and 120, so the scale k is unchanged. The
  // matrix sends +x to (0, k), which puts the mouth below the eyes again.
  EXPECT_NEAR(sideways[1], -k, 1e-4f);
  EXPECT_NEAR(sideways[3], k, 1e-4f);
  EXPECT_NEAR(sideways[4], 0, 1e-4f);
  // (200, 240) turned by −90° about the origin is (240, −200).
  expect_point(map_point_projective(sideways, {240, -200}), 256, 320, "sideways");
}

TEST(DonorFaceCropMatrix, CollapsedAxisIsCroppedUpright) {
  std::vector<FacePoint> face = boxed_face();
  // Both eyes now sit on the mouth centre, so the eyes-to-mouth vector has no length and gives no
  // angle. The box keeps its corners, so the scale stays positive.
  for (size_t i : {33, 35, 39, 40, 87, 89, 93, 94}) face[i] = {200, 250};
  const Matrix3x3 m = donor_face_crop_matrix(face);
  EXPECT_GT(m[0], 0.0f);
  EXPECT_EQ(m[1], 0.0f);
  // Negative zero compares equal to zero, so either sign passes.
  EXPECT_EQ(m[3], -0.0f);
}

TEST(MapPointProjective, DividesByWOnlyWhenItIsNotTiny) {
  // x is (2 · 3 + 1) / 2 = 3.5. With the tiny w of the next line the undivided 7 and 9 come back,
  // not values in the billions.
  expect_point(map_point_projective({2, 0, 1, 0, 2, 1, 0, 0, 2}, {3, 4}), 3.5f, 4.5f, "w = 2");
  expect_point(map_point_projective({2, 0, 1, 0, 2, 1, 0, 0, 1e-9f}, {3, 4}), 7, 9, "w tiny");
}

// A photo of a background colour with a face drawn over its landmarks: a skin ellipse, dark eyes, a red
// mouth.
Rgb8Image drawn_face_photo(uint32_t w, uint32_t h, const std::vector<FacePoint>& face, std::array<uint8_t, 3> skin,
                           std::array<uint8_t, 3> background) {
  Rgb8Image photo{w, h, std::vector<uint8_t>(size_t{w} * h * 3)};
  // In the fixture's order point 0 is the chin and points 1 and 17 are the temples, so the ellipse
  // is centred between the temples and reaches down to the chin.
  const FacePoint bottom = face[0];
  const FacePoint centre{(face[1].x + face[17].x) / 2, (face[1].y + face[17].y) / 2};
  const float half_width = std::hypot(face[17].x - face[1].x, face[17].y - face[1].y) / 2;
  const float reach = std::hypot(bottom.x - centre.x, bottom.y - centre.y);
  const auto near = [](float x, float y, FacePoint c, float r) { return std::hypot(x - c.x, y - c.y) < r; };
  // Points 33 and 38, and likewise 87 and 92, are five steps apart on a ring of ten, so their mean
  // is the eye's centre.
  const FacePoint left_eye{(face[33].x + face[38].x) / 2, (face[33].y + face[38].y) / 2};
  const FacePoint right_eye{(face[87].x + face[92].x) / 2, (face[87].y + face[92].y) / 2};
  const FacePoint mouth{(face[52].x + face[61].x) / 2, (face[52].y + face[61].y) / 2};
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // Distances are measured from the pixel's centre. The colours below are set in order, so
      // eyes and mouth cover the skin.
      const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      const float dx = fx - centre.x, dy = fy - centre.y;
      std::array<uint8_t, 3> colour = background;
      if (dx * dx / (half_width * half_width) + dy * dy / (reach * reach) < 1.0f) colour = skin;
      if (near(fx, fy, left_eye, half_width * 0.12f) || near(fx, fy, right_eye, half_width * 0.12f)) colour = {30, 25, 20};
      if (near(fx, fy, mouth, half_width * 0.15f)) colour = {170, 50, 60};
      std::copy(colour.begin(), colour.end(), photo.pixels.begin() + (size_t{y} * w + x) * 3);
    }
  }
  return photo;
}

// Pairs the photo-to-crop matrix with its inverse and leaves the crop image empty. The inverse is
// used without a check, so the face must have some extent. Its six affine values get the row 0, 0,
// 1 to make a 3 × 3 matrix.
AlignedFaceCrop crop_matrices_of(const std::vector<FacePoint>& face) {
  const Matrix3x3 to_crop = donor_face_crop_matrix(face);
  const auto inverse = invert_affine({to_crop[0], to_crop[1], to_crop[2], to_crop[3], to_crop[4], to_crop[5]});
  const AffineMatrix& i = *inverse;
  return {Rgb8Image{}, to_crop, {i[0], i[1], i[2], i[3], i[4], i[5], 0, 0, 1}};
}

TEST(FullFaceReplace512, PutsTheDonorFaceInsideTheRegionAndNothingOutsideTheRectangle) {
  clear_basic_and_deferred_models();
  // The edited photo: a warm face, upright. The donor: a blue face, smaller and tilted, elsewhere.
  const auto edited_face = synthetic_face_landmarks(300, 240, 180);
  const auto donor_face = synthetic_face_landmarks(200, 260, 140, 0.3f);
  const Rgb8Image edited = drawn_face_photo(640, 480, edited_face, {225, 170, 140}, {90, 120, 90});
  const Rgb8Image donor = drawn_face_photo(400, 400, donor_face, {60, 110, 210}, {200, 200, 200});
  const AlignedFaceCrop paste_crop = crop_matrices_of(edited_face);
  const AffineMatrix to_photo{paste_crop.to_image[0], paste_crop.to_image[1], paste_crop.to_image[2],
                              paste_crop.to_image[3], paste_crop.to_image[4], paste_crop.to_image[5]};
  const PasteRoi roi = paste_roi_bounds(to_photo, edited.width, edited.height, 8.0f);
  // Makes sure the rectangle is large enough for the checks below to mean something.
  ASSERT_GT(roi.width, 100u);
  const auto out = full_face_replace_512({edited, edited, donor, edited_face, edited_face, donor_face, 0.4f, roi});
  ASSERT_TRUE(out) << out.error().text();
  ASSERT_EQ(out->pixels.size(), edited.pixels.size());
  // Inside the edited face (cheeks and between the eyes) the skin is now the donor's blue.
  for (const FacePoint p : {FacePoint{300, 250}, FacePoint{260, 270}, FacePoint{340, 270}, FacePoint{300, 215}}) {
    // The four points keep clear of the painted eyes and mouth. Blue minus red is 140 − 225 = −85
    // in the edited skin and 210 − 60 = 150 in the donor's, so a margin of 60 tells them apart and
    // still allows for some blending.
    const uint8_t* px = out->pixels.data() + (size_t(p.y) * edited.width + size_t(p.x)) * 3;
    EXPECT_GT(px[2], px[0] + 60) << p.x << "," << p.y;
  }
  size_t outside = 0;
  for (uint32_t y = 0; y < edited.height; ++y) {
    for (uint32_t x = 0; x < edited.width; ++x) {
      if (x >= roi.x && x < roi.x + roi.width && y >= roi.y && y < roi.y + roi.height) continue;
      ++outside;
      const size_t at = (size_t{y} * edited.width + x) * 3;
      // Outside the rectangle the bytes must be identical, not merely close. The assertion stops
      // at the first differing pixel instead of reporting thousands.
      ASSERT_TRUE(std::equal(edited.pixels.begin() + at, edited.pixels.begin() + at + 3, out->pixels.begin() + at))
          << x << "," << y;
    }
  }
  // The photo has 307200 pixels. This floor keeps the loop above from passing just because the
  // rectangle covered nearly everything.
  EXPECT_GT(outside, 100000u);
}

TEST(FullFaceReplace512, ARectangleOutsideThePhotoLeavesItUnchanged) {
  const auto face = synthetic_face_landmarks(300, 240, 180);
  const Rgb8Image photo = drawn_face_photo(640, 480, face, {225, 170, 140}, {90, 120, 90});
  // Its right edge is 600 + 41 = 641, one pixel past the width of 640, while its rows fit. The
  // call still succeeds and returns the photo as it was.
  const PasteRoi beyond{600, 100, 41, 50};
  const auto out = full_face_replace_512({photo, photo, photo, face, face, face, 0.0f, beyond});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->pixels, photo.pixels);
}

TEST(FullFaceReplace512, ReturnsTheDonorWarpError) {
  const auto face = synthetic_face_landmarks(300, 240, 180);
  // The landmarks lie far outside this 64 × 64 photo, which is harmless for the drawing: it visits
  // the photo's own pixels and never indexes by landmark.
  const Rgb8Image photo = drawn_face_photo(64, 64, face, {225, 170, 140}, {90, 120, 90});
  // All donor points on one spot: the crop side is 0 and the warp has no inverse.
  const std::vector<FacePoint> collapsed(106, FacePoint{10, 10});
  // The 8 × 8 rectangle fits the photo, so the unchanged-photo result of the test above cannot
  // hide the donor's error.
  const auto out = full_face_replace_512({photo, photo, photo, face, face, collapsed, 0.0f, PasteRoi{0, 0, 8, 8}});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().text(), "无法创建投影矩阵");
}

}  // namespace
}  // namespace engine::testing
