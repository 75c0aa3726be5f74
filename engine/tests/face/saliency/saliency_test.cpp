// The saliency map: working size, letterbox, sampling back, and runs through generated and real models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "face/face_analysis_fixtures.h"
#include "face/saliency/saliency.h"
#include "image/rgb8_image.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

// The number of values in one 320 × 320 map, 102400, which is the least a model's output may hold.
constexpr size_t kPlane = 320 * 320;

struct GeometryCase {
  uint32_t width;
  uint32_t height;
  SaliencySize working;
  // Reads as scaled width, scaled height, left pad, top pad: 1024 × 768 becomes 320 × 240 with
  // (320 − 240) / 2 = 40 rows above it.
  SaliencyLetterbox letterbox;
};

// The longer side shrinks to 1024 and smaller photos keep their size; the letterbox does enlarge
// them. Sizes round to nearest, with a minimum of 1: 4000 × 1024 / 6000 = 682.7 gives 683, and 1 ×
// 320 / 1024 = 0.3 gives 1. Odd padding rounds down, so (320 − 213) / 2 gives 53.
TEST(SaliencyGeometryTest, WorkingSizeAndLetterboxOfPhotoShapes) {
  const GeometryCase cases[] = {
      {4000, 3000, {1024, 768}, {320, 240, 0, 40}},
      {3000, 4000, {768, 1024}, {240, 320, 40, 0}},
      {500, 500, {500, 500}, {320, 320, 0, 0}},
      {1, 2000, {1, 1024}, {1, 320, 159, 0}},
      {2000, 1, {1024, 1}, {320, 1, 0, 159}},
      {1024, 1024, {1024, 1024}, {320, 320, 0, 0}},
      {100, 50, {100, 50}, {320, 160, 0, 80}},
      {1025, 10, {1024, 10}, {320, 3, 0, 158}},
      {6000, 4000, {1024, 683}, {320, 213, 0, 53}},
      {0, 0, {1, 1}, {320, 320, 0, 0}},
  };
  for (const GeometryCase& c : cases) {
    const SaliencySize working = saliency_working_size(c.width, c.height);
    EXPECT_EQ(working, c.working) << c.width << "x" << c.height;
    // Takes the working size, not the photo's, so rounding from the first step carries into the
    // second.
    EXPECT_EQ(saliency_letterbox(working), c.letterbox) << c.width << "x" << c.height;
  }
}

// An output whose value at (row, column) encodes its position, kept inside 0..1.
std::vector<float> position_output() {
  std::vector<float> output(kPlane);
  // The largest value is 102399 / 102400, just under 1, so clamping changes none of them, and each
  // position keeps a distinct float.
  for (size_t i = 0; i < kPlane; ++i) output[i] = static_cast<float>(i) / static_cast<float>(kPlane);
  return output;
}

float position_value(uint32_t row, uint32_t column) {
  // The same division as in position_output, so the test can compare for exact equality.
  return static_cast<float>(row * 320 + column) / static_cast<float>(kPlane);
}

TEST(SaliencySamplingTest, ReadsTheNearestPositionOfTheUnpaddedArea) {
  const std::vector<float> output = position_output();
  // Each expected position is the pixel's centre scaled to the map, rounded down, plus the pad.
  // For (512, 384) of 1024 × 768, row 384.5 × 240 / 768 = 120.2 gives 120 + 40 = 160; for (99, 49)
  // of 100 × 50, column 99.5 × 3.2 = 318.4 gives 318.
  struct Case {
    SaliencySize working;
    uint32_t x, y;
    uint32_t row, column;
  } cases[] = {
      // 1 × 1024: every column reads map column 159, row ⌊(y + 0.5) × 320 / 1024⌋.
      {{1, 1024}, 0, 0, 0, 159},
      {{1, 1024}, 0, 1023, 319, 159},
      {{1, 1024}, 0, 500, 156, 159},
      // 1024 × 768 letterboxed at 320 × 240 below pad 40.
      {{1024, 768}, 0, 0, 40, 0},
      {{1024, 768}, 1023, 767, 279, 319},
      {{1024, 768}, 512, 384, 160, 160},
      // Enlarged 100 × 50: 3.2 map pixels per working pixel.
      {{100, 50}, 0, 0, 81, 1},
      {{100, 50}, 99, 49, 238, 318},
  };
  for (const Case& c : cases) {
    const auto map = sample_saliency_output(output, c.working, saliency_letterbox(c.working));
    ASSERT_TRUE(map) << map.error();
    ASSERT_EQ(map->width, c.working.width);
    ASSERT_EQ(map->height, c.working.height);
    ASSERT_EQ(map->values.size(), size_t{c.working.width} * c.working.height);
    EXPECT_EQ(map->values[size_t{c.y} * c.working.width + c.x], position_value(c.row, c.column))
        << c.working.width << "x" << c.working.height << " at " << c.x << "," << c.y;
  }
}

