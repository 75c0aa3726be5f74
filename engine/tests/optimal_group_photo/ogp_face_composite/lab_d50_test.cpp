// The CIELAB (D50) conversion of 8-bit sRGB pixels.
#include <gtest/gtest.h>

#include "optimal_group_photo/ogp_face_composite/lab_d50.h"

namespace engine::testing {
namespace {

TEST(LabD50, WhiteBlackAndPrimariesLandOnTheirKnownValues) {
  struct Case {
    std::array<uint8_t, 3> rgb;
    float l, a, b;
  };
  // Bradford-adapted sRGB in D50.
  const std::vector<Case> cases{
      {{255, 255, 255}, 100.0f, 0.0f, 0.0f},
      {{0, 0, 0}, 0.0f, 0.0f, 0.0f},
      {{255, 0, 0}, 54.29f, 80.80f, 69.89f},
      {{0, 255, 0}, 87.82f, -79.29f, 80.99f},
      {{0, 0, 255}, 29.57f, 68.30f, -112.03f},
  };
  for (const Case& c : cases) {
    const LabD50 lab = srgb8_to_lab_d50(c.rgb.data());
    EXPECT_NEAR(lab.l, c.l, 0.05f) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    EXPECT_NEAR(lab.a, c.a, 0.05f);
    EXPECT_NEAR(lab.b, c.b, 0.05f);
  }
}

TEST(LabD50, RoundTripsEveryGreyAndAColourGrid) {
  for (int v = 0; v < 256; ++v) {
    const std::array<uint8_t, 3> grey{uint8_t(v), uint8_t(v), uint8_t(v)};
    ASSERT_EQ(lab_d50_to_srgb8(srgb8_to_lab_d50(grey.data())), grey) << v;
  }
  for (int r = 0; r < 256; r += 15) {
    for (int g = 0; g < 256; g += 15) {
      for (int b = 0; b < 256; b += 15) {
        const std::array<uint8_t, 3> rgb{uint8_t(r), uint8_t(g), uint8_t(b)};
        ASSERT_EQ(lab_d50_to_srgb8(srgb8_to_lab_d50(rgb.data())), rgb) << r << "," << g << "," << b;
      }
    }
  }
}

TEST(LabD50, OutOfGamutLabIsClampedToBytes) {
  EXPECT_EQ(lab_d50_to_srgb8({100, 0, 0}), (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(lab_d50_to_srgb8({0, 0, 0}), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(lab_d50_to_srgb8({50, 128, 0})[1], 0);  // negative green clamped
  EXPECT_EQ(lab_d50_to_srgb8({std::nanf(""), 0, 0}), (std::array<uint8_t, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace engine::testing
