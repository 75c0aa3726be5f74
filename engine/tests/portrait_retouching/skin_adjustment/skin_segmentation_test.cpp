// The skin segmentation step: the 800-pixel input, the divide-by-maximum rule, the contract model run.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "models/load_model.h"
#include "portrait_retouching/retouch_test_images.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/skin_adjustment/skin_segmentation.h"

namespace engine::testing {
namespace {

TEST(SkinSegmentationInput, BringsTheLongSideTo800EvenWhenSmaller) {
  // The arguments are width then height, the shape is rows, columns, channels. A factor of 2
  // brings 400 × 300 to 800 × 600, and the values stay on the 0 to 255 scale.
  const FloatNdArray up = skin_segmentation_input(flat_rgb8(400, 300, 51));
  EXPECT_EQ(up.shape, (std::vector<int64_t>{600, 800, 3}));
  EXPECT_EQ(up.values.size(), 600u * 800u * 3u);
  EXPECT_EQ(up.values[12345], 51.0f);
  // The short side is 1000 · 800 / 3000 = 266.67 and is cut to 266, not rounded.
  EXPECT_EQ(skin_segmentation_input(flat_rgb8(1000, 3000, 0)).shape, (std::vector<int64_t>{800, 266, 3}));
}

TEST(SkinProbabilityNormalization, DividesOnlyAMaximumAboveOne) {
  struct Case {
    std::vector<float> given, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The second case divides by 1.5, so 0.3 becomes 0.2. The all-zero and the empty list have no
  // maximum above 1 and must pass through without a division.
  for (const Case& c : std::vector<Case>{{{0.2f, 1.0f, 0.5f}, {0.2f, 1.0f, 0.5f}},
                                         {{0.3f, 1.5f, 0.75f}, {0.2f, 1.0f, 0.5f}},
                                         {{0.0f, 0.0f}, {0.0f, 0.0f}},
                                         {{255.0f, 51.0f}, {1.0f, 0.2f}},
                                         {{}, {}}}) {
    std::vector<float> values = c.given;
    normalize_skin_probability(values);
    EXPECT_EQ(values, c.expected);
  }
  // NaN stands first because a maximum search that starts from it would never move on, as
  // comparisons with NaN are false. The 3 must still be found, so 1.5 becomes 0.5.
  std::vector<float> with_nan = {nan, 3.0f, 1.5f};
  normalize_skin_probability(with_nan);
  EXPECT_TRUE(std::isnan(with_nan[0]));
  EXPECT_EQ(with_nan[2], 0.5f);
}

class SkinSegmentationModelTest : public ModelRuntimeTest {};

TEST_F(SkinSegmentationModelTest, RunsTheModelAtEightHundredAndKeepsItsDimensions) {
  ASSERT_TRUE(load_model_by_id("skin_seg", test_model("apbn/skin_segmentation.onnx"), ""));
  const SessionSlot slot = get_loaded_model_as<ModelKind::generic>("skin_seg");
  const auto map = segment_skin(flat_rgb8(400, 300, 102), slot.get());
  ASSERT_TRUE(map) << map.error();
  EXPECT_EQ(map->shape, (std::vector<int64_t>{600, 800}));
  // A flat grey of 102 comes back from the test model as 102 / 255 = 0.4, already within 0 to 1,
  // so no further division applies.
  EXPECT_FLOAT_EQ(map->values[777], 102.0f / 255.0f);
  // A null session must be reported as an error value before any model run.
  EXPECT_EQ(segment_skin(flat_rgb8(4, 4, 0), nullptr).error(), "皮肤分割模型未加载");
}

}  // namespace
}  // namespace engine::testing
