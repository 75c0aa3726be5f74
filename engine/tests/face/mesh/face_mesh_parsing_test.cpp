// The face mesh and face parsing runs on their contract models, and the label arg-max.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "models/registry/loaded_models.h"

#include "eye_detection/eye_test_support.h"
#include "face/eyes/eye_segmentation.h"
#include "face/parsing/face_parsing_helper.h"

namespace engine::testing {
namespace {

class FaceMeshRun : public EyeModelTest {};

// The image is 255 wide and 256 high, so one side alone is off by one pixel. The regular model is
// loaded, which leaves the size as the only reason to fail, and the message gives width before
// height.
TEST_F(FaceMeshRun, RejectsACropOfAnotherSize) {
  load_eye_model("face_mesh", "face_mesh.onnx");
  const auto points = eye_segmentation_for_face(*model("face_mesh").slot, patched_photo(255, 256, kRed, {}));
  ASSERT_FALSE(points);
  EXPECT_EQ(points.error().text(), "输入图像必须是256x256，当前: 255x256");
}

TEST_F(FaceMeshRun, GroupsTheOutputIntoPointsOfTheCrop) {
  load_eye_model("face_mesh", "face_mesh.onnx");
  // The model spreads the eyes by the crop's red share r: first eye corner 362 at (170 − 20r, 110).
  for (const auto& [red, share] : {std::pair<uint8_t, float>{255, 1.0f}, {51, 0.2f}, {0, 0.0f}}) {
    // Red 51 is 51 / 255 = 0.2 of full red, so corner 362 lands at x = 170 - 4 = 166 and lid 374
    // at y = 110 - 1.2 = 108.8. Green and blue stay at 9: a share taken from either would be about
    // 0.035 and move the corners by 0.7 pixels, far beyond the tolerance.
    const auto points = eye_segmentation_for_face(*model("face_mesh").slot, patched_photo(256, 256, {red, 9, 9}, {}));
    ASSERT_TRUE(points) << points.error().text();
    ASSERT_EQ(points->size(), kFaceMeshPointCount);
    EXPECT_NEAR((*points)[362].x, 170 - 20 * share, 1e-3);
    EXPECT_NEAR((*points)[362].y, 110, 1e-3);
    EXPECT_NEAR((*points)[263].x, 170 + 20 * share, 1e-3);
    EXPECT_NEAR((*points)[33].x, 86 - 20 * share, 1e-3);
    EXPECT_NEAR((*points)[374].y, 110 - 6 * share, 1e-3);
    // Points off the eyes don't move with the red share, so they are compared exactly. Index 477
    // is the last point, and its z is the last value of the output, at 477 * 3 + 2 = 1433.
    EXPECT_EQ((*points)[0].x, 128);
    EXPECT_EQ((*points)[477].y, 128);
    EXPECT_EQ((*points)[477].z, 0);
  }
}

// 478 points of x, y and z make 1434 values. With one value fewer the last point would have no z,
// and the run has to return an error instead of a shorter list.
TEST_F(FaceMeshRun, RefusesAnOutputOfAnotherLength) {
  load_eye_model("face_mesh", "face_mesh_1433.onnx");
  const auto points = eye_segmentation_for_face(*model("face_mesh").slot, patched_photo(256, 256, kRed, {}));
  ASSERT_FALSE(points);
  EXPECT_EQ(points.error().text(), "输出长度错误: 1433 != 1434");
}

TEST(FaceLabels, TakeTheFirstChannelWithTheHighestScore) {
  // Three channels over a 1 × 4 map, channel-planar.
  const std::vector<float> scores{1, 0, -1, 5,   // channel 0
                                  1, 2, -1, 6,   // channel 1
                                  0, 2, -1, 7};  // channel 2
  // The score of channel c at column x sits at c * 4 + x. Column 0 ties channels 0 and 1, column 1
  // ties 1 and 2, and column 2 ties all three at -1; the lowest tied channel wins each time.
  // Column 3 rises 5, 6, 7 and gives 2.
  const FaceLabelMap map = face_labels_from_scores(scores, 3, 1, 4);
  EXPECT_EQ(map.width, 4u);
  EXPECT_EQ(map.height, 1u);
  EXPECT_EQ(map.labels, (std::vector<uint8_t>{0, 1, 0, 2}));
  EXPECT_EQ(face_labels_from_scores(std::vector<float>{3, -2}, 1, 1, 2).labels, (std::vector<uint8_t>{0, 0}));
}

// Labels are stored row by row. The index is widened to size_t before the multiplication, and the
// returned reference is valid only while the label vector is not reallocated.
uint8_t& label_at(FaceLabelMap& map, uint32_t x, uint32_t y) { return map.labels[size_t{y} * map.width + x]; }

class FaceParsingRun : public EyeModelTest {
 protected:
  // Throws because gtest's ASSERT macros need a function returning void, while this one returns a
  // reference. The shared pointer is kept in the fixture so that the reference outlives the local
  // registry entry.
  SessionSlotCell& slot() {
    const auto entry = get_loaded_model("face_parsing");
    if (!entry || !entry->as<ModelKind::generic>()) throw std::runtime_error("face_parsing not loaded");
    slot_ = entry->as<ModelKind::generic>();
    return *slot_;
  }
  std::shared_ptr<SessionSlotCell> slot_;
};

TEST_F(FaceParsingRun, LabelsEveryPixelOfTheCrop) {
  load_eye_model("face_parsing", "face_parsing.onnx");
  // Scores (−R, R, G): black is class 0, red class 1, green class 2.
  const Rgb8Image crop = patched_photo(512, 512, kBlack, {{100, 0, 50, 50, kRed}, {0, 300, 10, 10, {0, 255, 0}}});
  // Black scores (0, 0, 0), a tie that falls to class 0. Full red scores (-1, 1, 0) and full green
  // (0, 0, 1).
  auto map = parse_face_regions(slot(), crop);
  ASSERT_TRUE(map) << map.error().text();
  ASSERT_EQ(map->labels.size(), 512u * 512u);
  EXPECT_EQ(label_at(*map, 0, 0), 0);
  EXPECT_EQ(label_at(*map, 120, 20), 1);
  EXPECT_EQ(label_at(*map, 5, 305), 2);
  EXPECT_EQ(label_at(*map, 511, 511), 0);
  // The exact count shows that class 1 covers the red patch and nothing else, which the single
  // probes above can't show.
  EXPECT_EQ(std::count(map->labels.begin(), map->labels.end(), 1), 50 * 50);
}

TEST_F(FaceParsingRun, RejectsWrongCropAndOutputSizes) {
  // One model serves both halves: the 511-pixel crop has to fail with the input message although
  // the output size is wrong too, and only the full-size crop gets as far as the output check.
  load_eye_model("face_parsing", "face_parsing_256.onnx");
  const auto wrong_crop = parse_face_regions(slot(), patched_photo(511, 512, kRed, {}));
  ASSERT_FALSE(wrong_crop);
  EXPECT_EQ(wrong_crop.error().text(), "face parsing 需要 512x512，实际 511x512");
  const auto wrong_output = parse_face_regions(slot(), patched_photo(512, 512, kRed, {}));
  ASSERT_FALSE(wrong_output);
  EXPECT_EQ(wrong_output.error().text(), "face parsing 输出尺寸 256x256，期望 512x512");
}

}  // namespace
}  // namespace engine::testing
