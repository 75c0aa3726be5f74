// The pure steps of face re-animation: head pose, rotation, posed keypoints, landmark mapping, opening
// ratios, keypoint deltas, stitching, the face image; the content hash and the LRU map of the caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string_view>

#include "live_portrait/lp_keypoints.h"
#include "live_portrait/lp_lru_cache.h"
#include "live_portrait/siphash13.h"
#include "live_portrait/lp_feature_caches.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

// Builds a motion whose three angles are zero although their bins differ in value: only equality
// within a list matters. The keypoints count up from 0 and the expression offsets from 100, so a
// swapped index shows in the result.
LpMotion lp_zero_angle_motion() {
  LpMotion motion{std::vector<float>(66, 0.5f), std::vector<float>(66, -2.0f), std::vector<float>(66, 7.0f),
                  {0.25f, -0.5f, 9.0f}, std::vector<float>(63), {2.0f}, std::vector<float>(63)};
  std::iota(motion.kp.begin(), motion.kp.end(), 0.0f);
  std::iota(motion.exp.begin(), motion.exp.end(), 100.0f);
  return motion;
}

TEST(LpHeadPose, EqualBinsGiveZeroOneValueIsTheAngleNoneFails) {
  // Equal bins weigh every index alike, so the mean index of 66 bins is 32.5 and the angle is 3 *
  // 32.5 - 97.5 = 0.
  EXPECT_NEAR(*lp_headpose_degrees(std::vector<float>(66, 3.0f)), 0.0f, 1e-4f);
  // A single value is taken as degrees already; treated as bins it would give index 0 and -97.5.
  EXPECT_EQ(*lp_headpose_degrees(std::vector<float>{12.5f}), 12.5f);
  std::vector<float> peaked(66, -100.0f);
  // Bin 40 leads the others by 100, which leaves them a negligible softmax weight, so the angle is
  // 3 * 40 - 97.5 = 22.5.
  peaked[40] = 0.0f;
  EXPECT_NEAR(*lp_headpose_degrees(peaked), 3.0f * 40 - 97.5f, 1e-3f);
  EXPECT_FALSE(lp_headpose_degrees(std::vector<float>{}));
}

