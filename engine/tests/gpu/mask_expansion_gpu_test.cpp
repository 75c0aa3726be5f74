// Mask expansion on the GPU: the sampling rule, the planes of one face's batch, the combined maximum over
// faces, both against their CPU paths on a face-like transform, and the size limits that send them back
// to the CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gpu/gpu_test_context.h"
#include "gpu/mask_expansion.h"
#include "gpu/mask_expansion_gpu.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/shared/face_protect_mask.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using GpuMaskExpansion = GpuTest;

// Expands square aligned masks into image planes on the GPU and compares them with known cells or
// with the CPU functions. A record maps image pixels back to crop positions and ends with the
// offset of its mask in one joined float array, whereas a face's affine maps crop to image, so
// tests that build records from faces invert it first. The batch functions fall back to the CPU
// when the GPU refuses, so the captured log shows which path gave a result. Lowered storage limits
// provoke those refusals.
constexpr std::size_t kMaskValues = std::size_t{kAlignedMaskSide} * kAlignedMaskSide;

// Cell (u, v) holds u + 1000 v + 1, so a sample names the cell it came from.
std::vector<float> cell_coded_mask() {
  std::vector<float> mask(kMaskValues);
  // The + 1 keeps cell (0, 0) from being zero, so a zero sample can only mean outside the square.
  // The largest code, 511512, is still exact in a float.
  for (std::size_t v = 0; v < kAlignedMaskSide; ++v)
    for (std::size_t u = 0; u < kAlignedMaskSide; ++u) mask[v * kAlignedMaskSide + u] = float(u + 1000 * v + 1);
  return mask;
}

// Takes the generator by reference so that successive masks differ, while the fixed seeds in the
// callers make each run repeat.
std::vector<float> random_mask(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> mask(kMaskValues);
  for (float& v : mask) v = unit(rng);
  return mask;
}

// A face rotated by 0.3 rad, scaled by 0.37 and moved into a 300 × 240 image: crop to image.
std::vector<float> face_like_affine(float shift_x) {
  // The matrix is two rows of three, image x then image y, with the shift in the third and sixth
  // places.
  const float c = 0.37f * std::cos(0.3f);
  const float s = 0.37f * std::sin(0.3f);
  return {c, -s, 40.3f + shift_x, s, c, 21.7f};
}

// Whether a crop position lies within float error of a half, where the two paths may round apart.
bool near_half(float v) { return std::abs(v - std::floor(v) - 0.5f) < 1e-3f; }

TEST_F(GpuMaskExpansion, TheSamplingRuleRoundsHalvesToEvenAndDropsCellsOutsideTheSquare) {
  const std::vector<float> mask = cell_coded_mask();
  struct Case {
    const char* name;
    float shift_x;  // crop x = pixel x + shift_x
    float shift_y;
    uint32_t px;
    uint32_t py;
    float expected;
  };
  // Both halves are needed: rounding up would turn 2.5 into 3, and truncating would turn 3.5 into
  // 3. In the case 512 down, pixel row 4 plus the shift 508 gives 512, one past the last row.
  const std::vector<Case> cases = {
      {"pixel (3, 4) reads cell (3, 4)", 0.0f, 0.0f, 3, 4, 3 + 4000 + 1},
      {"2.5 rounds to 2", 2.5f, 0.0f, 0, 0, 2 + 1},
      {"3.5 rounds to 4", 3.5f, 0.0f, 0, 0, 4 + 1},
      {"512 across is outside", 512.0f, 0.0f, 0, 0, 0},
      {"-1 across is outside", -1.0f, 0.0f, 0, 0, 0},
      {"512 down is outside", 0.0f, 508.0f, 0, 4, 0},
      {"-1 down is outside", 0.0f, -1.0f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const AlignedMaskAffine record{1, 0, c.shift_x, 0, 1, c.shift_y, 0};
    auto plane = gpu_expand_mask(mask, std::span(&record, 1), {0, 0, 8, 8});
    ASSERT_TRUE(plane) << c.name << ": " << plane.error();
    EXPECT_EQ((*plane)[c.py * 8 + c.px], c.expected) << c.name;
    // The same numbers go through the combining shader too, so both must follow one rounding and
    // bounds rule.
    const ExpandCombineAffine& combine = record;
    auto combined = gpu_expand_combine(mask, std::span(&combine, 1), {8, 8, 0, 0, 8, 8});
    ASSERT_TRUE(combined) << c.name << ": " << combined.error();
    EXPECT_EQ((*combined)[c.py * 8 + c.px], c.expected) << c.name;
  }
}

TEST_F(GpuMaskExpansion, ThreeClassesComeBackAsThreePlanesInTheOrderAsked) {
  std::mt19937 rng(3);
  std::vector<float> data;
  std::vector<AlignedMaskAffine> records;
  for (uint32_t i = 0; i < 3; ++i) {
    // The offset counts floats, not bytes, and is read before the mask is appended: 0, 262144,
    // then 524288.
    records.push_back({1, 0, 0, 0, 1, 0, static_cast<uint32_t>(data.size())});
    const std::vector<float> mask = random_mask(rng);
    data.insert(data.end(), mask.begin(), mask.end());
  }
  auto planes = gpu_expand_mask(data, records, {0, 0, 20, 10});
  ASSERT_TRUE(planes) << planes.error();
  // Planes lie one after another, each 20 × 10 = 200 values, in record order.
  ASSERT_EQ(planes->size(), 3u * 200);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t y = 0; y < 10; ++y)
      for (std::size_t x = 0; x < 20; ++x)
        EXPECT_EQ((*planes)[i * 200 + y * 20 + x], data[i * kMaskValues + y * kAlignedMaskSide + x]);
}

