// Flaw removal on scripted model runs: detection view, strength cut-offs, tiling and the tiles left out,
// the level loss of the round trip, the refill blend with its texture return, and failures that leave no
// image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "portrait_retouching/retouch_test_images.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_maps.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/remove_face_flaws.h"

namespace engine {
namespace {

constexpr std::size_t kDetectionValues = 768 * 768;
constexpr std::size_t kTileValues = 3 * 576 * 576;

// Scripted models: the detection answers `probabilities` (768 × 768, row-major), the inpainting answers
// `prediction` everywhere and records each call.
struct ScriptedFlawModels {
  std::vector<float> probabilities = std::vector<float>(kDetectionValues, 0.0f);
  float prediction = 0.0f;
  std::size_t inpaint_calls = 0;
  std::size_t fail_on_call = 0;  // 1-based; 0: never
  std::size_t inpaint_length = kTileValues;
  std::vector<float> last_mask;

  FlawModels models() {
    FlawModels m;
    m.detect = [this](std::span<const float> input) -> std::expected<std::vector<float>, EngineError> {
      EXPECT_EQ(input.size(), 3 * kDetectionValues);
      return probabilities;
    };
    m.inpaint = [this](std::span<const float> image,
                       std::span<const float> mask) -> std::expected<std::vector<float>, EngineError> {
      EXPECT_EQ(image.size(), kTileValues);
      ++inpaint_calls;
      last_mask.assign(mask.begin(), mask.end());
      if (inpaint_calls == fail_on_call) return std::unexpected(EngineError{"inpainting failed", {}});
      return std::vector<float>(inpaint_length, prediction);
    };
    return m;
  }
};

TEST(FlawStrength, CutOffs) {
  const std::vector<std::pair<float, float>> cases = {
      {0.3499f, 0.0f}, {0.35f, 0.35f}, {0.42f, 0.42f}, {0.4999f, 0.4999f}, {0.5f, 1.0f}, {0.9f, 1.0f}, {0.0f, 0.0f}};
  for (const auto& [probability, strength] : cases) EXPECT_EQ(flaw_strength(probability), strength) << probability;
}

TEST(FlawSigmoid, Limits) {
  EXPECT_EQ(flaw_sigmoid(600.0f), 1.0f);
  EXPECT_EQ(flaw_sigmoid(-600.0f), 0.0f);
  EXPECT_EQ(flaw_sigmoid(-500.0f), 0.0f);
  EXPECT_EQ(flaw_sigmoid(0.0f), 0.5f);
  EXPECT_NEAR(flaw_sigmoid(2.0f), 1.0f / (1.0f + std::exp(-2.0f)), 1e-7f);
}

TEST(FlawDetectionView, UnclampedFractionsAtTheLeadingEdge) {
  // Two columns, 100 and 200: the first view column weighs them 1.4987 and −0.4987; the last takes 200.
  Rgb8Image image{2, 1, {100, 0, 255, 200, 255, 0}};
  const Rgb8Image view = flaw_detection_view(image);
  ASSERT_EQ(view.width, 768u);
  ASSERT_EQ(view.height, 768u);
  EXPECT_EQ(view.pixels[0], 50);   // 149.87 − 99.74, truncated
  EXPECT_EQ(view.pixels[1], 0);    // −127, clamped
  EXPECT_EQ(view.pixels[2], 255);  // 382, clamped
  const std::size_t last = 767 * 3;
  EXPECT_EQ(view.pixels[last], 200);
  EXPECT_EQ(view.pixels[(767 * 768) * 3 + last], 200);
}

TEST(FlawProbabilityMap, TakesTheNearestDetectionValue) {
  std::vector<float> detection(kDetectionValues, 0.0f);
  detection[0] = 0.1f;
  detection[384 * 768 + 767] = 0.7f;
  const std::vector<float> map = flaw_probability_map(detection, 2, 2);
  EXPECT_EQ(map, (std::vector<float>{0.1f, 0.0f, 0.0f, 0.0f}));
  detection[384 * 768 + 384] = 0.9f;
  EXPECT_EQ(flaw_probability_map(detection, 2, 2)[3], 0.9f);
}

TEST(BoxMean3x3, NeighbourhoodsShrinkAtEdgesAndCorners) {
  // Only the centre is 90: corners see it among 4 pixels, edges among 6, the centre among 9.
  Rgb8Image image = testing::flat_rgb8(3, 3, 0);
  image.pixels[4 * 3] = 90;
  const Rgb8Image mean = box_mean_3x3_rgb8(image);
  const std::vector<uint8_t> expected = {22, 15, 22, 15, 10, 15, 22, 15, 22};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(mean.pixels[i * 3], expected[i]) << i;
  // Sums are truncated, not rounded: 1 + 1 + 1 + 0 over 4 gives 0.
  Rgb8Image ones = testing::flat_rgb8(2, 2, 0);
  for (std::size_t i = 0; i < 3; ++i) ones.pixels[i * 3] = 1;
  EXPECT_EQ(box_mean_3x3_rgb8(ones).pixels[0], 0);
}

TEST(RemoveFaceFlaws, NoFlawGivesAnExactCopyWithoutInpainting) {
  ScriptedFlawModels scripted;
  std::fill(scripted.probabilities.begin(), scripted.probabilities.end(), 0.3499f);
  Rgb8Image image = testing::flat_rgb8(5, 4, 77);
  image.pixels[7] = 3;
  const auto result = remove_face_flaws(image, scripted.models());
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(result->pixels, image.pixels);
  EXPECT_EQ(scripted.inpaint_calls, 0u);
}

TEST(RemoveFaceFlaws, RunsOneInpaintingPerTile) {
  struct Case {
    uint32_t width, height;
    std::size_t tiles;
  };
  // Beyond 1536 a side the tiles cover a copy reduced by a whole factor: 3072 × 1024 as 1536 × 512.
  for (const Case& c : std::vector<Case>{{512, 512, 1}, {513, 512, 2}, {1, 1, 1}, {512, 1025, 3}, {1536, 10, 3},
                                         {1537, 10, 2}, {3072, 1024, 3}}) {
    ScriptedFlawModels scripted;
    std::fill(scripted.probabilities.begin(), scripted.probabilities.end(), 0.6f);
    const auto result = remove_face_flaws(testing::flat_rgb8(c.width, c.height, 128), scripted.models());
    ASSERT_TRUE(result) << result.error().text();
    EXPECT_EQ(scripted.inpaint_calls, c.tiles) << c.width << "x" << c.height;
    EXPECT_EQ(result->width, c.width);
    EXPECT_EQ(result->height, c.height);
  }
  EXPECT_EQ(flaw_tile_count(512), 1u);
  EXPECT_EQ(flaw_tile_count(513), 2u);
}

TEST(RemoveFaceFlaws, InpaintsOnlyTheTilesWhoseRefillIsReadAndKeepsEveryPixelOfTheWholeRefill) {
  struct Case {
    const char* what;
    uint32_t width, height;
    uint32_t first_u, end_u, first_v, end_v;  // the detection cells marked as a full flaw
    std::size_t tiles;
  };
  // 1100 × 600 has 3 × 2 tiles at full size; 3072 × 1024 is refilled as 1536 × 512 in 3 × 1 tiles, and a
  // reduced cell's bilinear sample reaches one cell into its neighbour.
  const std::vector<Case> cases = {
      {"one full-size tile", 1100, 600, 650, 700, 90, 110, 1},
      {"a reduced tile's inside", 3072, 1024, 300, 310, 300, 310, 1},
      {"a reduced tile's first column, sampled from the tile before", 3072, 1024, 256, 260, 300, 310, 2},
  };
  for (const Case& c : cases) {
    ScriptedFlawModels scripted;
    for (uint32_t v = c.first_v; v < c.end_v; ++v)
      std::fill_n(scripted.probabilities.begin() + v * 768 + c.first_u, c.end_u - c.first_u, 0.9f);
    scripted.prediction = 0.2f;  // refill byte trunc(((0.2 + 1) × 0.5) × 255) = 153
    const auto result = remove_face_flaws(testing::flat_rgb8(c.width, c.height, 200), scripted.models());
    ASSERT_TRUE(result) << c.what << ": " << result.error().text();
    EXPECT_EQ(scripted.inpaint_calls, c.tiles) << c.what;
    // A flat image has no detail to return: a flaw pixel is the refill wherever it samples, the rest is kept.
    const std::vector<float> map = flaw_probability_map(scripted.probabilities, c.width, c.height);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < map.size(); ++i) {
      const uint8_t expected = map[i] >= 0.5f ? 153 : 200;
      for (std::size_t k = 0; k < 3; ++k) wrong += result->pixels[i * 3 + k] != expected;
    }
    EXPECT_EQ(wrong, 0u) << c.what;
  }
}

TEST(RemoveFaceFlaws, KeptPixelsLoseOneLevelFromOneToSixtyThree) {
  // Row 0 holds every level; one flaw pixel in row 1 makes the call inpaint.
  Rgb8Image image = testing::flat_rgb8(256, 2, 200);
  for (uint32_t x = 0; x < 256; ++x) {
    for (int c = 0; c < 3; ++c) image.pixels[x * 3 + c] = static_cast<uint8_t>(x);
  }
  ScriptedFlawModels scripted;
  scripted.probabilities[384 * 768 + 0] = 0.9f;  // pixel (0, 1)
  scripted.prediction = 0.25f;
  const auto result = remove_face_flaws(image, scripted.models());
  ASSERT_TRUE(result) << result.error().text();
  for (uint32_t level = 0; level < 256; ++level) {
    const int expected = (level >= 1 && level <= 63) ? static_cast<int>(level) - 1 : static_cast<int>(level);
    EXPECT_EQ(result->pixels[level * 3], expected) << level;
  }
  // The tile's keep plane marks the flaw 0 and the frame beyond the image 0.
  EXPECT_EQ(scripted.last_mask[33 * 576 + 32], 0.0f);
  EXPECT_EQ(scripted.last_mask[32 * 576 + 32], 1.0f);
  EXPECT_EQ(scripted.last_mask[0], 0.0f);
}

TEST(RemoveFaceFlaws, AFullFlawTakesTheRefillPlusThirtyPercentOfTheDetail) {
  // A 3 × 3 image whose corner pixel (0, 0) is a full flaw; its 3 × 3 mean spans 4 pixels.
  Rgb8Image image = testing::flat_rgb8(3, 3, 100);
  image.pixels[0] = 180;  // red of the flaw pixel
  ScriptedFlawModels scripted;
  scripted.probabilities[0] = 0.5f;
  scripted.prediction = 0.2f;  // refill byte trunc(((0.2 + 1) × 0.5) × 255) = 153
  const auto result = remove_face_flaws(image, scripted.models());
  ASSERT_TRUE(result) << result.error().text();
  // B = (180 + 100 × 3) / 4 = 120; red: 153 + 0.3 × (180 − 120) = 171; green: 153 + 0.3 × 0 = 153.
  EXPECT_EQ(result->pixels[0], 171);
  EXPECT_EQ(result->pixels[1], 153);
  // A neighbour without a flaw only loses nothing (level 100 is kept).
  EXPECT_EQ(result->pixels[3], 100);
}

TEST(RemoveFaceFlaws, APartialFlawKeepsMostOfTheInput) {
  Rgb8Image image = testing::flat_rgb8(2, 2, 100);
  ScriptedFlawModels scripted;
  scripted.probabilities[0] = 0.4f;
  scripted.prediction = 1.0f;
  const auto result = remove_face_flaws(image, scripted.models());
  ASSERT_TRUE(result) << result.error().text();
  // Keep 0.6: refill trunc(((0.6 × −0.2157 + 0.4 × 1) + 1) × 0.5 × 255) = 162; a = 0.4^1.5 = 0.25298;
  // (1 − a) × 100 + a × 162 = 115.7 → 115; a flat input has no detail to return.
  EXPECT_EQ(result->pixels[0], 115);
}

TEST(RemoveFaceFlaws, FailuresLeaveNoImage) {
  {
    ScriptedFlawModels scripted;
    std::fill(scripted.probabilities.begin(), scripted.probabilities.end(), 0.9f);
    scripted.fail_on_call = 2;  // the last of two tiles
    const auto result = remove_face_flaws(testing::flat_rgb8(513, 512, 90), scripted.models());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "inpainting failed");
  }
  {
    ScriptedFlawModels scripted;
    scripted.probabilities.resize(kDetectionValues - 1);
    const auto result = remove_face_flaws(testing::flat_rgb8(4, 4, 90), scripted.models());
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().text().find("model=flaw_detection"), std::string::npos) << result.error().text();
  }
  {
    ScriptedFlawModels scripted;
    scripted.probabilities.assign(kDetectionValues, 0.9f);
    scripted.inpaint_length = kTileValues - 1;
    const auto result = remove_face_flaws(testing::flat_rgb8(4, 4, 90), scripted.models());
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().text().find("model=flaw_inpainting"), std::string::npos) << result.error().text();
  }
  ScriptedFlawModels scripted;
  EXPECT_FALSE(remove_face_flaws(testing::flat_rgb8(0, 3, 0), scripted.models()));
}

}  // namespace
}  // namespace engine
