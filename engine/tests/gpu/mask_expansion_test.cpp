// Expanding aligned-crop class masks into photo-sized masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gpu/gpu_context.h"
#include "gpu/mask_expansion.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

constexpr size_t kCropValues = size_t{kAlignedMaskSide} * kAlignedMaskSide;

// Value of crop pixel (u, v) = class · 1000 + v · 0.5 + u · 0.001: every position tells itself apart.
std::vector<float> labelled_mask(uint64_t cls) {
  std::vector<float> mask(kCropValues);
  for (size_t v = 0; v < kAlignedMaskSide; ++v) {
    // The offset within a class stays under 256.1 (511 · 0.5 + 511 · 0.001), so the value ranges
    // of two classes never overlap and a value taken from the wrong class shows at once.
    for (size_t u = 0; u < kAlignedMaskSide; ++u) mask[v * kAlignedMaskSide + u] = float(cls) * 1000 + float(v) * 0.5f + float(u) * 0.001f;
  }
  return mask;
}

// Passes the affine on without checking its length, so a test can hand over five or seven values.
// A class that is not listed has no entry in the masks at all.
AlignedFaceMasks face_with(std::vector<float> affine, std::initializer_list<uint64_t> classes) {
  AlignedFaceMasks face{std::move(affine), {}};
  for (uint64_t c : classes) face.masks[c] = labelled_mask(c);
  return face;
}

// Also true for an empty vector, so callers check the size first.
bool all_zero(const std::vector<float>& values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; });
}

// Six values in row order, {a, b, tx, c, d, ty}, taking crop (u, v) to photo (a·u + b·v + tx, c·u
// + d·v + ty).
const std::vector<float> kIdentity{1, 0, 0, 0, 1, 0};

TEST(ExpandMaskBatch, SelectsThePresentClassesOnly) {
  ASSERT_FALSE(gpu_context_available());
  LogCapture log;
  const AlignedFaceMasks face = face_with(kIdentity, {1, 3});
  const std::vector<uint64_t> absent{2, 4};
  EXPECT_TRUE(expand_mask_batch(face, absent, 8, 8).empty());
  // Class 2 is absent and 3 is asked for twice. The result is keyed by class, so the repeat adds
  // nothing and two entries remain.
  const std::vector<uint64_t> mixed{2, 3, 1, 3};
  const PhotoMasks out = expand_mask_batch(face, mixed, 8, 8);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out.at(3)[0], 3000.0f);
  EXPECT_EQ(out.at(1)[0], 1000.0f);
  EXPECT_TRUE(expand_mask_batch(face_with(kIdentity, {}), mixed, 8, 8).empty());
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

// Two kinds of unusable affine differ in the batch: a wrong length gives no result at all, while
// six values without an inverse keep the class and fill its mask with zeros. The single-class call
// gives zeros for both, and no value only for an absent class.
TEST(ExpandMaskBatch, AffineOfAnotherLengthOrWithoutInverse) {
  const std::vector<uint64_t> one{1};
  struct Case {
    const char* name;
    std::vector<float> affine;
    bool batch_empty;
  };
  // The third case has determinant 2 · 2 − 4 · 1 = 0. The fourth has 1e-4 · 1e-3 = 1e-7, which is
  // not zero but under the threshold, and is treated alike.
  const std::vector<Case> cases{
      {"five values", {1, 0, 0, 0, 1}, true},
      {"seven values", {1, 0, 0, 0, 1, 0, 0}, true},
      {"zero determinant", {2, 4, 7, 1, 2, 9}, false},
      {"determinant below 1e-6", {1e-4f, 0, 0, 0, 1e-3f, 0}, false},
  };
  for (const Case& c : cases) {
    const AlignedFaceMasks face = face_with(c.affine, {1});
    const PhotoMasks batch = expand_mask_batch(face, one, 30, 20);
    EXPECT_EQ(batch.empty(), c.batch_empty) << c.name;
    if (!c.batch_empty) {
      ASSERT_EQ(batch.at(1).size(), 600u) << c.name;
      EXPECT_TRUE(all_zero(batch.at(1))) << c.name;
    }
    const auto single = expand_mask_batch_cpu(face, 1, 30, 20);
    ASSERT_TRUE(single) << c.name;
    EXPECT_EQ(single->size(), 600u) << c.name;
    EXPECT_TRUE(all_zero(*single)) << c.name;
    EXPECT_FALSE(expand_mask_batch_cpu(face, 2, 30, 20)) << c.name;
  }
}

TEST(ExpandMaskBatch, IdentityReproducesTheMaskAndLeavesTheRestZero) {
  const AlignedFaceMasks face = face_with(kIdentity, {5});
  EXPECT_EQ(*expand_mask_batch_cpu(face, 5, 512, 512), face.masks.at(5));
  // In a photo larger than the crop, columns and rows from 512 on have no crop pixel and must hold
  // 0, not a repeated edge value.
  const std::vector<float> wide = *expand_mask_batch_cpu(face, 5, 600, 600);
  for (size_t y = 0; y < 600; ++y) {
    for (size_t x = 0; x < 600; ++x) {
      const float expected = x < 512 && y < 512 ? face.masks.at(5)[y * 512 + x] : 0.0f;
      ASSERT_EQ(wide[y * 600 + x], expected) << x << "," << y;
    }
  }
}