TEST_F(GpuMaskExpansion, TheBatchMatchesTheCpuOnAFaceLikeTransform) {
  std::mt19937 rng(5);
  AlignedFaceMasks face;
  face.affine = face_like_affine(0.0f);
  for (uint64_t id : {1, 4, 13}) face.masks[id] = random_mask(rng);
  // Class 7 has no mask in this face; it is left out of the result, so three planes come back for
  // four ids.
  const std::vector<uint64_t> ids = {13, 1, 4, 7};
  LogCapture log;
  const PhotoMasks on_gpu = expand_mask_batch(face, ids, 300, 240);
  // Without this check a fallback would compare the CPU path with itself and pass.
  EXPECT_FALSE(contains(log, "GPU 失败"));
  ASSERT_EQ(on_gpu.size(), 3u);
  // One over the determinant of the face's matrix, used below to bring a differing pixel back to
  // its crop position.
  const float k = 1.0f / (face.affine[0] * face.affine[4] - face.affine[1] * face.affine[3]);
  std::size_t at_halves = 0;
  for (const auto& [id, plane] : on_gpu) {
    const std::vector<float> cpu = *expand_mask_batch_cpu(face, id, 300, 240);
    for (std::size_t i = 0; i < plane.size(); ++i) {
      // Equal samples need no excuse; a differing one is accepted only if its crop x or y lies
      // near a half, where either neighbouring cell is a fair answer.
      if (plane[i] == cpu[i]) continue;
      const float x = float(i % 300) - face.affine[2];
      const float y = float(i / 300) - face.affine[5];
      EXPECT_TRUE(near_half((face.affine[4] * x - face.affine[1] * y) * k) ||
                  near_half((face.affine[0] * y - face.affine[3] * x) * k))
          << "pixel " << i;
      ++at_halves;
    }
  }
  std::cout << "[ deviation ] expand_mask: " << at_halves << " of " << 3 * 300 * 240 << " samples near a half\n";
}

TEST_F(GpuMaskExpansion, TheWindowOfTheCropReadsAsTheWholeImagePlanes) {
  std::mt19937 rng(7);
  AlignedFaceMasks face;
  // The shift of 60 keeps the rotated square off the left edge: its leftmost corner is near 100.3
  // - 0.109 × 511 = 44. Unshifted, it would cross column 0 and the window would start there.
  face.affine = face_like_affine(60.0f);
  for (uint64_t id : {2, 5}) face.masks[id] = random_mask(rng);
  const std::vector<uint64_t> ids = {5, 2};
  LogCapture log;
  const PhotoMasks whole = expand_mask_batch(face, ids, 300, 240);
  const WindowedPhotoMasks held = expand_mask_window(face, ids, 300, 240);
  EXPECT_FALSE(contains(log, "GPU 失败"));
  const MaskPlaneWindow& w = held.window;
  // These two checks make sure the window is a real part of the image; a full-size window would
  // make the comparison below prove nothing.
  ASSERT_GT(w.left, 0u);
  ASSERT_LT(std::size_t{w.width} * w.height, std::size_t{300} * 240);
  for (uint64_t id : ids) {
    ASSERT_EQ(held.masks.at(id).size(), std::size_t{w.width} * w.height);
    std::size_t differing = 0;
    for (uint32_t y = 0; y < 240; ++y)
      for (uint32_t x = 0; x < 300; ++x) {
        const bool inside = x >= w.left && x < w.left + w.width && y >= w.top && y < w.top + w.height;
        // The subtractions are unsigned and would wrap left of or above the window, so they run
        // only when inside is true. Elsewhere the whole-image plane must hold zero.
        const float value = inside ? held.masks.at(id)[std::size_t{y - w.top} * w.width + (x - w.left)] : 0.0f;
        if (value != whole.at(id)[std::size_t{y} * 300 + x]) ++differing;
      }
    EXPECT_EQ(differing, 0u) << "class " << id;
  }
}

