// Five-point alignment, the bilinear affine warp, the 1024-pixel square crop and the mapping into it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "face/alignment/affine_transform.h"
#include "face/alignment/affine_warp_row.h"
#include "face/alignment/square_crop.h"

namespace engine::testing {
namespace {

constexpr FivePointTemplate kTemplate{FacePoint{38.2946f, 51.6963f}, FacePoint{73.5318f, 51.5014f},
                                      FacePoint{56.0252f, 71.7366f}, FacePoint{41.5493f, 92.3655f},
                                      FacePoint{70.7299f, 92.2041f}};

FaceLandmark landmark_of(const std::array<FacePoint, 5>& p) { return {p[0], p[1], p[2], p[3], p[4], std::nullopt}; }

FacePoint apply(const AffineMatrix& m, FacePoint p) {
  return {m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]};
}

// Pixel value x + 10·y in every channel (mod 256).
Rgb8Image ramp_image(uint32_t w, uint32_t h) {
  Rgb8Image image{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) image.pixels[(y * w + x) * 3 + c] = uint8_t((x + 10 * y + 40 * c) % 256);
  return image;
}

uint8_t px(const Rgb8Image& image, uint32_t x, uint32_t y, int c = 0) { return image.pixels[(y * image.width + x) * 3 + c]; }

TEST(SimilarityToTemplate, TranslationGivesUnitScale) {
  std::array<FacePoint, 5> points;
  for (size_t i = 0; i < 5; ++i) points[i] = {kTemplate[i].x + 10, kTemplate[i].y - 5};
  const auto m = similarity_to_template(landmark_of(points), kTemplate);
  ASSERT_TRUE(m);
  const AffineMatrix expected{1, 0, -10, 0, 1, 5};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR((*m)[i], expected[i], 1e-4f) << i;
}

TEST(SimilarityToTemplate, RotationAndScaleAreUndone) {
  // Key points: the template scaled by 2 and turned by 90 degrees, (x, y) → (−2y, 2x).
  std::array<FacePoint, 5> points;
  for (size_t i = 0; i < 5; ++i) points[i] = {-2 * kTemplate[i].y + 300, 2 * kTemplate[i].x + 50};
  const auto m = similarity_to_template(landmark_of(points), kTemplate);
  ASSERT_TRUE(m);
  EXPECT_NEAR((*m)[0], 0.0f, 1e-5f);   // a
  EXPECT_NEAR((*m)[3], -0.5f, 1e-5f);  // b
  EXPECT_FLOAT_EQ((*m)[1], -(*m)[3]);
  EXPECT_FLOAT_EQ((*m)[4], (*m)[0]);
  for (size_t i = 0; i < 5; ++i) {
    const FacePoint t = apply(*m, points[i]);
    EXPECT_NEAR(t.x, kTemplate[i].x, 1e-3f);
    EXPECT_NEAR(t.y, kTemplate[i].y, 1e-3f);
  }
}

TEST(AlignFaceFivePoints, Errors) {
  const Rgb8Image image = ramp_image(8, 8);
  DetectedFace no_points;
  EXPECT_EQ(align_face_five_points(image, no_points, kTemplate, 112).error().message, "人脸没有关键点信息");
  DetectedFace same;
  same.landmarks = landmark_of({FacePoint{3, 3}, FacePoint{3, 3}, FacePoint{3, 3}, FacePoint{3, 3}, FacePoint{3, 3}});
  EXPECT_EQ(align_face_five_points(image, same, kTemplate, 112).error().message, "无法计算仿射变换：源点退化");
  EXPECT_EQ(warp_affine_rgb(image, {1, 2, 0, 2, 4, 0}, 4, 4, {0, 0, 0}).error().message, "无法创建投影矩阵");
}

TEST(AlignFaceFivePoints, TranslatedFaceIsCutWithItsMatrix) {
  const Rgb8Image image = ramp_image(200, 200);
  DetectedFace face;
  std::array<FacePoint, 5> points;
  for (size_t i = 0; i < 5; ++i) points[i] = {kTemplate[i].x + 20, kTemplate[i].y + 30};
  face.landmarks = landmark_of(points);
  const auto aligned = align_face_five_points(image, face, kTemplate, 112);
  ASSERT_TRUE(aligned) << aligned.error().message;
  ASSERT_EQ(aligned->image.width, 112u);
  ASSERT_EQ(aligned->image.height, 112u);
  EXPECT_NEAR(aligned->matrix[2], -20.0f, 1e-3f);
  EXPECT_NEAR(aligned->matrix[5], -30.0f, 1e-3f);
  // Crop pixel (x, y) is photo pixel (x + 20, y + 30), up to the float error of the estimate.
  for (auto [x, y] : {std::pair{0u, 0u}, std::pair{50u, 60u}, std::pair{111u, 111u}}) {
    EXPECT_NEAR(px(aligned->image, x, y, 1), px(image, x + 20, y + 30, 1), 1) << x << "," << y;
  }
}

TEST(WarpAffineRgb, BilinearBlendTruncatesAndEdgesTakeTheFill) {
  // Columns of 11 and 20 alternate; rows of 0 and 100.
  Rgb8Image image{4, 3, std::vector<uint8_t>(4 * 3 * 3)};
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) image.pixels[(y * 4 + x) * 3 + c] = uint8_t((x % 2 ? 20 : 11) + (y == 1 ? 100 : 0));
  const std::array<uint8_t, 3> fill{7, 8, 9};
  const auto identity = warp_affine_rgb(image, {1, 0, 0, 0, 1, 0}, 4, 3, fill);
  ASSERT_TRUE(identity);
  EXPECT_EQ(px(*identity, 0, 0), 11);
  EXPECT_EQ(px(*identity, 2, 1), 111);
  EXPECT_EQ(px(*identity, 3, 0, 2), 9);  // last column: only a right-hand neighbour
  EXPECT_EQ(px(*identity, 0, 2, 1), 8);  // last row
  // Output x samples photo x + 0.5: 11 and 20 blend to 15.5, truncated to 15; then rows with y + 0.25.
  const auto shifted = warp_affine_rgb(image, {1, 0, -0.5f, 0, 1, -0.25f}, 4, 3, fill);
  ASSERT_TRUE(shifted);
  EXPECT_EQ(px(*shifted, 0, 0), 40);  // 0.75 × 15 + 0.25 × 115
  EXPECT_EQ(px(*shifted, 2, 0, 0), 40);
  EXPECT_EQ(px(*shifted, 1, 1), 90);  // 0.75 × 115 + 0.25 × 15
  EXPECT_EQ(px(*shifted, 3, 0, 1), 8);
}