TEST(ExpandMaskBatch, RoundsCropPositionsHalfAwayFromZero) {
  // A crop-to-photo shift of t puts photo column x at crop column x − t.
  struct Case {
    float shift;
    uint32_t photo_x;
    std::optional<int> crop_column;
  };
  const std::vector<Case> cases{
      {0.4f, 0, 0},              // −0.4
      {0.6f, 0, std::nullopt},   // −0.6 rounds to −1: outside
      {0.5f, 0, std::nullopt},   // −0.5 rounds away from zero to −1
      {-0.5f, 0, 1},             // 0.5 rounds to 1
      {-0.49f, 511, 511},        // 511.49
      {-0.5f, 511, std::nullopt},  // 511.5 rounds to 512
      {-2.5f, 0, 3},             // 2.5: column 3 (the GPU would take 2)
  };
  for (const Case& c : cases) {
    // Only the x shift varies and the photo is one row high, so each case reads crop row 0 and the
    // mask index is the column itself.
    const AlignedFaceMasks face = face_with({1, 0, c.shift, 0, 1, 0}, {1});
    const std::vector<float> out = *expand_mask_batch_cpu(face, 1, 520, 1);
    const float expected = c.crop_column ? face.masks.at(1)[size_t(*c.crop_column)] : 0.0f;
    EXPECT_EQ(out[c.photo_x], expected) << c.shift;
  }
}

TEST(ExpandMaskBatch, ScaledAndRotatedTransforms) {
  // Crop to photo: scale 2 and a quarter turn, (u, v) → (−2v + 1000, 2u).
  const AlignedFaceMasks face = face_with({0, -2, 1000, 2, 0, 0}, {7});
  const std::vector<uint64_t> seven{7};
  const PhotoMasks out = expand_mask_batch(face, seven, 1001, 1024);
  // Photo (x, y) → crop (y / 2, (1000 − x) / 2).
  EXPECT_EQ(out.at(7)[size_t{100} * 1001 + 980], face.masks.at(7)[10 * 512 + 50]);
  // Photo (980, 100) above reads crop column 50, row 10; photo (0, 0) reads column 0, row 1000 / 2
  // = 500.
  EXPECT_EQ(out.at(7)[0], face.masks.at(7)[500 * 512]);
  EXPECT_EQ(out.at(7)[size_t{1023} * 1001], 0.0f);  // crop u = 511.5 rounds out of the crop
}

// Every photo pixel sampled the plain way: the crop position of each pixel by the inverse affine, rounded
// half away from zero, in the crop or zero.
std::vector<float> sampled_everywhere(const std::vector<float>& mask, const std::vector<float>& m, uint32_t width,
                                      uint32_t height) {
  // Divides by the determinant without testing it, so the affine passed in must have an inverse.
  const float k = 1.0f / (m[0] * m[4] - m[1] * m[3]);
  // For {0.25, 0, 1400, 0, 0.25, 1100}, k is 16 and the first row becomes {4, 0, −5600}: photo
  // column 1400 reads crop column 0, and column 1499 reads 396.
  const std::array<float, 6> t{m[4] * k, -m[1] * k, (m[1] * m[5] - m[4] * m[2]) * k,
                               -m[3] * k, m[0] * k, (m[3] * m[2] - m[0] * m[5]) * k};
  std::vector<float> out(size_t{width} * height, 0.0f);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The callers compare with exact equality, so the order of these float operations matters:
      // summed in another order, a position near a half could round to the neighbouring pixel.
      const float u = t[0] * float(x) + (t[1] * float(y) + t[2]);
      const float v = t[3] * float(x) + (t[4] * float(y) + t[5]);
      // Guards the casts below, since converting a float beyond the int32_t range is undefined;
      // written as a negation, it skips NaN too. The margin of one pixel leaves the edge to the
      // rounding: −0.4 gets through and becomes 0, while 511.6 gets through, becomes 512 and is
      // refused by the exact test.
      if (!(u > -1.0f && u < float(kAlignedMaskSide) + 1.0f && v > -1.0f && v < float(kAlignedMaskSide) + 1.0f)) continue;
      const auto iu = static_cast<int32_t>(std::round(u));
      const auto iv = static_cast<int32_t>(std::round(v));
      if (iu >= 0 && iu < int32_t{kAlignedMaskSide} && iv >= 0 && iv < int32_t{kAlignedMaskSide})
        out[size_t{y} * width + x] = mask[size_t(iv) * kAlignedMaskSide + size_t(iu)];
    }
  }
  return out;
}

