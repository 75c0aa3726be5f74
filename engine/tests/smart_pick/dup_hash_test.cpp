// The duplicate hash: the 32-point DCT, flat photos, agreement with a direct two-dimensional transform in
// double precision, and stability under a brightness shift.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "image/resample.h"
#include "smart_pick/dup_hash.h"
#include "smart_pick/smart_pick_images.h"

namespace engine {
namespace {

// Checks the duplicate hash from the inside out. dct_ii_32 is first fed inputs whose transform is
// known in closed form, then smart_pick_dup_hash is compared with reference_hash, which rebuilds
// the 64 bits with plain double-precision sums. That comparison is exact, so a change to the
// thumbnail size, luma weights, bit order or median rule has to be made in both places. Similarity
// between photos is judged by the count of differing bits, XOR followed by popcount.
TEST(DctII32, OrthonormalBasis) {
  std::array<float, 32> ones{};
  ones.fill(1.0f);
  const auto dc = dct_ii_32(ones);
  EXPECT_NEAR(dc[0], std::sqrt(32.0f), 1e-5f);
  for (size_t k = 1; k < 32; ++k) EXPECT_NEAR(dc[k], 0.0f, 1e-5f) << k;

  // The basis vector of frequency 5 comes back as 1 at k = 5 (orthonormal).
  std::array<float, 32> basis{};
  for (size_t j = 0; j < 32; ++j) basis[j] = 0.25f * std::cos(std::numbers::pi_v<float> * (2 * j + 1) * 5 / 64.0f);
  const auto out = dct_ii_32(basis);
  for (size_t k = 0; k < 32; ++k) EXPECT_NEAR(out[k], k == 5 ? 1.0f : 0.0f, 1e-5f) << k;
}

TEST(SmartPickDupHash, FlatPhotosSetEveryBit) {
  // Without contrast the coefficients tie with their median, and a tie sets the bit (the `>=` in
  // reference_hash), so the result is all ones and not zero.
  for (const uint8_t level : {0, 128, 255}) {
    EXPECT_EQ(smart_pick_dup_hash(testing::solid_photo(50, 30, level, level, level)), ~uint64_t{0}) << int{level};
  }
}

// The hash from the 32 × 32 thumbnail by the direct two-dimensional DCT in double precision.
uint64_t reference_hash(const DecodedImage& photo) {
  const DecodedImage small = resize_image(photo, 32, 32, ResampleFilter::Triangle);
  double luma[32][32];
  double mean = 0;
  for (size_t i = 0; i < 1024; ++i) {
    const uint8_t* p = &small.u8()[i * 3];
    luma[i / 32][i % 32] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    // Removing this mean later affects just coefficient (0, 0), since the other cosine products
    // sum to zero over the thumbnail.
    mean += luma[i / 32][i % 32] / 1024;
  }
  std::array<double, 64> v{};
  for (size_t r = 0; r < 8; ++r) {
    for (size_t c = 0; c < 8; ++c) {
      double sum = 0;
      for (size_t y = 0; y < 32; ++y) {
        for (size_t x = 0; x < 32; ++x) {
          sum += (luma[y][x] - mean) * std::cos(std::numbers::pi * (2 * y + 1) * r / 64) *
                 std::cos(std::numbers::pi * (2 * x + 1) * c / 64);
        }
      }
      // Frequency 0 is scaled by √(1/32), the others by √(2/32) = 0.25. The factors matter because
      // the first row and column are ranked against the rest under one median.
      v[r * 8 + c] = sum * (r == 0 ? std::sqrt(1.0 / 32) : 0.25) * (c == 0 ? std::sqrt(1.0 / 32) : 0.25);
    }
  }
  auto sorted = v;
  std::sort(sorted.begin(), sorted.end());
  // 64 values have no middle one, so the median lies between the 32nd and 33rd. With distinct
  // values, 32 bits end up set.
  const double median = (sorted[31] + sorted[32]) / 2;
  uint64_t hash = 0;
  // Bit i stands for row i / 8, column i % 8, lowest bit first: row 1, column 2 is bit 10.
  for (size_t i = 0; i < 64; ++i) hash |= uint64_t{v[i] >= median} << i;
  return hash;
}

TEST(SmartPickDupHash, MatchesTheDirectTransformBitForBit) {
  const DecodedImage photos[] = {
      testing::gray_photo(96, 64, [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * 7 + y * 3) % 256); }),
      testing::gray_photo(64, 64, [](uint32_t x, uint32_t y) { return static_cast<uint8_t>(x < 20 && y > 30 ? 240 : 30 + y); }),
  };
  for (const auto& photo : photos) {
    const uint64_t hash = smart_pick_dup_hash(photo);
    EXPECT_EQ(hash, reference_hash(photo)) << photo.width << "x" << photo.height;
    EXPECT_EQ(std::popcount(hash), 32) << "the median splits 64 distinct coefficients in half";
  }
}

TEST(SmartPickDupHash, BrighterCopyIsANearDuplicateAndAnotherPictureIsNot) {
  const auto scene = [](int shift) {
    return testing::gray_photo(120, 90, [shift](uint32_t x, uint32_t y) {
      return static_cast<uint8_t>(40 + shift + (x < 60 ? x : 120 - x) + (y > 45 ? 50 : 0));
    });
  };
  const uint64_t base = smart_pick_dup_hash(scene(0));
  // The brightest pixel of the shifted scene is 40 + 12 + 60 + 50 = 162, so nothing wraps or clips
  // and the shift moves just the mean. Two bits are left for rounding.
  EXPECT_LE(std::popcount(base ^ smart_pick_dup_hash(scene(12))), 2);
  EXPECT_GE(std::popcount(base ^ smart_pick_dup_hash(testing::checker_photo(120, 90, 10))), 10);
}

}  // namespace
}  // namespace engine
