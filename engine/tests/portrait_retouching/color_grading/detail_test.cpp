// Noise reduction, colour noise reduction and sharpening: radii, passes, the 0..255 scale of eps and the
// threshold brought to 0..1 samples, and the mixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "portrait_retouching/color_grading/detail.h"
#include "portrait_retouching/color_grading/detail_filters.h"
#include "portrait_retouching/color_grading/grading_math.h"
#include "portrait_retouching/color_grading/grading_test_images.h"

namespace engine {
namespace {

struct DetailRadiusCase {
  float value;
  uint32_t noise_radius;
  uint32_t colour_radius;
  uint32_t passes;  // from the same value as cnrSmoothness
  uint32_t sharpen_radius;  // from the value as sharpenRadius, when in 0.5..3
};

TEST(DetailSettings, RadiiAndPassesRoundHalvesAwayFromZero) {
  const std::vector<DetailRadiusCase> cases = {
      {0.0f, 2, 2, 1, 1},  {0.25f, 4, 5, 2, 1}, {0.5f, 5, 7, 2, 1},
      {1.0f, 8, 12, 3, 2}, {1.25f, 10, 15, 4, 3}, {3.0f, 20, 32, 7, 6},
  };
  for (const DetailRadiusCase& c : cases) {
    RetouchParams p;
    p.noise_reduction = c.value;
    p.color_noise_reduction = c.value;
    p.cnr_smoothness = c.value;
    p.sharpen_radius = c.value;
    EXPECT_EQ(noise_reduction_settings(p).radius, c.noise_radius) << c.value;
    EXPECT_EQ(colour_noise_settings(p).radius, c.colour_radius) << c.value;
    EXPECT_EQ(colour_noise_settings(p).passes, c.passes) << c.value;
    EXPECT_EQ(sharpen_settings(p).radius, c.sharpen_radius) << c.value;
  }
}

TEST(DetailSettings, EpsAndThresholdAreOnTheByteScaleBroughtToUnitSamples) {
  RetouchParams p;
  p.nr_detail = 1.0f;
  EXPECT_FLOAT_EQ(noise_reduction_settings(p).eps, 200.0f / 65025.0f);
  p.nr_detail = 0.0f;
  EXPECT_FLOAT_EQ(noise_reduction_settings(p).eps, 2000.0f / 65025.0f);
  p.sharpen_detail = 0.0f;
  EXPECT_FLOAT_EQ(sharpen_settings(p).threshold, 16.0f / 255.0f);
  p.sharpen_detail = 0.97f;  // 0.48 on the byte scale: at or below the floor the gate is off
  EXPECT_EQ(sharpen_settings(p).threshold, 0.0f);
  p.sharpen_amount = 0.6f;
  EXPECT_FLOAT_EQ(sharpen_settings(p).strength, 0.9f);
}

// Mid grey with ±amplitude texture: a fine detail that the sliders' detail settings decide about.
WorkingRgb textured(float amplitude) {
  WorkingRgb image = testing::noise_image(48, 32, 11, 2.0f * amplitude);
  for (float& v : image.data) v += 0.5f - amplitude;
  return image;
}

// A vertical step of 0.4 between columns 9 and 10, on 20 × 6 pixels.
WorkingRgb step_image() {
  WorkingRgb image = testing::flat_image(20, 6, {0.2f, 0.25f, 0.3f});
  for (std::size_t i = 0; i < 20 * 6; ++i) {
    if (i % 20 >= 10) {
      for (std::size_t c = 0; c < 3; ++c) image.data[3 * i + c] += 0.4f;
    }
  }
  return image;
}

float distance(const WorkingRgb& a, const WorkingRgb& b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < a.data.size(); ++i) sum += std::fabs(a.data[i] - b.data[i]);
  return static_cast<float>(sum / static_cast<double>(a.data.size()));
}

TEST(NoiseReduction, NrDetailActsAndNrContrastMixesBack) {
  // On the byte scale eps 200..2000 against an edge of 0.4 (variance 0.04 on unit samples): detail 1
  // keeps the edge, detail 0 softens it, and neither is a plain double box blur.
  const WorkingRgb image = step_image();
  const std::size_t edge = 3 * (3 * 20 + 10);
  RetouchParams p;
  p.noise_reduction = 1.0f;
  p.nr_detail = 0.0f;
  const WorkingRgb smooth = reduce_noise(image, noise_reduction_settings(p));
  p.nr_detail = 1.0f;
  const WorkingRgb detailed = reduce_noise(image, noise_reduction_settings(p));
  const float kept = image.data[edge] - detailed.data[edge];
  const float softened = image.data[edge] - smooth.data[edge];
  EXPECT_GT(softened, 2.0f * kept);
  EXPECT_GT(kept, 0.0f);
  std::vector<float> red(20 * 6);
  for (std::size_t i = 0; i < red.size(); ++i) red[i] = image.data[3 * i];
  const float blurred = box_mean_repeated(red, red.size(), 20, 6, 8, 2)[3 * 20 + 10];
  EXPECT_LT(softened, 0.75f * (image.data[edge] - blurred));
  // Per channel, the guided filter with the luminance as guide.
  std::vector<float> luminance(20 * 6);
  std::vector<float> green(20 * 6);
  for (std::size_t i = 0; i < green.size(); ++i) {
    luminance[i] = grading_luminance(image.data[3 * i], image.data[3 * i + 1], image.data[3 * i + 2]);
    green[i] = image.data[3 * i + 1];
  }
  const std::vector<float> filtered = guided_filter(luminance, green, 20, 6, 200.0f / 65025.0f, 8);
  for (std::size_t i = 0; i < green.size(); ++i) EXPECT_NEAR(detailed.data[3 * i + 1], std::max(filtered[i], 0.0f), 1e-6f);
  p.nr_contrast = 1.0f;  // m = 1: undone
  EXPECT_EQ(reduce_noise(image, noise_reduction_settings(p)).data, image.data);
  p.nr_contrast = -1.0f;  // m = 0: nothing mixed back
  EXPECT_EQ(reduce_noise(image, noise_reduction_settings(p)).data, detailed.data);
}

TEST(ColourNoiseReduction, DetailOneKeepsTheColourDifferencesAndZeroSmoothsThem) {
  const WorkingRgb image = textured(0.05f);
  ColourNoiseSettings settings{3, 2, 1.0f};
  const WorkingRgb kept = reduce_colour_noise(image, settings);
  for (std::size_t i = 0; i < image.data.size(); ++i) EXPECT_NEAR(kept.data[i], image.data[i], 2e-6f) << i;
  settings.detail = 0.0f;
  const WorkingRgb smoothed = reduce_colour_noise(image, settings);
  // The luminance stays; the red difference is the twice-blurred one.
  std::vector<float> cr(48 * 32);
  for (std::size_t i = 0; i < cr.size(); ++i) {
    const float y = grading_luminance(image.data[3 * i], image.data[3 * i + 1], image.data[3 * i + 2]);
    cr[i] = (image.data[3 * i] - y) * 0.70228678f;
  }
  const std::vector<float> cr_blur = box_mean_repeated(cr, cr.size(), 48, 32, 3, 2);
  for (std::size_t i = 0; i < cr.size(); ++i) {
    const float y = grading_luminance(image.data[3 * i], image.data[3 * i + 1], image.data[3 * i + 2]);
    EXPECT_NEAR(smoothed.data[3 * i], y + cr_blur[i] / 0.70228678f, 2e-6f) << i;
    EXPECT_NEAR(grading_luminance(smoothed.data[3 * i], smoothed.data[3 * i + 1], smoothed.data[3 * i + 2]), y,
                2e-6f);
  }
}

TEST(Sharpening, AddsOneDeltaToAllChannelsAndSharpenDetailActs) {
  // The delta is the same for all three channels.
  const WorkingRgb image = step_image();
  RetouchParams p;
  p.sharpen_amount = 1.0f;
  p.sharpen_detail = 0.25f;
  const WorkingRgb out = sharpen(image, sharpen_settings(p));
  const std::size_t edge = 3 * 20 + 10;
  const float delta = out.data[3 * edge] - image.data[3 * edge];
  EXPECT_GT(delta, 0.05f) << "a step of 0.4 passes the gate of 12/255";
  EXPECT_NEAR(out.data[3 * edge + 1] - image.data[3 * edge + 1], delta, 1e-6f);
  EXPECT_NEAR(out.data[3 * edge + 2] - image.data[3 * edge + 2], delta, 1e-6f);
  // Fine texture: gated at detail 0, passed at detail 1.
  const WorkingRgb texture = textured(0.01f);
  p.sharpen_detail = 0.0f;
  const float gated = distance(texture, sharpen(texture, sharpen_settings(p)));
  p.sharpen_detail = 1.0f;
  const float open = distance(texture, sharpen(texture, sharpen_settings(p)));
  EXPECT_GT(open, gated * 2.0f);
  EXPECT_GT(gated, 0.0f);
}

TEST(Detail, EachStepRunsUnderItsOwnPositiveTest) {
  const WorkingRgb image = textured(0.05f);
  RetouchParams p;
  EXPECT_EQ(apply_detail(image, p).data, image.data);
  p.sharpen_amount = 0.5f;
  EXPECT_EQ(apply_detail(image, p).data, sharpen(image, sharpen_settings(p)).data);
  p.noise_reduction = 0.5f;
  EXPECT_EQ(apply_detail(image, p).data,
            sharpen(reduce_noise(image, noise_reduction_settings(p)), sharpen_settings(p)).data);
}

}  // namespace
}  // namespace engine