TEST(ExpandMaskBatch, OnlyTheCropsFootprintIsVisitedAndNothingOfItIsLost) {
  // Crops smaller than the photo, turned and scaled: inside it, reaching over its edges, and beside it.
  const std::vector<std::vector<float>> affines = {
      {0.6f, -0.35f, 700.0f, 0.35f, 0.6f, 400.0f},
      {1.3f, 0.4f, -200.0f, -0.4f, 1.3f, 900.0f},
      {0.25f, 0.0f, 1400.0f, 0.0f, 0.25f, 1100.0f},
      {0.5f, 0.0f, 1600.0f, 0.0f, 0.5f, 0.0f},
  };
  constexpr uint32_t kPhotoWidth = 1500;
  constexpr uint32_t kPhotoHeight = 1200;
  const std::vector<uint64_t> three{3};
  for (const std::vector<float>& affine : affines) {
    const AlignedFaceMasks face = face_with(affine, {3});
    const PhotoMasks out = expand_mask_batch(face, three, kPhotoWidth, kPhotoHeight);
    // The last crop starts at column 1600, beyond the photo's 1500, so its plane is all zero, yet
    // at(3) still needs the class to be there.
    EXPECT_TRUE(out.at(3) == sampled_everywhere(face.masks.at(3), affine, kPhotoWidth, kPhotoHeight)) << affine[2];
  }
}

// The photo pixel (x, y) of a windowed class: its value inside the window, else 0.
float windowed_value(const WindowedPhotoMasks& held, uint64_t id, uint32_t x, uint32_t y) {
  const MaskPlaneWindow& w = held.window;
  // Must come before the subtractions below: they are unsigned and would wrap for a pixel left of
  // or above the window. An empty window returns 0 here for every pixel, so its empty mask is
  // never indexed.
  if (x < w.left || x >= w.left + w.width || y < w.top || y >= w.top + w.height) return 0.0f;
  return held.masks.at(id)[size_t{y - w.top} * w.width + (x - w.left)];
}

TEST(ExpandMaskWindow, HoldsOnlyTheCropsFootprintAndReadsAsTheWholePhotoExpansionEverywhere) {
  struct Case {
    const char* name;
    std::vector<float> affine;
    bool wholly_outside;
  };
  const std::vector<Case> cases = {
      {"turned crop inside the photo", {0.6f, -0.35f, 700.0f, 0.35f, 0.6f, 400.0f}, false},
      {"large crop over the left and bottom edges", {1.3f, 0.4f, -200.0f, -0.4f, 1.3f, 900.0f}, false},
      {"small crop in the bottom-right corner", {0.25f, 0.0f, 1400.0f, 0.0f, 0.25f, 1100.0f}, false},
      {"crop beside the photo", {0.5f, 0.0f, 1600.0f, 0.0f, 0.5f, 0.0f}, true},
  };
  constexpr uint32_t kPhotoWidth = 1500;
  constexpr uint32_t kPhotoHeight = 1200;
  const std::vector<uint64_t> ids{3, 9, 5};
  for (const Case& c : cases) {
    const AlignedFaceMasks face = face_with(c.affine, {3, 5});
    const WindowedPhotoMasks held = expand_mask_window(face, ids, kPhotoWidth, kPhotoHeight);
    ASSERT_EQ(held.masks.size(), 2u) << c.name;
    const MaskPlaneWindow& w = held.window;
    EXPECT_LE(w.left + w.width, kPhotoWidth) << c.name;
    EXPECT_LE(w.top + w.height, kPhotoHeight) << c.name;
    EXPECT_LT(size_t{w.width} * w.height, size_t{kPhotoWidth} * kPhotoHeight) << c.name;
    EXPECT_EQ(w.width == 0, c.wholly_outside) << c.name;
    for (uint64_t id : {3, 5}) {
      ASSERT_EQ(held.masks.at(id).size(), size_t{w.width} * w.height) << c.name;
      const std::vector<float> whole = sampled_everywhere(face.masks.at(id), c.affine, kPhotoWidth, kPhotoHeight);
      // Counted over the full photo rather than the window, so a footprint cut too small shows up
      // as pixels that read 0 but should not.
      size_t differing = 0;
      for (uint32_t y = 0; y < kPhotoHeight; ++y)
        for (uint32_t x = 0; x < kPhotoWidth; ++x)
          if (windowed_value(held, id, x, y) != whole[size_t{y} * kPhotoWidth + x]) ++differing;
      EXPECT_EQ(differing, 0u) << c.name << ", class " << id;
    }
  }
}

TEST(ExpandMaskWindow, AbsentClassesAndTransformsWithoutInverse) {
  const std::vector<uint64_t> ids{1, 2};
  EXPECT_TRUE(expand_mask_window(face_with(kIdentity, {4}), ids, 64, 64).masks.empty());
  // Five affine values give no classes, as in the batch, although class 1 is in the face.
  EXPECT_TRUE(expand_mask_window(face_with({1, 0, 0, 0, 1}, {1}), ids, 64, 64).masks.empty());
  // Without an inverse every pixel is 0: the classes are there, over an empty window.
  const WindowedPhotoMasks flat = expand_mask_window(face_with({1, 2, 0, 2, 4, 0}, {1, 2}), ids, 64, 64);
  ASSERT_EQ(flat.masks.size(), 2u);
  EXPECT_EQ(flat.window.width, 0u);
  for (const auto& [id, values] : flat.masks) EXPECT_TRUE(values.empty()) << id;
}

}  // namespace
}  // namespace engine::testing
