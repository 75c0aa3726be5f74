// The bilinear sampler, the masked affine blend, the Delaunay mesh, the triangle row fill and the landmark
// triangle warp.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "optimal_group_photo/fast_fusion/bilinear_sample_rgb8.h"
#include "optimal_group_photo/fast_fusion/delaunay_triangulation.h"
#include "optimal_group_photo/fast_fusion/face_landmark_fixture.h"
#include "optimal_group_photo/fast_fusion/landmark_triangle_warp.h"
#include "optimal_group_photo/fast_fusion/triangle_row_fill.h"

namespace engine::testing {
namespace {

Rgb8Image filled_image(uint32_t w, uint32_t h, uint8_t value) {
  return {w, h, std::vector<uint8_t>(size_t{w} * h * 3, value)};
}

// Channel c of pixel (x, y) is a pattern that differs in every direction.
Rgb8Image patterned_image(uint32_t w, uint32_t h) {
  Rgb8Image image = filled_image(w, h, 0);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      for (uint32_t c = 0; c < 3; ++c) image.pixels[(size_t{y} * w + x) * 3 + c] = uint8_t((x * 7 + y * 13 + c * 50) % 256);
    }
  }
  return image;
}

const uint8_t* pixel(const Rgb8Image& image, uint32_t x, uint32_t y) {
  return image.pixels.data() + (size_t{y} * image.width + x) * 3;
}

TEST(SampleBilinearRgb8, EdgesAndRounding) {
  Rgb8Image row = filled_image(3, 2, 0);
  row.pixels[0] = 10;
  row.pixels[3] = 11;
  struct Case {
    float x, y;
    std::optional<uint8_t> red;
  };
  const std::vector<Case> cases{
      {0, 0, 10},             // the pixel itself
      {0.5f, 0, 11},          // 10.5 rounds half away from zero
      {0.25f, 0, 10},         // 10.25
      {2, 0, std::nullopt},   // w − 1 is beyond w − 1.001
      {1.998f, 0, 0},         // just inside the margin
      {0, 1, std::nullopt},   // h − 1 likewise
      {-0.001f, 0, std::nullopt},
      {std::nanf(""), 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto sample = sample_bilinear_rgb8(row, c.x, c.y);
    ASSERT_EQ(sample.has_value(), c.red.has_value()) << c.x << "," << c.y;
    if (sample) {
      EXPECT_EQ((*sample)[0], *c.red) << c.x << "," << c.y;
    }
  }
  EXPECT_FALSE(sample_bilinear_rgb8(Rgb8Image{}, 0, 0));
}

TEST(BlendAffineInMask, CopiesBaseBelowTheThresholdAndRoundsTheBlend) {
  const Rgb8Image base = filled_image(4, 1, 100);
  const Rgb8Image source = filled_image(8, 8, 201);
  const std::vector<float> mask{0.001f, 1.0f, 0.5f, 0.5f};
  const AffineMatrix identity = kIdentityAffine;
  const AffineMatrix far_away{1, 0, 100, 0, 1, 0};
  struct Case {
    std::optional<AffineMatrix> transform;
    std::array<uint8_t, 4> reds;
  };
  const std::vector<Case> cases{
      {identity, {100, 201, 151, 151}},  // 150.5 rounds up
      {far_away, {100, 100, 100, 100}},  // no sample: the base value blends with itself
      {std::nullopt, {100, 7, 7, 7}},    // no transform: left as initialised
  };
  for (const Case& c : cases) {
    Rgb8Image out = filled_image(4, 1, 7);
    blend_affine_in_mask(out, base, mask, c.transform, source);
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel(out, x, 0)[0], c.reds[x]) << x;
  }
}

TEST(DelaunayTriangles, SplitsASquareIntoTwoPositiveTriangles) {
  const std::vector<PointD> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
  const auto triangles = delaunay_triangles(square);
  ASSERT_EQ(triangles.size(), 4u);
  for (const auto& t : triangles) {
    const PointD &a = square[t[0]], &b = square[t[1]], &c = square[t[2]];
    EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0);
    EXPECT_TRUE(t[0] == 4 || t[1] == 4 || t[2] == 4);
  }
  EXPECT_TRUE(delaunay_triangles(std::vector<PointD>{}).empty());
}

TEST(LandmarkTriangleWarp, IdentityGivesTheMeanOfEach2x2BlockAndKeepsTheLastRowAndColumn) {
  const Rgb8Image image = patterned_image(512, 512);
  const auto face = synthetic_face_landmarks(256, 270, 250);
  const Rgb8Image out = warp_by_landmark_triangles(image, image, face, face);
  ASSERT_EQ(out.pixels.size(), image.pixels.size());
  for (uint32_t y = 0; y < 511; y += 17) {
    for (uint32_t x = 0; x < 511; x += 13) {
      for (uint32_t c = 0; c < 3; ++c) {
        const float mean = (float(pixel(image, x, y)[c]) + pixel(image, x + 1, y)[c] + pixel(image, x, y + 1)[c] +
                            pixel(image, x + 1, y + 1)[c]) / 4.0f;
        ASSERT_EQ(pixel(out, x, y)[c], uint8_t(std::round(mean))) << x << "," << y << " c" << c;
      }
    }
  }
  for (uint32_t i = 0; i < 512; ++i) {
    ASSERT_TRUE(std::equal(pixel(out, 511, i), pixel(out, 511, i) + 3, pixel(image, 511, i))) << i;
    ASSERT_TRUE(std::equal(pixel(out, i, 511), pixel(out, i, 511) + 3, pixel(image, i, 511))) << i;
  }
}