// The vector rows must give the plain rows' bytes wherever the source lies under the output: inside,
// across every edge, exactly on pixel centres and halves, far outside and for matrices that give no number.
TEST(AffineWarpRow, VectorKernelGivesThePlainBytes) {
  if (!affine_warp_kernel_available(AffineWarpKernel::avx2)) GTEST_SKIP() << "no AVX2";
  const auto noise = [](uint32_t w, uint32_t h) {
    Rgb8Image image{w, h, std::vector<uint8_t>(size_t{w} * h * 3)};
    uint32_t state = w * 31 + h;
    for (uint8_t& v : image.pixels) {
      state = state * 1664525u + 1013904223u;
      v = static_cast<uint8_t>(state >> 24);
    }
    return image;
  };
  const float c = std::cos(0.5f);
  const float s = std::sin(0.5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::array<float, 6> inverses[] = {
      {1, 0, 0.37f, 0, 1, 0.81f},                  // fractional shift, last row and column outside
      {0.7f * c, -0.7f * s, 60, 0.7f * s, 0.7f * c, -20},  // turned and reduced, cut by two edges
      {0.3f, 0, -5, 0, 0.3f, -5},                  // enlarged, starting outside
      {0.5f, 0, 0, 0, 0.5f, 0.5f},                 // pixel centres and halves
      {1, 0, -1e10f, 0, 1, 1e10f},                 // far outside
      {nan, 0, 0, 0, 1, 0},                        // no number at all
  };
  const std::array<uint8_t, 3> fill{7, 8, 9};
  for (const auto& [w, h] : {std::pair{257u, 193u}, std::pair{2u, 2u}, std::pair{1u, 1u}, std::pair{9u, 3u}}) {
    const Rgb8Image source = noise(w, h);
    for (size_t m = 0; m < std::size(inverses); ++m) {
      for (uint32_t out_width : {256u, 13u, 7u}) {
        std::vector<uint8_t> plain(size_t{out_width} * 3);
        std::vector<uint8_t> vector(plain.size());
        for (uint32_t y = 0; y < 40; y += 3) {
          affine_warp_row_by(AffineWarpKernel::plain, source, inverses[m], y, fill, plain);
          affine_warp_row_by(AffineWarpKernel::avx2, source, inverses[m], y, fill, vector);
          ASSERT_EQ(vector, plain) << w << "x" << h << " matrix " << m << " width " << out_width << " row " << y;
        }
      }
    }
  }
}

TEST(CropSquareTo1024, InvalidSquaresAndOverruns) {
  Rgb8Image photo{100, 50, std::vector<uint8_t>(100 * 50 * 3, 0)};
  for (uint32_t y = 0; y < 50; ++y) std::fill_n(photo.pixels.begin() + (y * 100 + 60) * 3, 40 * 3, uint8_t{200});
  for (SquareRegion bad : {SquareRegion{100, 0, 10}, SquareRegion{0, 50, 10}, SquareRegion{0, 0, 0}}) {
    EXPECT_EQ(crop_square_to_1024_rgb8(photo, bad).error().message, "ROI 裁剪参数无效");
  }
  // From (60, 10) only 40 × 40 fits: all of it is the bright right part.
  const auto cut = crop_square_to_1024_rgb8(photo, {60, 10, 80});
  ASSERT_TRUE(cut);
  ASSERT_EQ(cut->width, 1024u);
  EXPECT_TRUE(std::ranges::all_of(cut->pixels, [](uint8_t v) { return v == 200; }));
}

TEST(FaceIntoRoi1024, MapsBoxPointsAndDensePoints) {
  DetectedFace face;
  face.box = {110, 220, 50, 60};
  face.score = 0.7f;
  face.roll_deg = 3;
  face.parsing = bridge::FaceParsingData{};
  const SquareRegion square{100, 200, 512};
  const DetectedFace box_only = face_into_roi_1024(face, square);
  EXPECT_EQ(box_only.box, (FaceBox{20, 40, 100, 120}));
  EXPECT_FALSE(box_only.landmarks);
  EXPECT_FALSE(box_only.parsing);
  EXPECT_EQ(box_only.roll_deg, 3.0f);
  EXPECT_EQ(box_only.score, 0.7f);

  face.landmarks = landmark_of({FacePoint{120, 230}, FacePoint{140, 230}, FacePoint{130, 240}, FacePoint{122, 250},
                                FacePoint{138, 250}});
  face.landmarks->points = std::vector{FacePoint{100, 200}, FacePoint{101.5f, 200.25f}};
  const DetectedFace mapped = face_into_roi_1024(face, square);
  ASSERT_TRUE(mapped.landmarks && mapped.landmarks->points);
  EXPECT_EQ(mapped.landmarks->left_eye, (FacePoint{40, 60}));
  EXPECT_EQ(mapped.landmarks->right_mouth, (FacePoint{76, 100}));
  EXPECT_EQ(*mapped.landmarks->points, (std::vector{FacePoint{0, 0}, FacePoint{3, 0.5f}}));
}

}  // namespace
}  // namespace engine::testing