TEST_F(GpuMaskExpansion, AnOutputOverTheLimitLogsItsSizesAndGivesTheCpuMasks) {
  AlignedFaceMasks face;
  // A scale of 8 spreads the square over about 4096 pixels, enough to cover the whole 4000 × 3000
  // image.
  face.affine = {8, 0, 0, 0, 8, 0};
  std::mt19937 rng(9);
  for (uint64_t id : {1, 2, 3}) face.masks[id] = random_mask(rng);
  const std::vector<uint64_t> ids = {1, 2, 3};
  // Three planes of 4000 × 3000 floats take 144000000 bytes, over this limit; two would take
  // 96000000 and fit.
  lower_storage_limit(134217728);
  LogCapture log;
  const PhotoMasks masks = expand_mask_batch(face, ids, 4000, 3000);
  EXPECT_TRUE(contains(log, "[expand_mask_batch] GPU 失败，回退 CPU: expand_mask 输出超过 GPU 限制 (144000000B > 134217728B)"));
  // Exact equality is right here, because the fallback runs the same CPU function.
  for (uint64_t id : ids) EXPECT_EQ(masks.at(id), *expand_mask_batch_cpu(face, id, 4000, 3000));
}

TEST_F(GpuMaskExpansion, TheOutputLimitPassesAtItsSizeAndFailsOneByteAbove) {
  const std::vector<float> mask(kMaskValues, 0.5f);
  const AlignedMaskAffine record{1, 0, 0, 0, 1, 0, 0};
  lower_storage_limit(16 * 16 * 4);
  EXPECT_TRUE(gpu_expand_mask(mask, std::span(&record, 1), {0, 0, 16, 16}));
  lower_storage_limit(16 * 16 * 4 - 1);
  EXPECT_EQ(gpu_expand_mask(mask, std::span(&record, 1), {0, 0, 16, 16}).error(), "expand_mask 输出超过 GPU 限制 (1024B > 1023B)");
  // The limit is still one byte too low for this output, yet the error names the missing mask
  // data: that check comes first.
  EXPECT_EQ(gpu_expand_mask(std::span(mask).first(100), std::span(&record, 1), {0, 0, 16, 16}).error(), "expand_mask 遮罩数据不足");
}

// Two overlapping faces in a 300 × 240 image, each with random masks of a few protect classes.
std::vector<FaceParsingEntry> two_parsed_faces() {
  // A fresh generator with a fixed seed, so each call returns the same two faces.
  std::mt19937 rng(13);
  std::vector<FaceParsingEntry> faces(2);
  faces[0].affine = face_like_affine(0.0f);
  faces[1].affine = face_like_affine(61.0f);
  for (FaceParsingEntry& face : faces)
    for (uint32_t id : {1u, 5u, 12u}) face.masks[id] = random_mask(rng);
  return faces;
}