TEST(LpRotation, ZeroAnglesGiveTheIdentityAndYawTurnsAboutY) {
  const auto identity = lp_rotation_matrix(0, 0, 0);
  EXPECT_EQ(identity, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  const auto yaw = lp_rotation_matrix(0, 90, 0);
  // Transposed Ry: row 0 is (cos, 0, -sin).
  EXPECT_NEAR(yaw[0], 0.0f, 1e-6f);
  // The signs at positions 2 and 6 tell the transposed matrix from the plain one, where they would
  // be swapped.
  EXPECT_NEAR(yaw[2], -1.0f, 1e-6f);
  EXPECT_NEAR(yaw[6], 1.0f, 1e-6f);
}

TEST(LpTransform, ZeroAnglesGiveKpPlusExpTimesScalePlusT) {
  const auto out = lp_transform_keypoints(lp_zero_angle_motion());
  ASSERT_TRUE(out);
  EXPECT_EQ(out->shape, (std::vector<int64_t>{1, 21, 3}));
  for (size_t i = 0; i < 63; ++i) {
    const float shift = i % 3 == 0 ? 0.25f : i % 3 == 1 ? -0.5f : 0.0f;  // t's third value unused
    // For i = 4 this is (4 + 104) * 2 - 0.5 = 215.5. The shift is added after scaling, so it is
    // not doubled.
    EXPECT_NEAR(out->values[i], (static_cast<float>(i) + 100.0f + static_cast<float>(i)) * 2.0f + shift, 1e-3f) << i;
  }
  LpMotion empty_roll = lp_zero_angle_motion();
  // One angle without bins has no value, and the whole transform fails instead of assuming zero.
  empty_roll.roll.clear();
  EXPECT_FALSE(lp_transform_keypoints(empty_roll));
}

TEST(LpCropLandmarks, PerspectiveDivisionOnlyWhenWIsNotZero) {
  // Point (3, 5) maps to (16, 30) with w = 2. Dividing by w gives (8, 15), and the final halving
  // gives (4, 7.5).
  const Matrix3 scaled{2, 0, 10, 0, 2, 20, 0, 0, 2};
  // Here w is 0 for every point, so the division is skipped and (7, 11) is only halved.
  const Matrix3 flat{1, 0, 4, 0, 1, 6, 0, 0, 0};
  const std::vector<FacePoint> points{{3, 5}};
  EXPECT_EQ(lp_crop_landmarks_256(scaled, points)[0], (FacePoint{(16.0f / 2) / 2, (30.0f / 2) / 2}));
  EXPECT_EQ(lp_crop_landmarks_256(flat, points)[0], (FacePoint{7.0f / 2, 11.0f / 2}));
}

TEST(LpRatios, EyeAndLipOpeningsOnThe203PointLayout) {
  // Each ratio is the distance between the lids or lips divided by the distance between the
  // corners. The first two eye values come from s and the third from d's left eye; the lip values
  // come from s, then d.
  std::vector<FacePoint> s(203), d(203);
  s[0] = {0, 0}, s[12] = {10, 0}, s[6] = {5, -1}, s[18] = {5, 1};    // left eye: 2 / 10
  s[24] = {20, 0}, s[36] = {24, 0}, s[30] = {22, 0}, s[42] = {22, 3};  // right eye: 3 / 4
  s[48] = {0, 10}, s[66] = {8, 10}, s[90] = {4, 9}, s[102] = {4, 11};  // lips: 2 / 8
  d[6] = {0, 0}, d[18] = {0, 5};  // coincident corners 0 and 12
  d[90] = {0, 0}, d[102] = {0, 1}, d[48] = {0, 0}, d[66] = {2, 0};
  const auto eye = lp_eye_retarget_input(s, d);
  EXPECT_NEAR(eye[0], 0.2f, 1e-5f);
  EXPECT_NEAR(eye[1], 0.75f, 1e-5f);
  // The corner distance is 0, so only the small constant in the divisor keeps the ratio finite: 5
  // / 0.000001 is 5000000. The wide tolerance allows for float spacing at that size.
  EXPECT_NEAR(eye[2], 5.0f / 0.000001f, 1.0f);
  const auto lip = lp_lip_retarget_input(s, d);
  EXPECT_NEAR(lip[0], 0.25f, 1e-5f);
  EXPECT_NEAR(lip[1], 0.5f, 1e-5f);
}

TEST(LpKeypointDelta, WeightsBelowOrAtZeroOrNotFiniteChangeNothingAndAboveOneCountAsOne) {
  struct Case {
    float weight;
    float expected;
  };
  // Each result is 1 + 2 * weight, with the weight capped at one: 0.25 gives 1.5 and 2.0 gives 3.
  // Infinity is not capped but ignored, like NaN, so no non-finite value can reach the keypoints.
  const LpArray delta{{1, 21, 3}, std::vector<float>(63, 2.0f)};
  for (const Case c : {Case{0.0f, 1.0f}, Case{-1.0f, 1.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 1.0f},
                       Case{std::numeric_limits<float>::infinity(), 1.0f}, Case{0.25f, 1.5f}, Case{2.0f, 3.0f}}) {
    // Rebuilt for each case because the delta is added in place.
    LpArray driving{{1, 21, 3}, std::vector<float>(63, 1.0f)};
    lp_add_keypoint_delta(driving, delta, c.weight);
    EXPECT_EQ(driving.values, std::vector<float>(63, c.expected)) << c.weight;
  }
}

TEST(LpStitchingDelta, SixtyFiveValuesMoveEveryKeypointOtherCountsWarnAndKeep) {
  const LpArray driving{{1, 21, 3}, std::vector<float>(63, 1.0f)};
  // The first 63 values are offsets for the single coordinates; value 63 is added to every x and
  // value 64 to every y. So x becomes 1 + 0.5 + 10 = 11.5, y becomes 21.5, and z gets its own
  // offset only.
  LpArray stitching{{1, 65}, std::vector<float>(65, 0.5f)};
  stitching.values[63] = 10.0f;
  stitching.values[64] = 20.0f;
  const LpArray moved = lp_apply_stitching_delta(driving, stitching);
  EXPECT_EQ(moved.values[0], 11.5f);
  EXPECT_EQ(moved.values[1], 21.5f);
  EXPECT_EQ(moved.values[2], 1.5f);
  EXPECT_EQ(moved.values[62], 1.5f);

  LogCapture log;
  const LpArray kept = lp_apply_stitching_delta(driving, LpArray{{1, 64}, std::vector<float>(64, 0.5f)});
  EXPECT_EQ(kept.values, driving.values);
  EXPECT_EQ(log.lines_containing("live_portrait stitching 输出维 64 与期望 65 不符，跳过").size(), 1u);
}

TEST(LpOutputImage, PlanesBecomeInterleavedBytesClampedAndRounded) {
  // Stored plane by plane: red {-0.5, 0.5}, green {1.5, 0.2}, blue {NaN, 1}. The first pixel
  // clamps to 0 and 255 with NaN written as 0; in the second, 0.5 * 255 = 127.5 rounds up to 128.
  LpArray face{{1, 3, 1, 2}, {-0.5f, 0.5f, 1.5f, 0.2f, std::numeric_limits<float>::quiet_NaN(), 1.0f}};
  const Rgb8Image image = lp_output_to_rgb(face);
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 1u);
  EXPECT_EQ(image.pixels, (std::vector<uint8_t>{0, 255, 0, 128, 51, 255}));
}

