// The measured skin model follows the photo's own light: on real portraits under warm indoor, cool and flash
// casts and darkened, the skin drawn by hand stays skin and the eyes, lips, hair, clothes and background drawn
// by hand stay out; whitening under that mask lightens the skin, not the eyes. The model was tuned on the
// astronaut and Grace Hopper; the two opencv-doc portraits were kept apart.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "face/public_models/hand_drawn_regions.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/orchestration/pipeline_context.h"
#include "portrait_retouching/orchestration/skin_color_pass.h"
#include "portrait_retouching/shared/skin_mask.h"

namespace engine::testing {
namespace {

RetouchInferenceCache skin_cache(const Rgb8Image& photo) {
  InferenceNeeds needs;
  needs.skin_segmentation = true;
  return build_inference_cache(loaded_retouch_models(), photo, {}, needs);
}

std::vector<float> light_skin_mask(const Rgb8Image& photo) {
  const RetouchInferenceCache cache = skin_cache(photo);
  if (!cache.skin_seg) return {};
  auto mask = skin_mask_from_segmentation(*cache.skin_seg, photo.width, photo.height);
  return mask ? mask->values : std::vector<float>{};
}

// Least share of the hand-drawn skin taken, most share of each other region. The hair drawn on the men kept
// apart runs over their hairlines and a goatee with the chin's skin in it.
constexpr float kHandDrawnSkinFound = 0.7f;
const std::vector<std::pair<std::string, float>> kHandDrawnMostTaken = {
    {"eyes", 0.15f}, {"lips", 0.15f}, {"hair", 0.3f}, {"clothes", 0.15f}, {"background", 0.05f}};

TEST(PublicSkinModel, FollowsThePhotosOwnLightAndLeavesEyesLipsHairAndBackgroundOut) {
  load_public_face_models();
  ASSERT_TRUE(public_model<ModelKind::generic>("skin_seg", "apbn/skin_segmentation.onnx"));
  for (const auto& [name, path] : hand_drawn_photos()) {
    const Rgb8Image original = read_real_photo(path);
    const auto regions = hand_drawn_regions(name, original.width, original.height);
    ASSERT_TRUE(regions.contains("skin")) << name;
    for (const Light& light : kLights) {
      SCOPED_TRACE(name + " " + light.name);
      const std::vector<float> skin = light_skin_mask(tinted(original, light.gains));
      ASSERT_EQ(skin.size(), size_t{original.width} * original.height);
      EXPECT_GE(share_at_least_half(skin, regions.at("skin")), kHandDrawnSkinFound);
      for (const auto& [what, most] : kHandDrawnMostTaken) EXPECT_LE(share_at_least_half(skin, regions.at(what)), most) << what;
    }
  }
}

// CIE L* of an sRGB byte triple (D65).
double lightness(const uint8_t* rgb) {
  const auto linear = [](uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double y = 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
  return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

// The mean rise of L* from `before` to `after` over `region`.
double lightness_rise(const Rgb8Image& before, const Rgb8Image& after, const PixelRegion& region) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = 0; i < region.inside.size(); ++i) {
    if (!region.inside[i]) continue;
    sum += lightness(&after.pixels[3 * i]) - lightness(&before.pixels[3 * i]);
    ++n;
  }
  return n ? sum / static_cast<double>(n) : 0.0;
}

Rgb8Image whitened(const Rgb8Image& photo, float degree) {
  PipelineContext context = make_pipeline_context(working_rgb_from_rgb8(photo), skin_cache(photo), false);
  RetouchParams params;
  params.skin_whitening_degree = degree;
  auto image = whiten_and_brighten_skin(context, working_rgb_from_rgb8(photo), params);
  EXPECT_TRUE(image) << (image ? "" : image.error());
  if (!image) return photo;
  auto bytes = working_rgb_to_rgb8(*image);
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : photo;
}

// Whitening at 80 lightens the skin drawn by hand by at least this many L*, and each feature by at most its
// share of what the skin gains (the lips' edge takes some of the skin's).
constexpr double kSkinRise = 5.0;
const std::vector<std::pair<const char*, double>> kFeatureRiseShare = {{"eyes", 0.3}, {"lips", 0.4}};

TEST(PublicSkinModel, WhiteningLightensTheSkinAndLeavesTheEyesAndLips) {
  load_public_face_models();
  ASSERT_TRUE(public_model<ModelKind::generic>("skin_seg", "apbn/skin_segmentation.onnx"));
  for (const auto& [name, path] : hand_drawn_photos()) {
    const Rgb8Image original = read_real_photo(path);
    const auto regions = hand_drawn_regions(name, original.width, original.height);
    ASSERT_TRUE(regions.contains("skin")) << name;
    for (const Light& light : {kLights[0], kLights[1], kLights[2]}) {
      SCOPED_TRACE(name + " " + light.name);
      const Rgb8Image photo = tinted(original, light.gains);
      const Rgb8Image after = whitened(photo, 0.8f);
      const double skin = lightness_rise(photo, after, regions.at("skin"));
      EXPECT_GE(skin, kSkinRise);
      for (const auto& [what, share] : kFeatureRiseShare) {
        EXPECT_LE(lightness_rise(photo, after, regions.at(what)), share * skin) << what;
      }
    }
  }
}

}  // namespace
}  // namespace engine::testing
