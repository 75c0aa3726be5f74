// The measured flaw refill that set-up fits (.deps/public_models) through the engine's flaw removal on real
// faces: pasted blemishes, marked where they are, are refilled with the clean skin's colour and no ring.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "face/public_models/public_retouch_faces.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/remove_face_flaws.h"

namespace engine::testing {
namespace {

// The largest difference between the clean skin under a spot and around it for which the refill is judged.
constexpr float kEvenSkin = 2.0f;

// A detection double that marks the crop's pixels inside `marked`, on the detector's 768 × 768 grid.
template <typename Marked>
FlawModels with_marked_flaws(const Rgb8Image& image, Marked marked) {
  FlawModels models = flaw_models_from_slots(nullptr, public_slot("flaw_inpainting", "apbn/inpainting_net.onnx"));
  models.detect = [&image, marked](std::span<const float>) -> std::expected<std::vector<float>, EngineError> {
    std::vector<float> map(static_cast<std::size_t>(kFlawDetectionSide * kFlawDetectionSide));
    for (std::size_t i = 0; i < map.size(); ++i) {
      const float x = (static_cast<float>(i % kFlawDetectionSide) + 0.5f) * image.width / kFlawDetectionSide;
      const float y = (static_cast<float>(i / kFlawDetectionSide) + 0.5f) * image.height / kFlawDetectionSide;
      map[i] = marked(x, y) ? 1.0f : 0.0f;
    }
    return map;
  };
  return models;
}

TEST(PublicFlawModels, RefilledBlemishesMatchTheCleanSkinWithoutARing) {
  for (const FaceCrop& face : real_face_crops()) {
    ASSERT_FALSE(face.image.pixels.empty()) << face.name;
    const std::vector<Spot> spots = spots_on(face.features);
    const Rgb8Image spotted = with_spots(face.image, spots);
    // The spots as the detector should mark them, so that the refill is judged alone.
    const auto marked = [&](float x, float y) {
      return std::ranges::any_of(spots, [&](const Spot& s) { return std::hypot(x - s.centre.x, y - s.centre.y) <= 1.3f * s.radius; });
    };
    const auto repaired = remove_face_flaws(spotted, with_marked_flaws(face.image, marked));
    ASSERT_TRUE(repaired) << face.name << ": " << repaired.error().text();
    int judged = 0;
    for (const Spot& s : spots) {
      // The refill can only bring the colour of the spot's border: where the clean skin under the spot
      // differs from its border (a crease, a highlight) no fill from the border matches it, so those
      // places are left out, and most must remain.
      LabSum under, ring;
      for_pixels(face.image, [&](float x, float y) { return std::hypot(x - s.centre.x, y - s.centre.y) <= 1.6f * s.radius; },
                 [&](int x, int y) {
                   const float r = std::hypot(x - s.centre.x, y - s.centre.y);
                   if (r <= s.radius) under.add(lab_at(face.image, x, y));
                   if (r > 1.3f * s.radius) ring.add(lab_at(face.image, x, y));
                 });
      if (delta_e(under.mean(), ring.mean()) > kEvenSkin) continue;
      ++judged;
      LabSum refilled, clean;
      double border = 0, skin = 0;
      int rim = 0, around = 0;
      for_pixels(face.image, [&](float x, float y) { return std::hypot(x - s.centre.x, y - s.centre.y) <= 3 * s.radius; },
                 [&](int x, int y) {
                   const float r = std::hypot(x - s.centre.x, y - s.centre.y);
                   if (r <= s.radius) refilled.add(lab_at(*repaired, x, y)), clean.add(lab_at(face.image, x, y));
                   if (std::abs(r - 1.3f * s.radius) <= 1.0f) border += gradient(*repaired, x, y), ++rim;
                   if (r > 1.5f * s.radius) skin += gradient(face.image, x, y), ++around;
                 });
      const std::string where = face.name + " spot r " + std::to_string(s.radius);
      EXPECT_LE(delta_e(refilled.mean(), clean.mean()), 3.0f) << where;
      EXPECT_LE(border / rim, 1.5 * std::max(skin / around, 1.0)) << where;
    }
    EXPECT_GE(judged, 3) << face.name;
  }
}

TEST(PublicFlawModels, ALargeMarkedPatchTakesTheColourOfTheSkinAroundIt) {
  // The face crop three times enlarged, as an export cuts it; a patch wider than a tile's coarsest cells.
  for (const FaceCrop& face : real_face_crops()) {
    if (face.name != "astronaut" && face.name != "grace hopper") continue;
    const Rgb8Image crop = scaled(face.image, 3.0f);
    const Disc patch{{3 * (face.features.left_eye.x + face.features.right_eye.x) / 2, 3 * face.features.nose.y},
                     0.55f * 3 * eye_distance(face.features)};
    const auto repaired = remove_face_flaws(crop, with_marked_flaws(crop, [&](float x, float y) { return patch.holds(x, y); }));
    ASSERT_TRUE(repaired) << face.name << ": " << repaired.error().text();
    LabSum refilled, around;
    for_pixels(crop, [&](float x, float y) { return std::hypot(x - patch.centre.x, y - patch.centre.y) <= 1.5f * patch.radius; },
               [&](int x, int y) {
                 const float r = std::hypot(x - patch.centre.x, y - patch.centre.y);
                 if (r <= 0.8f * patch.radius) refilled.add(lab_at(*repaired, x, y));
                 if (r > 1.2f * patch.radius) around.add(lab_at(crop, x, y));
               });
    const LabD50 fill = refilled.mean(), skin = around.mean();
    EXPECT_LE(delta_e(fill, skin), 8.0f) << face.name << ": fill L " << fill.l << " a " << fill.a << " b " << fill.b
                                         << ", skin L " << skin.l << " a " << skin.a << " b " << skin.b;
  }
}

}  // namespace
}  // namespace engine::testing
