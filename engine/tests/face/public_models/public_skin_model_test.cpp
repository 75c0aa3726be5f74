// The measured skin model as set-up fits it, through the retouch's inference cache and skin mask on real
// photos and their darkened and mirrored copies: the face's skin drawn by hand is skin, the hair, clothes and
// background drawn by hand are not.
#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "face/public_models/hand_drawn_regions.h"
#include "face/public_models/mesh_regions.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/shared/skin_mask.h"

namespace engine::testing {
namespace {

// The face's skin drawn by hand holds the lids and the skin beside the brows and lips, which the mask leaves
// out with a margin for the face mesh's error and the engine's blur of the mask.
constexpr float kSkinFound = 0.7f;
const std::vector<std::pair<const char*, float>> kOtherTaken = {{"hair", 0.15f}, {"clothes", 0.1f}, {"background", 0.1f}};

// The skin mask the retouch stages read, at the photo's size.
std::vector<float> retouch_skin_mask(const Rgb8Image& photo) {
  InferenceNeeds needs;
  needs.skin_segmentation = true;
  const RetouchInferenceCache cache = build_inference_cache(loaded_retouch_models(), photo, {}, needs);
  EXPECT_TRUE(cache.skin_seg) << "no skin map";
  if (!cache.skin_seg) return {};
  auto mask = skin_mask_from_segmentation(*cache.skin_seg, photo.width, photo.height);
  EXPECT_TRUE(mask) << (mask ? "" : mask.error());
  return mask ? mask->values : std::vector<float>{};
}

PixelRegion mirrored_region(const PixelRegion& region) {
  PixelRegion out = region;
  for (uint32_t y = 0; y < region.height; ++y) {
    for (uint32_t x = 0; x < region.width; ++x) {
      out.inside[size_t{y} * region.width + x] = region.inside[size_t{y} * region.width + region.width - 1 - x];
    }
  }
  return out;
}

// The face's skin drawn by hand (below a fringe, beside the ears) less the eyes, brows and lips drawn by hand,
// and the hair (a fringe with it), clothes and background drawn by hand.
TEST(PublicSkinModel, FindsTheFaceSkinAndLeavesHairClothesAndBackgroundOut) {
  load_public_face_models();
  ASSERT_TRUE(public_model<ModelKind::generic>("skin_seg", "apbn/skin_segmentation.onnx"));
  const std::vector<HandDrawnPhoto> photos = hand_drawn_photos();
  for (const auto& [name, path] : std::span(photos).first(2)) {
    const Rgb8Image original = read_real_photo(path);
    std::map<std::string, PixelRegion> drawn = hand_drawn_regions(name, original.width, original.height);
    ASSERT_TRUE(drawn.contains("face_skin")) << name;
    drawn["face_skin"] = without(without(without(drawn.at("face_skin"), drawn.at("eyes")), drawn.at("brows")),
                                 drawn.at("lips"));
    struct Copy {
      std::string what;
      Rgb8Image photo;
      bool mirror;
    };
    for (const Copy& copy : {Copy{"as shot", original, false}, Copy{"darkened", brightened(original, 0.55f), false},
                             Copy{"mirrored", mirrored(original), true}}) {
      SCOPED_TRACE(name + " " + copy.what);
      const std::vector<float> skin = retouch_skin_mask(copy.photo);
      ASSERT_EQ(skin.size(), size_t{original.width} * original.height);
      const auto region = [&](const std::string& what) {
        return copy.mirror ? mirrored_region(drawn.at(what)) : drawn.at(what);
      };
      EXPECT_GE(share_at_least_half(skin, region("face_skin")), kSkinFound);
      for (const auto& [what, most] : kOtherTaken) EXPECT_LE(share_at_least_half(skin, region(what)), most) << what;
    }
  }
}

}  // namespace
}  // namespace engine::testing
