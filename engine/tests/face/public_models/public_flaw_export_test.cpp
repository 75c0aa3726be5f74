// Flaw removal at the export's full size against the preview's 2000-pixel copy, through the face crops the
// retouch cuts and the measured flaw models a fresh install has: the export takes away the spots the
// preview takes away and paints nothing new on the skin. The astronaut and the three people of a group shot
// (5760 pixels wide in the export) were tuned on; the bearded man's portrait was kept apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "face/public_models/few_people_photos.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/public_retouch_faces.h"
#include "image/resample.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/retouch_face.h"

namespace engine::testing {
namespace {

constexpr uint32_t kPreviewSide = 2000;
constexpr float kExportScale = 3.0f;  // the export's photo, three times the preview's

struct ExportCase {
  std::string name;
  Rgb8Image photo;
  FaceBox face;  // in the photo
};

Rgb8Image resized(const Rgb8Image& image, uint32_t width, uint32_t height) {
  return {width, height, resample_u8(image.pixels, image.width, image.height, 3, width, height, ResampleFilter::Lanczos3)};
}

// The face's crop after flaw removal, or the crop itself when nothing was removed.
struct Repaired {
  Rgb8Image crop;
  FaceCropRect rect;
};
Repaired repaired_crop(const Rgb8Image& photo, const FaceBox& box) {
  RetouchFace face;
  face.box = box;
  const std::optional<FaceCache> cache = session_face_precompute(photo, face);
  EXPECT_TRUE(cache);
  if (!cache) return {};
  return {cache->roi_flaw_removed ? *cache->roi_flaw_removed : cache->roi_rgb, face_crop_rect(box, photo.width, photo.height)};
}

float mean_delta_e(const Rgb8Image& a, const Rgb8Image& b, const Disc& d) {
  LabSum sa, sb;
  for_disc_pixels(a, d, [&](int x, int y) {
    sa.add(lab_at(a, x, y));
    sb.add(lab_at(b, x, y));
  });
  return delta_e(sa.mean(), sb.mean());
}

TEST(PublicFlawModels, TheExportRemovesWhatThePreviewRemovesAndAddsNoBlotch) {
  load_public_face_models();
  ASSERT_TRUE(public_slot("flaw_detection", "apbn/detection_unet_fp16.onnx"));
  ASSERT_TRUE(public_slot("flaw_inpainting", "apbn/inpainting_net.onnx"));
  std::vector<ExportCase> cases{
      {"astronaut (tuned)", read_real_photo(skimage_photo("astronaut.png")), kAstronautFace},
      {"bearded man (kept apart)", read_real_photo(opencv_doc_photo("230501201_1.jpg")), {185, 200, 300, 390}},
  };
  // Three people in front of a wall of photos.
  const FewPeopleSources sources;
  for (const FewPeoplePicture& picture : few_people_pictures(sources)) {
    if (picture.name != "three_people") continue;
    for (std::size_t i = 0; i < picture.shot.faces.size(); ++i)
      cases.push_back({"three people, face " + std::to_string(i + 1) + " (tuned)", picture.shot.image, picture.shot.faces[i]});
  }
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Rgb8Image& read = c.photo;
    const float to_preview = static_cast<float>(kPreviewSide) / static_cast<float>(std::max(read.width, read.height));
    const Rgb8Image clean_preview = scaled(read, to_preview);
    const FaceBox preview_box = scaled_box(c.face, to_preview);
    std::vector<FacePoint> mesh = mesh_of_face(read, c.face);
    ASSERT_FALSE(mesh.empty());
    for (FacePoint& p : mesh) p = {p.x * to_preview, p.y * to_preview};
    // The spots are painted on the full-size photo, and the preview is its copy, as the app makes it.
    const Rgb8Image clean_export = scaled(clean_preview, kExportScale);
    // Spots of the size they have on the tuned crops, relative to the eye distance.
    const float spot_scale = eye_distance(mesh_features(mesh)) / eye_distance(kAstronautFeatures);
    std::vector<Spot> spots = spots_on(mesh_features(mesh));
    spots.push_back({mesh[kMeshNoseSide], 3.0f, true});
    for (Spot& s : spots) s.radius *= spot_scale;
    std::vector<Spot> export_spots;
    for (const Spot& s : spots) export_spots.push_back({{s.centre.x * kExportScale, s.centre.y * kExportScale}, s.radius * kExportScale, s.red});
    const Rgb8Image spotted_export = with_spots(clean_export, export_spots);
    const Rgb8Image spotted_preview = resized(spotted_export, clean_preview.width, clean_preview.height);

    const Repaired preview = repaired_crop(spotted_preview, preview_box);
    const Repaired full = repaired_crop(spotted_export, scaled_box(preview_box, kExportScale));
    const Rgb8Image export_seen = resized(full.crop, preview.rect.width, preview.rect.height);
    const Rgb8Image clean = cropped(clean_preview, preview.rect.x, preview.rect.y, preview.rect.width, preview.rect.height);
    const Rgb8Image spotted = cropped(spotted_preview, preview.rect.x, preview.rect.y, preview.rect.width, preview.rect.height);
    const FacePoint origin{static_cast<float>(preview.rect.x), static_cast<float>(preview.rect.y)};
    for (const Spot& s : spots) {
      const Disc d{{s.centre.x - origin.x, s.centre.y - origin.y}, s.radius};
      const float left_in_preview = mean_delta_e(preview.crop, clean, d);
      const float left_in_export = mean_delta_e(export_seen, clean, d);
      std::printf("%s spot r %.0f at %.0f,%.0f: spotted %.1f, preview %.1f, export %.1f\n", c.name.c_str(), s.radius,
                  d.centre.x, d.centre.y, mean_delta_e(spotted, clean, d), left_in_preview, left_in_export);
      // A spot left is 7 to 11 away from the clean skin; what the preview takes away the export does too.
      EXPECT_LE(left_in_export, left_in_preview + 3.0f) << "spot at " << d.centre.x << "," << d.centre.y;
    }
    // No new blotch: away from the spots, the export's skin stays the preview's, window by window.
    const float reach = 0.25f * eye_distance(mesh_features(mesh));
    float worst = 0;
    for (float y = reach; y + reach < clean.height; y += reach / 2) {
      for (float x = reach; x + reach < clean.width; x += reach / 2) {
        const Disc w{{x, y}, reach / 2};
        const bool on_spot = std::ranges::any_of(spots, [&](const Spot& s) {
          return std::hypot(x - (s.centre.x - origin.x), y - (s.centre.y - origin.y)) < reach / 2 + 2 * s.radius;
        });
        if (!on_spot) worst = std::max(worst, mean_delta_e(export_seen, preview.crop, w));
      }
    }
    std::printf("%s: worst window off the spots %.1f\n", c.name.c_str(), worst);
    EXPECT_LE(worst, 3.0f);
  }
}

}  // namespace
}  // namespace engine::testing