TEST_F(GpuMaskExpansion, TheCombinedMaximumMatchesTheCpuAndKeepsTheLargerValue) {
  const std::vector<FaceParsingEntry> faces = two_parsed_faces();
  std::vector<float> data;
  std::vector<ExpandCombineAffine> records;
  for (const FaceParsingEntry& face : faces) {
    const std::vector<float>& m = face.affine;
    const float k = 1.0f / (m[0] * m[4] - m[1] * m[3]);
    for (const auto& [id, mask] : face.masks) {
      // The inverse of the face's matrix, written out: the four scaled cofactors and the
      // translation carried through them, then the mask's offset in floats.
      records.push_back({m[4] * k, -m[1] * k, (m[1] * m[5] - m[2] * m[4]) * k, -m[3] * k, m[0] * k,
                         (m[2] * m[3] - m[0] * m[5]) * k, static_cast<uint32_t>(data.size())});
      data.insert(data.end(), mask.begin(), mask.end());
    }
  }
  // Image size first, then the left, top, width and height of the part wanted; the last four match
  // the CPU call below.
  const ExpandCombineRegion region{300, 240, 10, 5, 280, 230};
  auto gpu = gpu_expand_combine(data, records, region);
  ASSERT_TRUE(gpu) << gpu.error();
  const std::vector<const FaceParsingEntry*> parsed = {&faces[0], &faces[1]};
  const FloatGrid cpu = expand_combine_cpu(parsed, kFaceProtectClasses, 10, 5, 280, 230);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < cpu.values.size(); ++i) differing += (*gpu)[i] != cpu.values[i] ? 1 : 0;
  // Only samples within float error of a half may round apart; the transforms are not at halves.
  EXPECT_LE(differing, cpu.values.size() / 1000);
  std::cout << "[ deviation ] expand_combine: " << differing << " of " << cpu.values.size() << " pixels\n";
  EXPECT_EQ((*gpu)[0], 0.0f) << "a pixel outside every square";

  // Both records cover the same pixels, one with 0.25 and one with 0.75. A sum would give 1.0 and
  // keeping the first would give 0.25; only 0.75 is accepted.
  const std::vector<float> low(kMaskValues, 0.25f);
  std::vector<float> overlapping = low;
  overlapping.insert(overlapping.end(), kMaskValues, 0.75f);
  const std::vector<ExpandCombineAffine> both = {{1, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 1, 0, uint32_t(kMaskValues)}};
  auto larger = gpu_expand_combine(overlapping, both, {4, 4, 0, 0, 4, 4});
  ASSERT_TRUE(larger);
  EXPECT_EQ(*larger, std::vector<float>(16, 0.75f));
}

TEST_F(GpuMaskExpansion, CombiningRefusesWhatItCannotBindAndDoesNothingForEmptyWork) {
  const std::vector<float> mask(kMaskValues, 0.5f);
  const std::vector<ExpandCombineAffine> one = {{1, 0, 0, 0, 1, 0, 0}};
  // A region of zero width and a list without records both succeed: the first gives an empty
  // vector, the second a zero for each of its four pixels.
  EXPECT_EQ(*gpu_expand_combine(mask, one, {8, 8, 0, 0, 0, 8}), std::vector<float>{});
  EXPECT_EQ(*gpu_expand_combine(mask, {}, {8, 8, 0, 0, 2, 2}), std::vector<float>(4, 0.0f));
  EXPECT_EQ(gpu_expand_combine(std::span(mask).first(10), one, {8, 8, 0, 0, 2, 2}).error(), "expand_combine 遮罩数据不足");
  // One byte less than a single mask needs. The 16-byte output fits easily, so the mask buffer
  // alone causes the refusal.
  lower_storage_limit(kMaskValues * 4 - 1);
  EXPECT_EQ(gpu_expand_combine(mask, one, {8, 8, 0, 0, 2, 2}).error(),
            "expand_combine 缓冲超过 GPU 限制 (mask=1048576B, out=16B, limit=1048575B)");
}

TEST_F(GpuMaskExpansion, TheProtectMaskFallsBackToTheCpuOverTheLimit) {
  const std::vector<FaceParsingEntry> faces = two_parsed_faces();
  std::vector<RetouchFace> retouch(2);
  retouch[0].parsing = faces[0];
  retouch[1].parsing = faces[1];
  LogCapture log;
  // Runs before the limit is lowered, since a lowered limit lasts until the fixture resets it
  // after the test.
  const auto on_gpu = face_protect_mask(retouch, 300, 240);
  EXPECT_TRUE(contains(log, "[face_protect_mask] GPU expand_combine 完成"));
  // Exactly one mask fits, so the joined masks of several classes are refused, although a full 300
  // × 240 output of 288000 bytes would pass.
  lower_storage_limit(kMaskValues * 4);
  const auto on_cpu = face_protect_mask(retouch, 300, 240);
  EXPECT_TRUE(contains(log, "[face_protect_mask] GPU 失败，回退 CPU: expand_combine 缓冲超过 GPU 限制"));
  ASSERT_TRUE(on_gpu && on_cpu);
  float worst = 0.0f;
  for (std::size_t i = 0; i < on_cpu->values.size(); ++i)
    worst = std::max(worst, std::abs(on_gpu->values[i] - on_cpu->values[i]));
  // Printed before the check, so the measured difference is visible whether or not it passes.
  std::cout << "[ deviation ] face_protect_mask: largest difference " << worst << "\n";
  EXPECT_LE(worst, 0.05f);
}

}  // namespace
}  // namespace engine::testing
