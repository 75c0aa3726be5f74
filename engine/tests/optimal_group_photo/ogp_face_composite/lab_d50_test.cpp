// The CIELAB (D50) conversion of 8-bit sRGB pixels, one at a time and as planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

#include "optimal_group_photo/ogp_face_composite/lab_d50.h"

namespace engine::testing {
namespace {

// Pins the conversion to absolute values. The round trip below cannot do this, because a forward
// and a backward error that cancel each other would pass there.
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
    // The message names the bytes of the failing colour. They are cast to int because a uint8_t
    // would be streamed as a character.
    EXPECT_NEAR(lab.l, c.l, 0.05f) << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    EXPECT_NEAR(lab.a, c.a, 0.05f);
    EXPECT_NEAR(lab.b, c.b, 0.05f);
  }
}

// The round trip must return the exact bytes, with no tolerance. A step of 15 hits both ends of
// the range (17 × 15 = 255), so each channel takes 18 values and the grid holds 18³ = 5832
// colours.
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
  // A float that is not a number has no defined conversion to a byte, so the result has to be
  // settled before the cast; it is black.
  EXPECT_EQ(lab_d50_to_srgb8({std::nanf(""), 0, 0}), (std::array<uint8_t, 3>{0, 0, 0}));
}

// The plain kernel is listed unconditionally and AVX2 only where it is available, so on other
// machines the plane tests still run, with one kernel.
std::vector<LabKernel> available_lab_kernels() {
  std::vector<LabKernel> kernels{LabKernel::plain};
  if (lab_kernel_available(LabKernel::avx2)) kernels.push_back(LabKernel::avx2);
  return kernels;
}

// Every kernel's planes hold the per-pixel values exactly, over a colour grid and runs of every remainder.
TEST(LabD50Planes, ForwardKernelsGiveThePerPixelValues) {
  std::vector<uint8_t> rgb;
  for (int r = 0; r < 256; r += 5) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; b += 5) rgb.insert(rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    }
  }
  // The grid has 52 values per channel, 52³ = 140608 pixels, a multiple of eight. These three
  // pixels make it 140611, so the full run also ends in a remainder of 3.
  rgb.insert(rgb.end(), {255, 255, 255, 0, 0, 0, 1, 2, 3});
  const size_t n = rgb.size() / 3;
  for (LabKernel kernel : available_lab_kernels()) {
    // AVX2 holds eight floats, so the short runs sit around that width: below it (1, 7), exactly
    // one group (8), and one pixel past one or two groups (9, 17).
    for (size_t count : {n, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{17}}) {
      std::vector<float> l(count), a(count), b(count);
      srgb8_to_lab_d50_planes_by(kernel, std::span(rgb).first(3 * count), {l, a, b});
      for (size_t p = 0; p < count; ++p) {
        const LabD50 expected = srgb8_to_lab_d50(rgb.data() + 3 * p);
        // The floats are compared for equality, not nearness. A kernel that rounds an intermediate
        // step differently, for instance by fusing a multiply and an add, can fail here.
        ASSERT_EQ(l[p], expected.l) << int(kernel) << " pixel " << p << " of " << count;
        ASSERT_EQ(a[p], expected.a) << int(kernel) << " pixel " << p << " of " << count;
        ASSERT_EQ(b[p], expected.b) << int(kernel) << " pixel " << p << " of " << count;
      }
    }
  }
}

// And the bytes back, for Lab in and out of gamut, on the curve's thresholds, infinite and not a number.
TEST(LabD50Planes, BackwardKernelsGiveThePerPixelBytes) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // CIELAB's curve changes from its linear part to the cube at a lightness of 8, and 8.000001f is
  // the next float above 8, so both sides of the switch are covered.
  const std::vector<float> lightness{-20, -0.0f, 0, 0.5f, 8.0f, 8.000001f, 50, 99.9f, 100, 140, inf, -inf, nan};
  const std::vector<float> chroma{-200, -128, -40, -3.3f, 0, 0.7f, 25, 90, 128, 300, inf, nan};
  std::vector<float> l, a, b;
  for (float lv : lightness) {
    for (float av : chroma) {
      // Every lightness meets every pair of chroma values: 13 × 12 × 12 = 1872 colours, including
      // those with several non-finite components.
      for (float bv : chroma) {
        l.push_back(lv);
        a.push_back(av);
        b.push_back(bv);
      }
    }
  }
  // Shifted Lab of a colour grid, as the harmonisation forms it: most bytes lie close to a rounding step.
  for (int r = 0; r < 256; r += 7) {
    for (int g = 0; g < 256; g += 7) {
      for (int bv = 0; bv < 256; bv += 7) {
        const std::array<uint8_t, 3> colour{uint8_t(r), uint8_t(g), uint8_t(bv)};
        const LabD50 lab = srgb8_to_lab_d50(colour.data());
        // A shift of 0 keeps the colour itself. A shift of 0.37 adds 0.37 to l, takes 0.74 from a
        // and adds 1.11 to b, so the three components move independently of the grid.
        for (float shift : {0.0f, 0.37f, -1.3f}) {
          l.push_back(lab.l + shift);
          a.push_back(lab.a - 2 * shift);
          b.push_back(lab.b + 3 * shift);
        }
      }
    }
  }
  for (LabKernel kernel : available_lab_kernels()) {
    std::vector<uint8_t> rgb(3 * l.size());
    lab_d50_planes_to_srgb8_by(kernel, {l, a, b}, rgb);
    for (size_t p = 0; p < l.size(); ++p) {
      const auto expected = lab_d50_to_srgb8({l[p], a[p], b[p]});
      // The comparison is on the output bytes, so inputs that are not a number can be checked like
      // the others.
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), rgb.begin() + std::ptrdiff_t(3 * p)))
          << int(kernel) << " Lab " << l[p] << "," << a[p] << "," << b[p];
    }
  }
}

// Nine bytes are three pixels. The first call has one plane that is too short; in the second the
// planes agree with each other but hold two pixels instead of three.
TEST(LabD50Planes, PlanesThatDoNotMatchThePixelsAreRefused) {
  std::vector<uint8_t> rgb(9);
  std::vector<float> three(3), two(2);
  EXPECT_THROW(srgb8_to_lab_d50_planes(rgb, {three, three, two}), std::logic_error);
  EXPECT_THROW(lab_d50_planes_to_srgb8({two, two, two}, rgb), std::logic_error);
}

}  // namespace
}  // namespace engine::testing