TEST(LpNetInput, PlanesOfTheResizedCropOnTheUnitScale) {
  Rgb8Image crop{512, 512, std::vector<uint8_t>(512 * 512 * 3)};
  // Red is 255, green 51 and blue stays 0, so planes in the wrong order would show at once.
  for (size_t i = 0; i < crop.pixels.size(); i += 3) crop.pixels[i] = 255, crop.pixels[i + 1] = 51;
  const LpArray input = lp_net_input(crop);
  EXPECT_EQ(input.shape, (std::vector<int64_t>{1, 3, 256, 256}));
  ASSERT_EQ(input.values.size(), 3u * 256 * 256);
  EXPECT_EQ(input.values[0], 1.0f);
  EXPECT_NEAR(input.values[256 * 256 + 300], 0.2f, 1e-6f);
  EXPECT_EQ(input.values[2 * 256 * 256 + 7], 0.0f);
}

// A flat crop resamples to itself, so each plane holds exactly its byte divided by 255, as a division gives it.
TEST(LpNetInput, AFlatCropGivesEachByteOver255Exactly) {
  for (const auto& rgb : {std::array<uint8_t, 3>{255, 51, 0}, std::array<uint8_t, 3>{1, 127, 128},
                          std::array<uint8_t, 3>{254, 200, 3}}) {
    Rgb8Image crop{512, 512, std::vector<uint8_t>(512 * 512 * 3)};
    for (size_t i = 0; i < crop.pixels.size(); ++i) crop.pixels[i] = rgb[i % 3];
    const LpArray input = lp_net_input(crop);
    ASSERT_EQ(input.values.size(), 3u * 256 * 256);
    for (size_t c = 0; c < 3; ++c) {
      // Compared for exact equality over the whole plane: multiplying by a rounded 1/255 can
      // differ from the division in the last bit.
      const float expected = static_cast<float>(rgb[c]) / 255.0f;
      const auto plane = input.values.begin() + static_cast<ptrdiff_t>(c * 256 * 256);
      EXPECT_EQ(std::count(plane, plane + 256 * 256, expected), 256 * 256) << int(rgb[c]);
    }
  }
}

TEST(LpSipHash, MatchesPythonsStringHashWithSeedZero) {
  auto bytes = [](std::string_view text) {
    return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  // PYTHONHASHSEED=0 python3 -c 'print(hash(b"...") & (2**64-1))'
  EXPECT_EQ(siphash13(bytes("a")), 4644417185603328019ULL);
  EXPECT_EQ(siphash13(bytes("x")), 15078539357604418979ULL);
  // Eight bytes fill one hash word and the next text, at 16 bytes, fills two, so both end on a
  // word boundary with no bytes left over.
  EXPECT_EQ(siphash13(bytes("abcdefgh")), 4574395652268504554ULL);
  EXPECT_EQ(siphash13(bytes("hello world, sip")), 9205561944928621252ULL);
  std::vector<uint8_t> long_input;
  for (int i = 0; i < 3; ++i)
    for (int b = 0; b < 256; ++b) long_input.push_back(static_cast<uint8_t>(b));
  for (char c : std::string_view("tail")) long_input.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(siphash13(long_input), 906276451006728980ULL);
  // Fed in odd pieces, the same hash.
  SipHash13 pieces;
  // The first piece ends inside an 8-byte word and the second completes it and ends at byte 16, so
  // bytes held between updates must be joined correctly.
  pieces.update(std::span(long_input).first(5));
  pieces.update(std::span(long_input).subspan(5, 11));
  pieces.update(std::span(long_input).subspan(16));
  EXPECT_EQ(pieces.finish(), 906276451006728980ULL);
}

TEST(LpSipHash, ImageKeyHashesSizeByteCountAndPixels) {
  // struct.pack('<IIQ', 2, 1, 6) + bytes([1, 2, 3, 4, 5, 6])
  EXPECT_EQ(lp_image_cache_key(Rgb8Image{2, 1, {1, 2, 3, 4, 5, 6}}), 3126976347813209706ULL);
  // The same bytes with width and height swapped need another key, or two differently shaped
  // images would share a cache entry.
  EXPECT_NE(lp_image_cache_key(Rgb8Image{1, 2, {1, 2, 3, 4, 5, 6}}), 3126976347813209706ULL);
}

TEST(LpLruMap, HitsRefreshAndTheLeastRecentlyUsedGoesWhenFull) {
  LpLruMap<int, int> map(3);
  map.put(1, 10);
  map.put(2, 20);
  map.put(3, 30);
  EXPECT_EQ(map.get(1), 10);  // 1 is now the most recent; 2 the least
  map.put(4, 40);
  EXPECT_FALSE(map.contains(2));
  EXPECT_TRUE(map.contains(1));
  map.put(3, 31);  // replaced, refreshed
  // The contains(1) above does not count as a use: the order is now 3, 4, 1, so 1 is evicted. Had
  // it refreshed the entry, 4 would have gone instead.
  map.put(5, 50);
  EXPECT_FALSE(map.contains(1));
  EXPECT_EQ(map.get(3), 31);
  EXPECT_EQ(map.size(), 3u);
  map.clear();
  EXPECT_EQ(map.size(), 0u);
}

}  // namespace
}  // namespace engine::testing
