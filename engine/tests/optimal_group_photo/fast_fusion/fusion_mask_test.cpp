// The whole-face blend mask and the shaping of an external (eyes-only) mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "optimal_group_photo/fast_fusion/face_landmark_fixture.h"
#include "optimal_group_photo/fast_fusion/fusion_mask_512.h"

namespace engine::testing {
namespace {

// Checks how a 512 by 512 blend mask and its three-channel grey copy are built, either from 106
// landmarks or from an external mask that takes their place. Expected values come from hand-worked
// cases for the external path and from probe pixels for the landmark path. The last test runs the
// in-place builder repeatedly on one result and compares it with a fresh build each time. Probes
// index the mask row by row, y times the side plus x.
size_t face_index(int x, int y) { return size_t(y) * kFaceSpaceSide + size_t(x); }

TEST(FusionMask512, ShapesAnExternalMaskByClampAndSmoothstep) {
  struct Case {
    float in, mask;
    uint8_t grey;
  };
  // Clamping comes first, then 3t² − 2t³: 0.25 gives 0.1875 − 0.03125 = 0.15625, and 255 times
  // that is 39.84, stored as 40. NaN needs its own case because std::clamp would pass it through.
  const std::vector<Case> cases{
      {0.5f, 0.5f, 128},  // 127.5 rounds half away from zero
      {0.25f, 0.15625f, 40},
      {-3.0f, 0.0f, 0},
      {7.0f, 1.0f, 255},
      {std::nanf(""), 0.0f, 0},
  };
  // Coinciding landmarks alone give an all-zero mask, so the non-zero results here can only come
  // from the external values.
  const std::vector<FacePoint> unused(106, FacePoint{256, 256});
  for (const Case& c : cases) {
    // Longer than the grid: only the first 262,144 values count.
    std::vector<float> external(kFaceSpacePixels + 5, 0.9f);
    std::fill_n(external.begin(), kFaceSpacePixels, c.in);
    const FusionMask512 out = build_fusion_mask_512(unused, std::span<const float>(external));
    ASSERT_EQ(out.mask.size(), kFaceSpacePixels);
    ASSERT_EQ(out.mask_rgb.width, 512u);
    ASSERT_EQ(out.mask_rgb.pixels.size(), kFaceSpacePixels * 3);
    // The last pixel borders the surplus 0.9 values, so an offset or overlong read would show
    // here.
    EXPECT_FLOAT_EQ(out.mask.back(), c.mask) << c.in;
    EXPECT_EQ(out.mask_rgb.pixels[0], c.grey) << c.in;
    EXPECT_EQ(out.mask_rgb.pixels.back(), c.grey) << c.in;
  }
}

TEST(FusionMask512, CollapsedLandmarksGiveAnEmptyMask) {
  const std::vector<FacePoint> collapsed(106, FacePoint{256, 300});
  const FusionMask512 out = build_fusion_mask_512(collapsed, std::nullopt);
  EXPECT_TRUE(std::all_of(out.mask.begin(), out.mask.end(), [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(std::all_of(out.mask_rgb.pixels.begin(), out.mask_rgb.pixels.end(), [](uint8_t v) { return v == 0; }));
}

TEST(FusionMask512, CoversTheFaceSoftlyAndNothingOutsideIt) {
  const auto face = synthetic_face_landmarks(256, 270, 300);
  const FusionMask512 out = build_fusion_mask_512(face, std::nullopt);
  EXPECT_FLOAT_EQ(out.mask[face_index(256, 300)], 1.0f);
  EXPECT_EQ(out.mask[face_index(5, 5)], 0.0f);
  EXPECT_EQ(out.mask[face_index(256, 505)], 0.0f);
  // The edge is feathered: some values strictly between 0 and 1, and the grey copy follows the float mask.
  const size_t soft = std::count_if(out.mask.begin(), out.mask.end(), [](float v) { return v > 0.05f && v < 0.95f; });
  EXPECT_GT(soft, 1000u);
  // The step of 997 is odd, so the samples drift across the columns instead of staying in a few.
  for (size_t i = 0; i < kFaceSpacePixels; i += 997) {
    ASSERT_EQ(out.mask_rgb.pixels[i * 3], uint8_t(std::round(255.0f * out.mask[i]))) << i;
    ASSERT_EQ(out.mask_rgb.pixels[i * 3 + 2], out.mask_rgb.pixels[i * 3]);
  }
}

TEST(FusionMask512, WritingIntoAUsedResultGivesTheSameMask) {
  const auto face = synthetic_face_landmarks(256, 270, 300);
  const std::vector<FacePoint> collapsed(106, FacePoint{256, 300});
  const std::vector<float> external(kFaceSpacePixels + 5, 0.25f);
  // Wrong sizes and non-zero contents at the start would expose a builder that keeps old storage.
  FusionMask512 reused{MaskPlane512(10, 0.7f), Rgb8Image{3, 1, std::vector<uint8_t>(9, 200)}};
  // The collapsed set follows a real face, so its zeros must overwrite that face's mask.
  for (const std::vector<FacePoint>* landmarks : {&face, &collapsed, &face}) {
    build_fusion_mask_512_into(reused, *landmarks, std::nullopt);
    const FusionMask512 fresh = build_fusion_mask_512(*landmarks, std::nullopt);
    EXPECT_EQ(reused.mask, fresh.mask);
    EXPECT_EQ(reused.mask_rgb.width, 512u);
    EXPECT_EQ(reused.mask_rgb.height, 512u);
    EXPECT_EQ(reused.mask_rgb.pixels, fresh.mask_rgb.pixels);
  }
  build_fusion_mask_512_into(reused, face, external);
  EXPECT_EQ(reused.mask, build_fusion_mask_512(face, external).mask);
  EXPECT_EQ(reused.mask.size(), kFaceSpacePixels);
}

}  // namespace
}  // namespace engine::testing
