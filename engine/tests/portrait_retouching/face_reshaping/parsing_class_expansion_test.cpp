/*
 * Holds expand_parsing_classes to a reference built here by expanding each mask over the full
 * photo with expand_mask_batch. One test compares the two maps pixel by pixel at three scales; the
 * other passes both to compute_face_displacement and compares the resulting regions and vectors.
 * Both run over the same placements, including faces that the photo's edges cut. Floats are
 * compared by bit pattern, so a value that is merely close, or a zero of the other sign, counts as
 * different.
 */
#include "portrait_retouching/face_reshaping/parsing_class_expansion.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "face_layout_fixture.h"
#include "gpu/mask_expansion.h"
#include "portrait_retouching/face_reshaping/face_displacement.h"

// The parsing classes carried into the photo for the face fields must read, everywhere in the photo, what
// the classes expanded over the whole photo read, and give the face fields to the last bit.
namespace engine {
namespace {

constexpr std::array<uint64_t, 10> kClassIds{1, 2, 3, 4, 5, 6, 10, 11, 12, 13};

struct PlacementCase {
  std::string name;
  testing::FacePlacement placement;
};

// Built on the first call and kept for the whole run, so the tests can hold references to its
// cases.
const std::vector<PlacementCase>& placement_cases() {
  static const std::vector<PlacementCase> cases{
      {"face filling the photo", {}},
      {"face in the middle of a larger photo", {900, 700, 0.7f, 310.0f, 205.0f}},
      {"face cut by the photo's left and top edges", {520, 430, 0.8f, -95.0f, -40.0f}},
      {"face cut by the photo's right and bottom edges", {380, 330, 0.75f, 150.0f, 120.0f}},
  };
  return cases;
}

// The fixture's face with nose and lip classes as well, so that every class the fields read is there.
FaceParsingEntry parsing_with_every_class(const testing::FacePlacement& placement) {
  FaceParsingEntry entry = *testing::frontal_retouch_face(placement).parsing;
  const std::vector<float> lower = entry.masks.at(6);
  for (uint32_t id : {10u, 11u, 12u, 13u}) entry.masks[id] = lower;
  return entry;
}

// The classes expanded over every pixel of the photo, as the reference the held classes must match.
FaceClassMap whole_photo_classes(const FaceParsingEntry& entry, uint32_t width, uint32_t height, float scale) {
  AlignedFaceMasks aligned;
  aligned.affine = entry.affine;
  // Scaling every coefficient, translation included, scales the mapped point: one that landed on
  // (200, 100) lands on (100, 50) at scale 0.5.
  for (float& m : aligned.affine) m *= scale;
  for (const auto& [id, mask] : entry.masks) aligned.masks.emplace(id, mask);
  FaceClassMap out;
  // The temporary batch lives until the loop ends, and the non-const reference lets each plane be
  // moved out instead of copied.
  for (auto& [id, values] : expand_mask_batch(aligned, kClassIds, width, height)) {
    FloatGrid grid;
    grid.rows = height;
    grid.cols = width;
    grid.values = std::move(values);
    out.emplace(id, std::move(grid));
  }
  return out;
}

// How many photo pixels of the class read differently in the two maps.
std::size_t differing_pixels(const FaceClassMap& held, const FaceClassMap& whole, uint64_t id, uint32_t width,
                             uint32_t height) {
  // A count rather than a yes or no, so a failure shows how far the two maps are apart.
  std::size_t differing = 0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      if (std::bit_cast<uint32_t>(held.at(id).at(y, x)) != std::bit_cast<uint32_t>(whole.at(id).at(y, x))) ++differing;
  return differing;
}

TEST(ParsingClassExpansion, EveryPixelOfThePhotoReadsWhatTheWholePhotoExpansionGives) {
  for (const PlacementCase& c : placement_cases()) {
    const FaceParsingEntry entry = parsing_with_every_class(c.placement);
    for (float scale : {1.0f, 0.5f, 0.25f}) {
      // The cast drops the fraction: 430 rows at scale 0.25 are 107.5 and become 107. Both
      // expansions get the same truncated size, so their pixels line up.
      const auto width = static_cast<uint32_t>(static_cast<float>(c.placement.width) * scale);
      const auto height = static_cast<uint32_t>(static_cast<float>(c.placement.height) * scale);
      const std::string where = c.name + " at scale " + std::to_string(scale);
      const FaceClassMap held = expand_parsing_classes(entry, kClassIds, width, height, scale);
      const FaceClassMap whole = whole_photo_classes(entry, width, height, scale);
      // Checked first because the loop below looks up each class with at.
      ASSERT_EQ(held.size(), kClassIds.size()) << where;
      ASSERT_EQ(whole.size(), kClassIds.size()) << where;
      for (uint64_t id : kClassIds) {
        EXPECT_TRUE(image_sized_class(&held, id, width, height)) << where << ", class " << id;
        EXPECT_EQ(differing_pixels(held, whole, id, width, height), 0u) << where << ", class " << id;
      }
    }
  }
}

struct SliderCase {
  std::string name;
  FaceShapeValues values;
};

std::vector<SliderCase> slider_cases() {
  FaceShapeValues every{};
  for (std::size_t k = 0; k < every.size(); ++k) every[k] = (k % 2 == 0 ? 0.4f : -0.3f);
  // Set after the loop, which gives even positions 0.4 and odd ones -0.3, so that slimming has
  // this value whichever position it holds.
  every[kFaceSlimmingDegree] = 0.6f;
  using testing::face_values_with;
  return {
      {"slimming the outline", face_values_with({{kFaceSlimmingDegree, 0.8f}, {kJawlineLeft, 0.5f}})},
      {"a shorter face", face_values_with({{kFaceShortAdjust, 0.6f}, {kChinLengthAdjust, -0.4f}})},
      {"brows moved and reshaped",
       face_values_with({{kBrowDistanceLeft, 0.5f}, {kBrowTiltRight, -0.4f}, {kBrowShapeLeft, 0.6f},
                         {kBrowPositionRight, 0.3f}})},
      {"larger, wider-set eyes", face_values_with({{kEyeSizeLeft, 0.7f}, {kEyeDistanceRight, 0.4f}})},
      {"a smaller nose", face_values_with({{kNoseSizeAdjust, -0.6f}, {kNoseAlaAdjust, 0.4f}})},
      {"a wider mouth", face_values_with({{kMouthSizeAdjust, 0.5f}, {kMouthWidthAdjust, 0.6f}})},
      {"every slider", every},
  };
}

bool same_floats(const std::vector<float>& a, const std::vector<float>& b) {
  // Unequal lengths end the comparison before the loop, which would otherwise read past the end of
  // a shorter b. Unlike ==, the bit test tells 0 from -0 and accepts a NaN that has the same bits
  // on both sides.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
  return true;
}

TEST(ParsingClassExpansion, FaceFieldsFromTheHeldClassesEqualThoseFromTheWholePhotoClasses) {
  for (const PlacementCase& c : placement_cases()) {
    const testing::FaceLayout layout = testing::frontal_face(c.placement);
    const FaceParsingEntry entry = parsing_with_every_class(c.placement);
    // No scale is passed, so the default has to agree with the 1.0 given to the reference.
    const FaceClassMap held = expand_parsing_classes(entry, kClassIds, layout.width, layout.height);
    const FaceClassMap whole = whole_photo_classes(entry, layout.width, layout.height, 1.0f);
    for (const SliderCase& s : slider_cases()) {
      const std::string where = c.name + ", " + s.name;
      const auto fromHeld =
          compute_face_displacement(layout.width, layout.height, layout.landmarks, layout.mesh, s.values, &held);
      const auto fromWhole =
          compute_face_displacement(layout.width, layout.height, layout.landmarks, layout.mesh, s.values, &whole);
      // Both fields must exist for every placement and slider set; two missing results would not
      // count as agreement.
      ASSERT_TRUE(fromWhole) << where;
      ASSERT_TRUE(fromHeld) << where;
      // The same index in dx means the same photo pixel only if origin and width agree, so the
      // regions are compared along with the values.
      EXPECT_EQ(fromHeld->x0, fromWhole->x0) << where;
      EXPECT_EQ(fromHeld->y0, fromWhole->y0) << where;
      EXPECT_EQ(fromHeld->width, fromWhole->width) << where;
      EXPECT_EQ(fromHeld->height, fromWhole->height) << where;
      EXPECT_TRUE(same_floats(fromHeld->dx, fromWhole->dx)) << where;
      EXPECT_TRUE(same_floats(fromHeld->dy, fromWhole->dy)) << where;
    }
  }
}

}  // namespace
}  // namespace engine