TEST(SaliencySamplingTest, ClampsValuesToTheUnitRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN needs a case of its own: both comparisons in a plain std::clamp are false for it, so it
  // would come back unchanged.
  const float cases[][2] = {{-3.0f, 0.0f}, {-0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {nan, 0.0f}};
  for (const auto& [value, expected] : cases) {
    const std::vector<float> output(kPlane, value);
    const auto map = sample_saliency_output(output, {4, 3}, saliency_letterbox({4, 3}));
    ASSERT_TRUE(map);
    for (float v : map->values) EXPECT_EQ(v, expected) << value;
  }
}

TEST(SaliencySamplingTest, RefusesAnOutputSmallerThanTheInput) {
  // One value short. The last row sampled for a 10 × 10 map is 9.5 × 32 = 304, so the missing
  // value would not be read; the length alone is the reason to refuse.
  const std::vector<float> output(kPlane - 1, 0.5f);
  const auto map = sample_saliency_output(output, {10, 10}, saliency_letterbox({10, 10}));
  ASSERT_FALSE(map);
  EXPECT_EQ(map.error(), "显著性输出长度异常: 需要至少 102400，实际 102399");
}

class SaliencyRunTest : public ModelRuntimeTest {
 protected:
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    model_ = load_contract_model<ModelKind::saliency>("saliency", "saliency.onnx");
    // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
    // model_ without checking it.
    ASSERT_TRUE(model_);
  }
  std::shared_ptr<SlotModel> model_;
};

// The contract model maps the red byte v of the letterboxed input to 2 v / 255 − 0.5: 255 gives 1.5
// (clamped to 1), 0 gives −0.5 (clamped to 0), the padding's 124 gives 0.4725.
float model_value(float red) { return std::clamp(2.0f * red / 255.0f - 0.5f, 0.0f, 1.0f); }

TEST_F(SaliencyRunTest, MapHasTheWorkingSizeAndNeverReadsThePadding) {
  // The one-pixel-wide and one-pixel-high photos cover a single column or row of the map, so a
  // read one position off lands in the padding.
  const std::pair<uint32_t, uint32_t> sizes[] = {{640, 480}, {2000, 1500}, {1, 2000}, {2000, 1}, {37, 300}};
  for (const auto& [w, h] : sizes) {
    const auto map = run_saliency(*model_, to_decoded_image(uniform_rgb8(w, h, {255, 0, 0})));
    ASSERT_TRUE(map) << map.error().text();
    const SaliencySize working = saliency_working_size(w, h);
    EXPECT_EQ(map->width, working.width);
    EXPECT_EQ(map->height, working.height);
    ASSERT_EQ(map->values.size(), size_t{working.width} * working.height);
    // Any read of the padding would give 0.4725.
    EXPECT_TRUE(std::ranges::all_of(map->values, [](float v) { return v == 1.0f; })) << w << "x" << h;
  }
}

TEST_F(SaliencyRunTest, ValuesFollowTheModelOutputClampedToTheUnitRange) {
  // Only 153 stays inside the range, at 2 × 0.6 − 0.5 = 0.7; 51 gives −0.1 and is clamped to 0.
  // Green and blue differ from red, so swapped channels would change the result.
  for (uint8_t red : {0, 51, 153, 255}) {
    const auto map = run_saliency(*model_, to_decoded_image(uniform_rgb8(300, 200, {red, 90, 200})));
    ASSERT_TRUE(map) << map.error().text();
    for (float v : map->values) ASSERT_NEAR(v, model_value(red), 1e-5f) << int(red);
  }
}

TEST_F(SaliencyRunTest, MapKeepsThePhotosLayout) {
  // Red above, black below: the map is high at the top and low at the bottom, in the photo's orientation.
  const Rgb8Image photo = painted_rgb8(400, 300, [](uint32_t, uint32_t y) -> std::array<uint8_t, 3> {
    return y < 150 ? std::array<uint8_t, 3>{255, 0, 0} : std::array<uint8_t, 3>{0, 0, 0};
  });
  const auto map = run_saliency(*model_, to_decoded_image(Rgb8Image(photo)));
  ASSERT_TRUE(map) << map.error().text();
  for (uint32_t x = 0; x < 400; x += 57) {
    // A 400 × 300 photo keeps its size as the working size, so photo coordinates index the map
    // directly. Rows 10 and 290 lie far from the edge at 150, where resizing may blend the two
    // colours.
    EXPECT_EQ(map->values[10 * 400 + x], 1.0f) << x;
    EXPECT_EQ(map->values[290 * 400 + x], 0.0f) << x;
  }
}

