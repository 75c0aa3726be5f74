/*
 * Paints test images pixel by pixel from a colour function, rows first with three bytes per pixel,
 * and compares point lists; a uniform image is painted with a function that ignores its
 * coordinates.
 */
#include "face/face_analysis_fixtures.h"

namespace engine::testing {

Rgb8Image painted_rgb8(uint32_t width, uint32_t height,
                       const std::function<std::array<uint8_t, 3>(uint32_t, uint32_t)>& colour) {
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const auto rgb = colour(x, y);
      std::copy(rgb.begin(), rgb.end(), image.pixels.begin() + static_cast<ptrdiff_t>((size_t{y} * width + x) * 3));
    }
  }
  return image;
}

Rgb8Image uniform_rgb8(uint32_t width, uint32_t height, std::array<uint8_t, 3> colour) {
  return painted_rgb8(width, height, [&](uint32_t, uint32_t) { return colour; });
}

void expect_points_near(const std::vector<FacePoint>& actual, const std::vector<FacePoint>& expected, float tolerance) {
  // A count mismatch leaves this function before the loop can read past the shorter list; the
  // calling test still carries on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t k = 0; k < actual.size(); ++k) {
    EXPECT_NEAR(actual[k].x, expected[k].x, tolerance) << "point " << k;
    EXPECT_NEAR(actual[k].y, expected[k].y, tolerance) << "point " << k;
  }
}

}  // namespace engine::testing
