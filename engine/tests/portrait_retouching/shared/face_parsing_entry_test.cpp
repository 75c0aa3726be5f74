// The point lookup into a face's 512 × 512 parsing masks: rounding, the face-space edge, unusable affines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "portrait_retouching/shared/face_parsing_entry.h"

namespace engine {
namespace {

// Class 4's mask holds 1 + column + 1000 × row, so a sample names the pixel it came from.
FaceParsingEntry numbered_entry(std::vector<float> affine) {
  std::vector<float> mask(kFaceSpaceSide * kFaceSpaceSide);
  for (uint32_t row = 0; row < kFaceSpaceSide; ++row) {
    for (uint32_t column = 0; column < kFaceSpaceSide; ++column) {
      mask[row * kFaceSpaceSide + column] = 1.0f + static_cast<float>(column) + 1000.0f * static_cast<float>(row);
    }
  }
  FaceParsingEntry entry;
  entry.affine = std::move(affine);
  entry.masks.emplace(4u, std::move(mask));
  return entry;
}

float pixel_value(int column, int row) { return 1.0f + static_cast<float>(column) + 1000.0f * static_cast<float>(row); }

TEST(SampleFaceMask512, IdentityAffineRoundsHalvesAwayFromZero) {
  const FaceParsingEntry entry = numbered_entry({1, 0, 0, 0, 1, 0});
  struct Case {
    float x, y, expected;
  };
  const std::vector<Case> cases = {
      {0.0f, 0.0f, pixel_value(0, 0)},       {10.4f, 20.6f, pixel_value(10, 21)},
      {10.5f, 2.5f, pixel_value(11, 3)},     {511.0f, 511.0f, pixel_value(511, 511)},
      {511.4f, 0.0f, pixel_value(511, 0)},   {511.5f, 0.0f, 0.0f},
      {0.0f, 511.5f, 0.0f},                  {-0.4f, 0.0f, pixel_value(0, 0)},
      {-0.5f, 0.0f, 0.0f},                   {NAN, 3.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(sample_face_mask_512(entry, 4, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(SampleFaceMask512, MapsTheImagePointThroughTheInverseAffine) {
  // Face space scaled by 2 and moved by (100, 50): image (100 + 2u, 50 + 2v) is face pixel (u, v).
  const FaceParsingEntry entry = numbered_entry({2, 0, 100, 0, 2, 50});
  EXPECT_EQ(sample_face_mask_512(entry, 4, 100.0f + 2.0f * 30.0f, 50.0f + 2.0f * 7.0f), pixel_value(30, 7));
  EXPECT_EQ(sample_face_mask_512(entry, 4, 99.0f, 50.0f), 0.0f);  // u = -0.5 rounds to -1
  // A rotation by 90 degrees: (u, v) goes to (-v + 600, u).
  const FaceParsingEntry rotated = numbered_entry({0, -1, 600, 1, 0, 0});
  EXPECT_EQ(sample_face_mask_512(rotated, 4, 600.0f - 9.0f, 40.0f), pixel_value(40, 9));
}

TEST(SampleFaceMask512, AnUnusableEntryGivesZeroEverywhere) {
  struct Case {
    const char* name;
    FaceParsingEntry entry;
    uint32_t class_id;
  };
  FaceParsingEntry no_masks = numbered_entry({1, 0, 0, 0, 1, 0});
  no_masks.masks.clear();
  const std::vector<Case> cases = {
      {"five_values", numbered_entry({1, 0, 0, 0, 1}), 4},
      {"seven_values", numbered_entry({1, 0, 0, 0, 1, 0, 0}), 4},
      {"near_singular", numbered_entry({1e-7f, 0, 0, 0, 1, 0}), 4},
      {"other_class", numbered_entry({1, 0, 0, 0, 1, 0}), 5},
      {"no_class_at_all", no_masks, 4},
  };
  for (const Case& c : cases) {
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{0, 0}, {3, 5}, {200, 300}, {511, 511}}) {
      EXPECT_EQ(sample_face_mask_512(c.entry, c.class_id, x, y), 0.0f) << c.name << " " << x << "," << y;
    }
  }
  // The same scale just above the limit still samples.
  EXPECT_EQ(sample_face_mask_512(numbered_entry({1e-6f, 0, 0, 0, 1, 0}), 4, 0.0f, 3.0f), pixel_value(0, 3));
}

}  // namespace
}  // namespace engine
