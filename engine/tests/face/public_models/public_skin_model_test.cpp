// The measured skin model as set-up fits it, through the retouch's inference cache and skin mask on real
// photos and their darkened and mirrored copies: the face's skin (the mesh's oval less eyes, brows and lips)
// is skin, the hair above the face, the clothes and the background are not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "face/public_models/mesh_regions.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/real_photos.h"
#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/shared/skin_mask.h"

namespace engine::testing {
namespace {

constexpr float kSkinFound = 0.9f;
constexpr float kOtherTaken = 0.1f;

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

TEST(PublicSkinModel, FindsTheFaceSkinAndLeavesHairClothesAndBackgroundOut) {
  load_public_face_models();
  ASSERT_TRUE(public_model<ModelKind::generic>("skin_seg", "apbn/skin_segmentation.onnx"));
  const Rgb8Image astronaut = read_real_photo(skimage_photo("astronaut.png"));
  const Rgb8Image hopper = read_real_photo(facedetect_photo("grace_hopper_512x512.jpg"));
  struct Case {
    std::string name;
    Rgb8Image photo;
    FaceBox face;
  };
  const std::vector<Case> cases = {
      {"astronaut", astronaut, kAstronautFace},
      {"astronaut darkened", brightened(astronaut, 0.55f), kAstronautFace},
      {"astronaut mirrored", mirrored(astronaut), mirrored_box(kAstronautFace, astronaut.width)},
      {"hopper", hopper, kHopperFace},
      {"hopper darkened", brightened(hopper, 0.55f), kHopperFace},
      {"hopper mirrored", mirrored(hopper), mirrored_box(kHopperFace, hopper.width)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<FacePoint> mesh = mesh_of_face(c.photo, c.face);
    ASSERT_EQ(mesh.size(), 478u);
    const std::vector<float> skin = retouch_skin_mask(c.photo);
    ASSERT_EQ(skin.size(), size_t{c.photo.width} * c.photo.height);
    const PixelRegion face_skin = face_skin_region(mesh, c.photo.width, c.photo.height);
    ASSERT_GT(face_skin.count(), 3000u);
    EXPECT_GE(share_at_least_half(skin, face_skin), kSkinFound);
    const PersonRegions regions = person_regions(c.photo, mesh);
    for (const auto& [what, region] : {std::pair{"hair", &regions.hair}, std::pair{"clothes", &regions.clothes},
                                       std::pair{"background", &regions.background}}) {
      ASSERT_GT(region->count(), 2000u) << what;
      EXPECT_LE(share_at_least_half(skin, *region), kOtherTaken) << what;
    }
  }
}

}  // namespace
}  // namespace engine::testing
