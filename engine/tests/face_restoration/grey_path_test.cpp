// The grey path: a black-and-white photo's faces come back grey with the aligned input's statistics.
#include <gtest/gtest.h>

#include <cmath>

#include "face_restoration/codeformer_run.h"
#include "face_restoration/face_restoration_fixture.h"
#include "face_restoration/grey_transfer.h"
#include "face_restoration/restore_one_face.h"

namespace engine::testing {
namespace {

// A sepia-toned photo: a warm tint over a smooth, mid-grey picture whose values stay clear of 0 and 255, so
// the transfer needs no clamping.
Rgb8Image sepia_photo() {
  Rgb8Image photo{800, 600, {}};
  for (uint32_t y = 0; y < photo.height; ++y) {
    for (uint32_t x = 0; x < photo.width; ++x) {
      const double grey = 110 + 40 * std::sin(x / 9.0) * std::cos(y / 7.0);
      for (double v : {grey + 20, grey, grey - 25}) photo.pixels.push_back(static_cast<uint8_t>(std::lround(v)));
    }
  }
  return photo;
}

TEST(RgbChannelStats, GivesMeansAndDeviationsNeverZero) {
  const Rgb8Image image{2, 1, {10, 50, 7, 30, 50, 7}};
  const ChannelStats stats = rgb_channel_stats(image);
  EXPECT_FLOAT_EQ(stats.mean[0], 20.0f);
  EXPECT_FLOAT_EQ(stats.deviation[0], std::sqrt(100.0f + 1e-5f));
  EXPECT_FLOAT_EQ(stats.deviation[1], std::sqrt(1e-5f));
  EXPECT_FLOAT_EQ(rgb_channel_stats(Rgb8Image{}).mean[2], 0.0f);
}

class GreyPathTest : public FaceRestorationModelsTest {};

TEST_F(GreyPathTest, TheGreyFaceTakesTheAlignedInputsStatistics) {
  const auto model = load_restoration();
  ASSERT_TRUE(model);
  const Rgb8Image photo = sepia_photo();
  const DetectedFace face = face_with_points(400, 300, 30);
  // Weight 1 gives the negative, so without the transfer the statistics would differ a lot.
  const auto restored = restore_one_face(*model, 512, photo, 0, face, 1.0f, true);
  ASSERT_TRUE(restored && *restored);
  const auto aligned = align_for_restoration(photo, face, 512);
  ASSERT_TRUE(aligned);
  const ChannelStats want = rgb_channel_stats(aligned->face);
  const ChannelStats got = rgb_channel_stats((*restored)->face);
  for (size_t c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    EXPECT_NEAR(got.mean[c], want.mean[c], 1.0);
    EXPECT_NEAR(got.deviation[c], want.deviation[c], 1.0);
  }
  EXPECT_GT(got.mean[0], got.mean[2] + 30);  // the tint came back
}

TEST_F(GreyPathTest, AColourPhotoKeepsTheModelsOutput) {
  const auto model = load_restoration();
  ASSERT_TRUE(model);
  const Rgb8Image photo = red_face_photo(800, 600, {{400, 300, 40}});
  const DetectedFace face = face_with_points(400, 300, 30);
  const auto restored = restore_one_face(*model, 512, photo, 0, face, 0.75f, false);
  ASSERT_TRUE(restored && *restored);
  const auto aligned = align_for_restoration(photo, face, 512);
  const auto direct = run_codeformer(*model->slot, codeformer_input_tensor(aligned->face), 512, 0.75);
  ASSERT_TRUE(direct);
  EXPECT_EQ((*restored)->face.pixels, direct->image.pixels);
  EXPECT_EQ((*restored)->matrix, aligned->matrix);
}

}  // namespace
}  // namespace engine::testing
