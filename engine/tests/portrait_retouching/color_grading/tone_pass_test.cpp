// The tone pass: exposure, the dehaze veil and transmission with clamped neighbours, brightness that keeps
// chromaticity, the contrast curve, blacks/whites under their ceiling, and the encoded planes, each pixel of a
// row the same as the pixel passed alone.
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_test_images.h"
#include "portrait_retouching/color_grading/tone_pass.h"

namespace engine {
namespace {

constexpr float kCeiling = 1.0397539f;

Rgb3f decoded_at(const EncodedPlanes& p, std::size_t i) {
  return {grading_decode(p.r[i]), grading_decode(p.g[i]), grading_decode(p.b[i])};
}

TEST(TonePassContrast, TheSCurveAndItsLinearTailAboveOne) {
  RetouchParams params;
  params.contrast = 1.0f;
  const TonePassSettings settings = tone_pass_settings(params, 1.0f);
  EXPECT_FLOAT_EQ(settings.contrast_exponent, 1.5f);
  ASSERT_TRUE(settings.contrast_power.has_value());
  EXPECT_EQ(settings.contrast_power->exponent(), settings.contrast_exponent);
  const GammaTable& cg = *settings.contrast_power;
  EXPECT_NEAR(tone_contrast(0.25f, cg), 0.1768f, 1e-4f);
  EXPECT_NEAR(tone_contrast(0.75f, cg), 0.8232f, 1e-4f);
  EXPECT_NEAR(tone_contrast(1.2f, cg), 1.3f, 1e-6f);
  EXPECT_EQ(tone_contrast(0.5f, cg), 0.5f);
  EXPECT_EQ(tone_contrast(-0.2f, cg), 0.0f);
}

TEST(TonePassBrightness, ScalesEachPixelByOneFactorAndSkipsNearWhite) {
  for (const Rgb3f& v : {Rgb3f{0.2f, 0.3f, 0.1f}, Rgb3f{0.05f, 0.01f, 0.4f}, Rgb3f{0.5f, 0.5f, 0.5f}}) {
    const Rgb3f out = tone_brightness(v, 26.0f);
    const float k = out[1] / v[1];
    EXPECT_GT(k, 1.0f);
    EXPECT_NEAR(out[0] / v[0], k, 1e-5f);
    EXPECT_NEAR(out[2] / v[2], k, 1e-5f);
    EXPECT_LT(tone_brightness(v, -26.0f)[1], v[1]);
  }
  const Rgb3f near_white = {0.9995f, 0.9999f, 1.0004f};
  EXPECT_EQ(tone_brightness(near_white, 26.0f), near_white);
  const Rgb3f black = {0.0f, 0.0f, 0.0f};
  EXPECT_EQ(tone_brightness(black, 26.0f), black);
  EXPECT_NE(tone_brightness({0.9995f, 0.9999f, 1.0014f}, 26.0f)[0], 0.9995f) << "spread above 0.001";
}

TEST(TonePassBlacksWhites, NeverTouchesOrLiftsBeyondTheCeiling) {
  const float bright = grading_encode(1.05f);
  const Rgb3f above = {bright, bright, bright};
  const Rgb3f untouched = tone_blacks_whites(above, 1.0f, 1.0f);
  for (float c : untouched) EXPECT_NEAR(c, bright, 1e-6f);
  for (float level = 0.02f; level < 1.02f; level += 0.05f) {
    const float e = grading_encode(level);
    for (const auto& [w, b] : {std::pair{1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}) {
      const Rgb3f out = tone_blacks_whites({e, e, e}, w, b);
      const float y = grading_luminance(grading_decode(out[0]), grading_decode(out[1]), grading_decode(out[2]));
      EXPECT_LE(y, kCeiling + 1e-5f) << level;
      EXPECT_GE(y, level * 0.999f) << "lifts only, at " << level;
    }
    const Rgb3f crushed = tone_blacks_whites({e, e, e}, -1.0f, -1.0f);
    EXPECT_LE(crushed[0], e + 1e-6f) << level;
  }
  // Mid grey: blacks lift the offset 18/255 at the knot 128/255.
  const float p = 128.0f / 255.0f;
  const Rgb3f lifted = tone_blacks_whites({p, p, p}, 0.0f, 1.0f);
  EXPECT_NEAR(grading_encode(grading_luminance(grading_decode(lifted[0]), grading_decode(lifted[1]),
                                               grading_decode(lifted[2]))),
              p + 18.0f / 255.0f, 1e-4f);
}

TEST(TonePass, NeutralSettingsOnlyEncodeAndClampAtZero) {
  WorkingRgb image = testing::noise_image(5, 4, 1);
  image.data[4] = -0.3f;
  RetouchParams params;
  params.whites = 0.000005f;  // not active
  const EncodedPlanes planes = tone_pass(image, params, 1.0f);
  ASSERT_EQ(planes.r.size(), 20u);
  EXPECT_EQ(planes.g[1], 0.0f);
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(planes.r[i], grading_encode(std::max(image.data[3 * i], 0.0f)));
    EXPECT_EQ(planes.b[i], grading_encode(std::max(image.data[3 * i + 2], 0.0f)));
  }
}

TEST(TonePass, ExposureDoublesAtPlusOne) {
  RetouchParams params;
  params.exposure = 1.0f;
  const EncodedPlanes planes = tone_pass(testing::flat_image(2, 2, {0.1f, 0.2f, 0.3f}), params, 1.0f);
  EXPECT_NEAR(decoded_at(planes, 3)[0], 0.2f, 1e-6f);
  EXPECT_NEAR(decoded_at(planes, 3)[2], 0.6f, 1e-6f);
}

TEST(TonePassDehaze, NegativeDehazeVeilsABlackNeighbourhoodByAbout0_2355) {
  RetouchParams params;
  params.dehaze = -1.0f;
  const EncodedPlanes planes = tone_pass(testing::flat_image(3, 3, {0, 0, 0}), params, 0.8f);
  const float veil = (0.72f * 0.0001f + 0.28f) * 0.58f * 1.45f;
  EXPECT_NEAR(veil, 0.2355f, 1e-4f);
  for (float c : decoded_at(planes, 4)) EXPECT_NEAR(c, 0.8f * veil, 2e-6f);
}

TEST(TonePassDehaze, TheBorderRepeatsItsNeighbours) {
  // Two pixels: the left one's 3 × 3 window holds itself six times and its neighbour three times.
  WorkingRgb image = testing::flat_image(2, 1, {0.2f, 0.3f, 0.4f});
  std::fill(image.data.begin() + 3, image.data.end(), 0.8f);
  RetouchParams params;
  params.dehaze = -1.0f;
  const float a = 0.9f;
  const EncodedPlanes planes = tone_pass(image, params, a);
  const float dark = (6.0f * 0.2f + 3.0f * 0.8f) / 9.0f;
  const float veil = std::min((0.72f * (dark / a) + 0.28f) * 0.58f * 1.45f, 0.82f);
  EXPECT_NEAR(decoded_at(planes, 0)[1], 0.3f * (1.0f - veil) + a * veil, 1e-5f);
}

TEST(TonePassDehaze, PositiveDehazeClearsPixelsBelowTheHazeToBlack) {
  RetouchParams params;
  params.dehaze = 1.0f;
  WorkingRgb image = testing::flat_image(3, 3, {0.9f, 0.9f, 0.9f});
  std::fill_n(image.data.begin() + 12, 3, 0.01f);  // the centre, far below a·(1 − t)
  const EncodedPlanes planes = tone_pass(image, params, 0.9f);
  EXPECT_EQ(planes.r[4], 0.0f);
  EXPECT_EQ(planes.g[4], 0.0f);
  EXPECT_EQ(planes.b[4], 0.0f);
  EXPECT_GT(planes.g[0], 0.0f);
}

// Rows of every length around the runs' size and the vectors' eight, values below 0 and above white among
// them: each pixel's planes are those of the pixel passed alone (the same pixels as a one-pixel-wide image,
// whose rows' single values take the scalar road), for each look without dehaze (which reads neighbours),
// on one thread and on eight.
TEST(TonePass, EveryPixelOfARowIsThePixelPassedAlone) {
  struct Look {
    const char* name;
    float exposure, contrast, brightness, whites, blacks;
  };
  const Look looks[] = {
      {"exposure and contrast", 0.4f, 0.3f, 0.0f, 0.0f, 0.0f},
      {"flat contrast", -0.2f, -0.6f, 0.0f, 0.0f, 0.0f},
      {"brightness, whites and blacks", 0.0f, 0.0f, 0.3f, 0.4f, -0.3f},
      {"everything", 0.7f, 0.5f, -0.2f, -0.3f, 0.2f},
  };
  for (const uint32_t width : {1u, 7u, 9u, 255u, 256u, 257u, 519u}) {
    const WorkingRgb image{testing::noise_plane(std::size_t{width} * 2 * 3, width, -0.1f, 1.4f), width, 2};
    for (const Look& look : looks) {
      RetouchParams p;
      p.exposure = look.exposure;
      p.contrast = look.contrast;
      p.color_brightness = look.brightness;
      p.whites = look.whites;
      p.blacks = look.blacks;
      const EncodedPlanes alone = tone_pass(WorkingRgb{image.data, 1, width * 2}, p, 1.0f);
      for (const int threads : {1, 8}) {
        tbb::task_arena arena(threads);
        const EncodedPlanes planes = arena.execute([&] { return tone_pass(image, p, 1.0f); });
        EXPECT_TRUE(planes.r == alone.r && planes.g == alone.g && planes.b == alone.b)
            << look.name << ", width " << width << ", " << threads << " threads";
      }
    }
  }
}

// Planes that held other values (NaNs here) end with exactly the planes the tone pass gives, so the tone block
// may hand it unfilled scratch: every value of every row is written, the tail of a run included.
TEST(TonePassInto, WritesEveryValueOfPlanesThatHeldOthers) {
  RetouchParams p;
  p.exposure = 0.3f;
  p.contrast = 0.4f;
  p.whites = 0.2f;
  for (const uint32_t width : {1u, 255u, 257u, 513u}) {
    const uint32_t height = 3;
    const WorkingRgb image{testing::noise_plane(std::size_t{width} * height * 3, width + 5, -0.1f, 1.4f), width, height};
    const EncodedPlanes expected = tone_pass(image, p, 1.0f);
    const std::size_t count = std::size_t{width} * height;
    std::vector<float> r(count, std::nanf("")), g(count, std::nanf("")), b(count, std::nanf(""));
    tone_pass_into(image, p, 1.0f, GradingFormulas::cpu, {r.data(), g.data(), b.data()});
    EXPECT_TRUE(r == expected.r && g == expected.g && b == expected.b) << "width " << width;
  }
}

}  // namespace
}  // namespace engine
