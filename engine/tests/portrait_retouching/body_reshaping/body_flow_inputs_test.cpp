// Body-flow inputs: keypoint and crop cut-offs, the drawing scale, limbs at the score limit, the padded
// crop geometry, and the run on the contract model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

#include "models/load_model.h"
#include "models/model_runtime_fixture.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/body_reshaping/body_flow_inputs.h"
#include "portrait_retouching/retouch_test_images.h"

namespace engine::testing {
namespace {

// Number of values in one 256 × 256 plane. The prepared tensors are planar: channel c starts at c
// * kMapPlane, and pixel (u, v) lies v * 256 + u further on.
constexpr std::size_t kMapPlane = 256 * 256;

// Keypoints spread over the box (left, top)–(right, bottom), all scoring 0.9.
BodyPose spread_pose(float left, float top, float right, float bottom) {
  BodyPose pose;
  for (std::size_t k = 0; k < kBodyKeypointCount; ++k) {
    const float t = static_cast<float>(k) / 16.0f;
    // x climbs evenly with k while y jumps about. 7 and 17 share no factor, so (k * 7) % 17 takes
    // each value from 0 to 16 once; keypoint 1, for instance, sits at 1/16 of the width and 7/16
    // of the height.
    pose.keypoints[k] = {left + (right - left) * t, top + (bottom - top) * ((k * 7) % 17) / 16.0f};
    pose.scores[k] = 0.9f;
  }
  // Keypoints 0 and 16 alone span the whole box, so a test can drop others without moving the
  // crop. Without the pin, keypoint 16 would sit at 10/16 of the height (112 % 17 = 10).
  pose.keypoints[0] = {left, top};
  pose.keypoints[16] = {right, bottom};
  return pose;
}

// Works on the prepared map, where a drawn pixel is 1 and background is -1, so one value above
// zero in the channel's plane proves a limb.
bool channel_has_limb(const BodyFlowInputs& inputs, std::size_t channel) {
  const auto begin = inputs.skeleton_map.begin() + static_cast<std::ptrdiff_t>(channel * kMapPlane);
  return std::any_of(begin, begin + static_cast<std::ptrdiff_t>(kMapPlane), [](float v) { return v > 0.0f; });
}

TEST(BodyFlowInputs, NeedEightConfidentKeypoints) {
  BodyPose pose = spread_pose(50, 50, 250, 350);
  for (std::size_t k = 8; k < kBodyKeypointCount; ++k) pose.scores[k] = 0.3f;  // exactly 0.3 is absent
  // Keypoints 8 to 16 no longer count, so keypoint 7 takes over the lower right corner. The eight
  // left still span 200 × 300 pixels, which leaves the count as the only thing that changes below.
  pose.keypoints[7] = {250, 350};
  pose.keypoints[0] = {50, 50};
  const Rgb8Image image = flat_rgb8(400, 400, 90);
  EXPECT_TRUE(prepare_fbbr_inputs(image, pose));
  pose.scores[7] = 0.3f;
  EXPECT_FALSE(prepare_fbbr_inputs(image, pose));
}

TEST(BodyFlowInputs, NeedACropOfFiftyPixelsEachWay) {
  // Keypoints spanning x 0..40 grow to 0..50, cut at the photo's right edge.
  const BodyPose wide = spread_pose(0, 100, 40, 300);
  // The box grows by a quarter of its size on each side: 0..40 becomes -10..50, and the left end
  // is clamped to 0. A photo 50 wide leaves exactly the accepted minimum; at 49 the crop is one
  // pixel short.
  const auto accepted = prepare_fbbr_inputs(flat_rgb8(50, 400, 90), wide);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->geometry.roi_width, 50u);
  EXPECT_FALSE(prepare_fbbr_inputs(flat_rgb8(49, 400, 90), wide));
  // The same along y.
  const BodyPose tall = spread_pose(100, 0, 300, 40);
  EXPECT_TRUE(prepare_fbbr_inputs(flat_rgb8(400, 50, 90), tall));
  EXPECT_FALSE(prepare_fbbr_inputs(flat_rgb8(400, 49, 90), tall));
}

TEST(SkeletonDrawing, ThicknessAndScale) {
  struct Case {
    uint32_t width, height, thickness;
    float scale;
    uint32_t drawn_width, drawn_height;
  };
  // The drawing is at most 150 wide in these rows: 180 gives 150 / 180 = 5/6, while 89 is not
  // enlarged. The thickness agrees with the drawn width divided by 30 and rounded down: 89 gives
  // 2, 120 gives 4, 150 gives 5.
  for (const Case& c : std::vector<Case>{{300, 600, 5, 0.5f, 150, 300},
                                         {89, 200, 2, 1.0f, 89, 200},
                                         {120, 120, 4, 1.0f, 120, 120},
                                         {150, 400, 5, 1.0f, 150, 400},
                                         {180, 180, 5, 5.0f / 6.0f, 150, 150}}) {
    const SkeletonDrawing drawing = skeleton_drawing(c.width, c.height);
    EXPECT_EQ(drawing.thickness, c.thickness) << c.width;
    EXPECT_FLOAT_EQ(drawing.scale, c.scale) << c.width;
    EXPECT_EQ(drawing.width, c.drawn_width) << c.width;
    EXPECT_EQ(drawing.height, c.drawn_height) << c.width;
  }
}

TEST(BodyFlowInputs, ThreeHundredBySixHundredGeometry) {
  // Box (100, 100)–(300, 500) grows to x 50..350 and y 0..600 in a 400 × 700 photo.
  const auto inputs = prepare_fbbr_inputs(flat_rgb8(400, 700, 90), spread_pose(100, 100, 300, 500));
  ASSERT_TRUE(inputs);
  const FbbrPrecompute& g = inputs->geometry;
  EXPECT_EQ(g.roi_left, 50u);
  EXPECT_EQ(g.roi_top, 0u);
  EXPECT_EQ(g.roi_width, 300u);
  EXPECT_EQ(g.roi_height, 600u);
  // The padding is a twentieth of the crop on each side, 300 / 20 = 15 and 600 / 20 = 30, so the
  // padded crop is 300 + 2 × 15 = 330 by 600 + 2 × 30 = 660.
  EXPECT_EQ(g.roi_width_pad, 15u);
  EXPECT_EQ(g.roi_height_pad, 30u);
  EXPECT_EQ(g.paded_roi_w, 330u);
  EXPECT_EQ(g.paded_roi_h, 660u);
  EXPECT_EQ(g.img_w, 400u);
  EXPECT_EQ(g.img_h, 700u);
  EXPECT_EQ(inputs->image.size(), 3 * kMapPlane);
  EXPECT_EQ(inputs->skeleton_map.size(), 13 * kMapPlane);
  // Binarised, and the padding is background.
  EXPECT_TRUE(std::all_of(inputs->skeleton_map.begin(), inputs->skeleton_map.end(),
                          [](float v) { return v == 1.0f || v == -1.0f; }));
  EXPECT_EQ(inputs->skeleton_map[12 * kMapPlane], -1.0f);
}

TEST(BodyFlowInputs, ALimbAtExactlyTheScoreLimitIsNotDrawn) {
  BodyPose pose = spread_pose(100, 100, 300, 500);
  const Rgb8Image image = flat_rgb8(400, 700, 90);
  // Shows that the shoulders are drawn while both scores are high; otherwise the empty channel
  // below would prove nothing.
  ASSERT_TRUE(channel_has_limb(*prepare_fbbr_inputs(image, pose), 0));  // 6 – 5, the shoulders
  // Three limbs end at keypoint 5, so channels 0, 1 and 4 go empty together. Sixteen keypoints
  // still count and the two corner ones are untouched, so the preparation succeeds with the same
  // crop.
  pose.scores[5] = 0.3f;
  const auto inputs = prepare_fbbr_inputs(image, pose);
  ASSERT_TRUE(inputs);
  EXPECT_FALSE(channel_has_limb(*inputs, 0));
  EXPECT_FALSE(channel_has_limb(*inputs, 1));  // 5 – 11
  EXPECT_FALSE(channel_has_limb(*inputs, 4));  // 5 – 7
  EXPECT_TRUE(channel_has_limb(*inputs, 2));   // 6 – 12
  EXPECT_TRUE(channel_has_limb(*inputs, 12));
}

TEST(DrawSkeletonLimb, SquareBrushAlongTheSegmentClippedToTheMap) {
  // Unlike the prepared tensors, the map drawn into is interleaved: 13 channel values per pixel,
  // hence the index (y * 10 + x) * 13 + channel.
  std::vector<float> map(10 * 6 * 13, 0.0f);
  // Channel 3, from (-2, 2) to (4, 2). The brush reaches one pixel past the segment, x -3..5 and y
  // 1..3, and clipping leaves x 0..5.
  draw_skeleton_limb(map, 3, -2, 2, 4, 2, 10, 6, 3);  // brush 3 × 3, partly outside on the left
  const auto at = [&](int x, int y) { return map[static_cast<std::size_t>((y * 10 + x) * 13 + 3)]; };
  for (int x = 0; x <= 5; ++x) {
    for (int y = 1; y <= 3; ++y) EXPECT_EQ(at(x, y), 2.0f) << x << "," << y;
  }
  EXPECT_EQ(at(6, 2), 0.0f);
  EXPECT_EQ(at(2, 0), 0.0f);
  // 6 columns × 3 rows = 18. Counting over the whole map also catches writes to another channel,
  // or negative x values wrapping into the row before.
  EXPECT_EQ(std::count(map.begin(), map.end(), 2.0f), 18);
  // A single point still draws.
  std::vector<float> dot(5 * 5 * 13, 0.0f);
  // Both ends are the same, so the segment has zero length. The 5 × 5 brush around (2, 2) covers
  // the whole map, 25 values.
  draw_skeleton_limb(dot, 12, 2, 2, 2, 2, 5, 5, 5);
  EXPECT_EQ(std::count(dot.begin(), dot.end(), 2.0f), 25);
}

TEST(BodyFlowInputs, TheImagePlanesAreBlueGreenRedWithRepeatedEdges) {
  Rgb8Image image = flat_rgb8(400, 700, 0);
  for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
    image.pixels[i] = 255;  // red
    image.pixels[i + 2] = 51;  // blue
  }
  const auto inputs = prepare_fbbr_inputs(image, spread_pose(100, 100, 300, 500));
  ASSERT_TRUE(inputs);
  // Levels are mapped from 0..255 to -1..1, so blue 51 becomes -0.6. Finding the photo's own blue
  // at index 0 shows that the padding repeats the edge and is not a fixed colour.
  EXPECT_FLOAT_EQ(inputs->image[0], (51.0f / 255.0f - 0.5f) * 2.0f);     // blue, in the padding
  EXPECT_FLOAT_EQ(inputs->image[kMapPlane], -1.0f);                      // green
  EXPECT_FLOAT_EQ(inputs->image[2 * kMapPlane + 1000], 1.0f);            // red
}