TEST_F(SaliencyRunTest, TakesPhotosOfOtherPixelLayouts) {
  DecodedImage photo{1600, 800, PixelLayout::RGBA16, std::vector<uint16_t>(1600 * 800 * 4)};
  for (size_t p = 0; p < size_t{1600} * 800; ++p) {
    // 65535 / 255 = 257, so this is the 16-bit form of the byte 153 and must give the same map
    // value.
    photo.u16()[p * 4 + 0] = 153 * 257;
    photo.u16()[p * 4 + 3] = 65535;
  }
  const auto map = run_saliency(*model_, photo);
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_EQ(map->width, 1024u);
  EXPECT_EQ(map->height, 512u);
  for (float v : map->values) ASSERT_NEAR(v, model_value(153), 1e-5f);
}

TEST_F(SaliencyRunTest, EmptyPhotoIsRefused) {
  // saliency_working_size turns 0 × 0 into 1 × 1, so the refusal has to come from the run and not
  // from the geometry.
  const auto map = run_saliency(*model_, DecodedImage{0, 5, PixelLayout::RGB8, std::vector<uint8_t>{}});
  ASSERT_FALSE(map);
  EXPECT_EQ(map.error().text(), "图片尺寸非法: 0x5");
}

TEST_F(SaliencyRunTest, ModelWithASmallerOutputIsRefused) {
  // SetUp has already loaded a model under this name, so it is removed before another takes its
  // place. model_ still shares ownership of the first one.
  remove_loaded_model("saliency");
  const auto small = load_contract_model<ModelKind::saliency>("saliency", "saliency_small.onnx");
  ASSERT_TRUE(small);
  const auto map = run_saliency(*small, to_decoded_image(uniform_rgb8(50, 50, {255, 0, 0})));
  ASSERT_FALSE(map);
  EXPECT_EQ(map.error().text(), "显著性输出长度异常: 需要至少 102400，实际 25600");
}

// The real U²-Netp model that set-up fetches, run through the wrapper.
TEST(SaliencySmokeTest, RealModelFindsABrightDiscOnADarkGround) {
  // This test has no fixture, so it resets the shared runtime itself, here and again after the
  // run.
  reset_model_runtime();
  const auto path = std::filesystem::path(vexilo::test_path("VEXILO_SOURCE_DIR")) / ".deps/models/u2net/u2net_human_seg_fp16.onnx";
  if (!std::filesystem::exists(path)) {
    GTEST_SKIP() << "the saliency model is not at " << path << "; scripts/setup.sh fetches it";
  }
  ASSERT_TRUE(load_model_api("saliency", path.string(), "u2net/u2net_human_seg_fp16.onnx"));
  const auto model = get_loaded_model_as<ModelKind::saliency>("saliency");
  ASSERT_TRUE(model);
  const Rgb8Image photo = painted_rgb8(1500, 1000, [](uint32_t x, uint32_t y) -> std::array<uint8_t, 3> {
    // The casts to int come before the subtraction, since unsigned coordinates left of or above
    // the centre would wrap.
    const int dx = static_cast<int>(x) - 750;
    const int dy = static_cast<int>(y) - 500;
    return dx * dx + dy * dy < 300 * 300 ? std::array<uint8_t, 3>{240, 230, 220} : std::array<uint8_t, 3>{15, 15, 20};
  });
  const auto map = run_saliency(*model, to_decoded_image(Rgb8Image(photo)));
  // Comes before the assertions, because a failed ASSERT returns at once and would leave the model
  // loaded for later tests.
  reset_model_runtime();
  ASSERT_TRUE(map) << map.error().text();
  EXPECT_EQ(map->width, 1024u);
  EXPECT_EQ(map->height, 683u);
  EXPECT_TRUE(std::ranges::all_of(map->values, [](float v) { return v >= 0.0f && v <= 1.0f; }));
  // The photo's centre (750, 500) scales by 1024 / 1500 to about (512, 341), and the disc's radius
  // to about 205, so the corner sample is well outside it.
  const float centre = map->values[341 * 1024 + 512];
  const float corner = map->values[5 * 1024 + 5];
  // Asks for a clear gap, not exact values, as those depend on the real model.
  EXPECT_GT(centre, corner + 0.2f);
}

}  // namespace
}  // namespace engine::testing
