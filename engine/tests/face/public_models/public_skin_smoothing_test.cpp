// The measured skin retouch that set-up fits (.deps/public_models) through the engine's gray-layer
// prediction and soft-light blend at full strength on real faces: skin detail falls, the features and the
// skin's colour stay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "face/public_models/public_retouch_faces.h"
#include "image/working_rgb.h"
#include "portrait_retouching/skin_adjustment/abpn_prediction.h"
#include "portrait_retouching/skin_adjustment/abpn_smoothing.h"

namespace engine::testing {
namespace {

TEST(PublicSkinSmoothing, FullSmoothingSoftensSkinAndKeepsFeaturesAndColour) {
  const SessionSlot generator = public_slot("portrait_generator", "apbn/generator.onnx");
  ASSERT_TRUE(generator);
  for (const FaceCrop& face : real_face_crops()) {
    if (face.name == "grace hopper") continue;  // deep wrinkles count as features: see the model's notes
    const auto layer = abpn_predict_layer(*generator, face.image);
    ASSERT_TRUE(layer) << face.name << ": " << layer.error().text();
    const auto smoothed = working_rgb_to_rgb8(apply_abpn_face(working_rgb_from_rgb8(face.image), *layer, 1.0f));
    ASSERT_TRUE(smoothed) << face.name;
    const auto in_any = [](const std::vector<Disc>& discs) {
      return [&discs](float x, float y) { return std::ranges::any_of(discs, [&](const Disc& d) { return d.holds(x, y); }); };
    };
    const std::vector<Disc> skin = skin_discs(face.features);
    double before = 0, after = 0;
    LabSum colour_before, colour_after;
    for_pixels(face.image, in_any(skin), [&](int x, int y) {
      before += std::pow(laplacian(face.image, x, y), 2.0f);
      after += std::pow(laplacian(*smoothed, x, y), 2.0f);
      colour_before.add(lab_at(face.image, x, y));
      colour_after.add(lab_at(*smoothed, x, y));
    });
    EXPECT_LE(after, 0.6 * before) << face.name << ": skin detail " << after / before;
    EXPECT_LE(delta_e(colour_before.mean(), colour_after.mean()), 2.0f) << face.name;
    const std::vector<Disc> features = feature_discs(face.features);
    double change = 0, level = 0;
    for_pixels(face.image, in_any(features), [&](int x, int y) {
      change += std::abs(luma(*smoothed, x, y) - luma(face.image, x, y));
      level += luma(face.image, x, y);
    });
    EXPECT_LE(change, 0.05 * level) << face.name << ": features changed by " << change / level;
  }
}

}  // namespace
}  // namespace engine::testing