TEST(LandmarkTriangleWarp, EmptyImagesAndCollapsedLandmarks) {
  const auto face = synthetic_face_landmarks(256, 270, 250);
  const Rgb8Image canvas = patterned_image(512, 512);
  const Rgb8Image empty_canvas = warp_by_landmark_triangles(canvas, Rgb8Image{}, face, face);
  EXPECT_EQ(empty_canvas.width, 0u);
  EXPECT_TRUE(empty_canvas.pixels.empty());
  EXPECT_EQ(warp_by_landmark_triangles(Rgb8Image{}, canvas, face, face).pixels, canvas.pixels);
  // All canvas landmarks on one point: the border points still span the crop, so pixels are sampled, and
  // none falls outside the source's margin.
  const std::vector<FacePoint> collapsed(106, FacePoint{256, 256});
  const Rgb8Image out = warp_by_landmark_triangles(filled_image(512, 512, 80), filled_image(512, 512, 3), face, collapsed);
  EXPECT_EQ(pixel(out, 511, 511)[0], 3);
}

TEST(LandmarkTriangleWarp, PositionsOutsideTheSourceKeepTheCanvas) {
  // A 64 × 64 source: canvas positions map onto it one to one and beyond it stay.
  const auto face = synthetic_face_landmarks(256, 270, 250);
  const Rgb8Image out = warp_by_landmark_triangles(filled_image(64, 64, 200), filled_image(512, 512, 9), face, face);
  EXPECT_EQ(pixel(out, 10, 10)[0], 200);
  EXPECT_EQ(pixel(out, 63, 10)[0], 9);
  EXPECT_EQ(pixel(out, 300, 300)[0], 9);
}

// The vector runs must leave the plain runs' bytes: whole and partial runs, coordinates that leave the
// triangle or the source part way, positions on pixel centres and near the margins, and no number at all.
TEST(TriangleRowFill, VectorKernelGivesThePlainBytes) {
  if (!triangle_fill_kernel_available(TriangleFillKernel::avx2)) GTEST_SKIP() << "no AVX2";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<TriangleRowCoordinates> coordinates{
      {0.01, -0.2, -0.004, 0.5, 1.0, 0.37, 0.0, 5.81},        // a shift; the triangle entered and left
      {-0.02, 0.9, 0.001, 0.05, 0.7, -3.0, 0.3, 40.2},        // turned and reduced, cut by the source's edges
      {0.0, 0.3, 0.0, 0.3, 0.5, 0.25, 0.0, 0.5},              // pixel centres and halves, always inside
      {0.0, 0.3, 0.0, 0.3, 1.0, -0.5, 0.0, 191.999},          // along the lower margin
      {0.0, 0.3, 0.0, 0.3, 1.0, 200.0, 0.0, 1.0},             // right of the source
      {nan, 0.3, 0.0, 0.3, 1.0, 0.0, 0.0, 1.0},               // no barycentric coordinate
      {0.0, 0.3, 0.0, 0.3, nan, 0.0, 0.0, 1.0},               // no source position
  };
  for (const auto& [w, h] : {std::pair{257u, 193u}, std::pair{2u, 2u}, std::pair{1u, 1u}, std::pair{9u, 3u}}) {
    const Rgb8Image source = patterned_image(w, h);
    for (size_t k = 0; k < coordinates.size(); ++k) {
      for (const auto& [first, last] : {std::pair<int64_t, int64_t>{0, 299}, {3, 10}, {17, 17}, {5, 4}, {250, 299}}) {
        std::vector<uint8_t> plain(300 * 3, 7), vector = plain;
        fill_triangle_row_by(TriangleFillKernel::plain, source, coordinates[k], first, last, plain);
        fill_triangle_row_by(TriangleFillKernel::avx2, source, coordinates[k], first, last, vector);
        ASSERT_EQ(vector, plain) << w << "x" << h << " coordinates " << k << " columns " << first << "-" << last;
      }
    }
  }
}

TEST(TriangleRowFill, RunsOutsideTheRowAreRefused) {
  const Rgb8Image source = patterned_image(8, 8);
  std::vector<uint8_t> row(10 * 3, 7);
  const TriangleRowCoordinates at{0, 0.3, 0, 0.3, 1, 0, 0, 1};
  EXPECT_THROW(fill_triangle_row(source, at, 0, 10, row), std::logic_error);
  EXPECT_THROW(fill_triangle_row(source, at, -1, 3, row), std::logic_error);
  fill_triangle_row(source, at, 9, 8, row);  // an empty run touches nothing
  EXPECT_EQ(row, std::vector<uint8_t>(10 * 3, 7));
  fill_triangle_row(source, at, 0, 9, row);
  EXPECT_NE(row, std::vector<uint8_t>(10 * 3, 7));
}

}  // namespace
}  // namespace engine::testing