class BodyFlowModelTest : public ModelRuntimeTest {};

TEST_F(BodyFlowModelTest, RunsTheContractModelAndReadsItsOutputInterleaved) {
  ASSERT_TRUE(load_model_by_id("fbbr", test_model("fbbr/fbbr_flow_generator_gpu_fp16.onnx"), ""));
  const SessionSlot slot = get_loaded_model_as<ModelKind::generic>("fbbr");
  const auto inputs = prepare_fbbr_inputs(flat_rgb8(400, 700, 90), spread_pose(100, 100, 300, 500));
  ASSERT_TRUE(inputs);
  const auto flow = run_fbbr(*slot, *inputs);
  ASSERT_TRUE(flow) << flow.error().text();
  ASSERT_EQ(flow->size(), 2 * kMapPlane);
  // Pixel (u, v), channel c: image plane c plus the skeleton's channel mean there.
  const std::size_t u = 128, v = 77, at = v * 256 + u;
  // The model's answer can be computed from its inputs, so this repeats it for one pixel. The
  // inputs are planar but the returned flow holds two values per pixel, hence at * 2 and at * 2 +
  // 1.
  float mean = 0.0f;
  for (std::size_t c = 0; c < 13; ++c) mean += inputs->skeleton_map[c * kMapPlane + at];
  mean /= 13.0f;
  EXPECT_NEAR((*flow)[at * 2], inputs->image[at] + mean, 1e-5f);
  EXPECT_NEAR((*flow)[at * 2 + 1], inputs->image[kMapPlane + at] + mean, 1e-5f);
}

TEST_F(BodyFlowModelTest, AFailedRunIsTheModelsInferenceError) {
  // Under the body-flow id the inpainting stand-in refuses the two inputs: the run's error, coded for fbbr.
  ASSERT_TRUE(load_model_by_id("fbbr", test_model("apbn/inpainting_net.onnx"), ""));
  const SessionSlot slot = get_loaded_model_as<ModelKind::generic>("fbbr");
  const auto inputs = prepare_fbbr_inputs(flat_rgb8(400, 700, 90), spread_pose(100, 100, 300, 500));
  ASSERT_TRUE(inputs);
  const auto flow = run_fbbr(*slot, *inputs);
  ASSERT_FALSE(flow);
  EXPECT_NE(flow.error().message.find("model=fbbr"), std::string::npos) << flow.error().message;
}

}  // namespace
}  // namespace engine::testing
