// The measured skin model follows the photo's own light: on real portraits under warm indoor, cool and flash
// casts and darkened, the skin drawn by hand stays skin and the eyes, lips and clothes drawn by hand stay out.
// The model was tuned on the astronaut and Grace Hopper; the two opencv-doc portraits were kept apart.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "face/public_models/hand_drawn_regions.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/shared/skin_mask.h"

namespace engine::testing {
namespace {

std::vector<float> light_skin_mask(const Rgb8Image& photo) {
  InferenceNeeds needs;
  needs.skin_segmentation = true;
  const RetouchInferenceCache cache = build_inference_cache(loaded_retouch_models(), photo, {}, needs);
  if (!cache.skin_seg) return {};
  auto mask = skin_mask_from_segmentation(*cache.skin_seg, photo.width, photo.height);
  return mask ? mask->values : std::vector<float>{};
}

struct Light {
  const char* name;
  std::array<float, 3> gains;
};

// Least share of the hand-drawn skin taken, most share of each other region.
constexpr float kHandDrawnSkinFound = 0.7f;
const std::vector<std::pair<std::string, float>> kHandDrawnMostTaken = {{"eyes", 0.35f}, {"lips", 0.15f}, {"clothes", 0.15f}};

TEST(PublicSkinModel, FollowsThePhotosOwnLightAndLeavesEyesLipsAndClothesOut) {
  load_public_face_models();
  ASSERT_TRUE(public_model<ModelKind::generic>("skin_seg", "apbn/skin_segmentation.onnx"));
  const std::vector<std::pair<std::string, std::string>> photos = {
      {"astronaut.png", skimage_photo("astronaut.png")},
      {"grace_hopper_512x512.jpg", facedetect_photo("grace_hopper_512x512.jpg")},
      {"227943776_1.jpg", opencv_doc_photo("227943776_1.jpg")},
      {"230501201_1.jpg", opencv_doc_photo("230501201_1.jpg")},
  };
  const std::vector<Light> lights = {{"as shot", {1.0f, 1.0f, 1.0f}},     {"warm indoor", {1.1f, 0.93f, 0.62f}},
                                     {"cool", {0.78f, 0.95f, 1.15f}},      {"flash", {1.08f, 1.08f, 1.2f}},
                                     {"darkened", {0.55f, 0.55f, 0.55f}}};
  for (const auto& [name, path] : photos) {
    const Rgb8Image original = read_real_photo(path);
    const auto regions = hand_drawn_regions(name, original.width, original.height);
    ASSERT_TRUE(regions.contains("skin")) << name;
    for (const Light& light : lights) {
      SCOPED_TRACE(name + " " + light.name);
      const std::vector<float> skin = light_skin_mask(tinted(original, light.gains));
      ASSERT_EQ(skin.size(), size_t{original.width} * original.height);
      EXPECT_GE(share_at_least_half(skin, regions.at("skin")), kHandDrawnSkinFound);
      for (const auto& [what, most] : kHandDrawnMostTaken) EXPECT_LE(share_at_least_half(skin, regions.at(what)), most) << what;
    }
  }
}

}  // namespace
}  // namespace engine::testing
