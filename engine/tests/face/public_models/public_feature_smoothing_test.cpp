// Full skin smoothing through stage A on real faces, with the measured models a fresh install has (the
// public detector, the face parts model, the portrait generator): the skin loses its fine detail while the
// eyes, brows, lips, teeth and the hair in the face's crop keep theirs. The astronaut and Grace Hopper are
// the faces the models were tuned on; the two opencv-doc portraits (a smile with teeth and curly fair hair,
// blue eyes and a beard) were kept apart.

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "face/public_models/mesh_regions.h"
#include "face/public_models/public_face_models.h"
#include "face/public_models/public_retouch_faces.h"
#include "portrait_retouching/facade/build_inference_cache.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/pipeline/stage_a.h"
#include "portrait_retouching/orchestration/pipeline_context.h"
#include "portrait_retouching/orchestration/retouch_face.h"

namespace engine::testing {
namespace {

// Regions of fewer pixels say too little about detail (a closed mouth's opening).
constexpr std::size_t kFewestPixels = 40;

struct SmoothingCase {
  std::string name;
  std::string photo;
  FaceBox face;
  bool judge_skin;  // deep wrinkles read as features, not as skin to flatten
  float scale = 1.0f;  // below 1: the face at the size a group photo gives it
};

// The Laplacian energy of `image` over `region`, clipped to the face's crop.
double detail(const Rgb8Image& image, const PixelRegion& region, const FaceCropRect& crop) {
  double sum = 0;
  for (uint32_t y = crop.y; y < crop.y + crop.height; ++y)
    for (uint32_t x = crop.x; x < crop.x + crop.width; ++x)
      if (region.inside[std::size_t{y} * region.width + x])
        sum += std::pow(laplacian(image, static_cast<int>(x), static_cast<int>(y)), 2.0f);
  return sum;
}

std::size_t pixels_in(const PixelRegion& region, const FaceCropRect& crop) {
  std::size_t n = 0;
  for (uint32_t y = crop.y; y < crop.y + crop.height; ++y)
    for (uint32_t x = crop.x; x < crop.x + crop.width; ++x) n += region.inside[std::size_t{y} * region.width + x];
  return n;
}

// The cheeks below the eyes, found from the face mesh: skin away from every feature (and from a beard).
PixelRegion cheeks(std::span<const FacePoint> mesh, uint32_t width, uint32_t height) {
  const std::vector<Disc> discs = skin_discs(mesh_features(mesh));
  PixelRegion region{width, height, std::vector<bool>(std::size_t{width} * height)};
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      region.inside[std::size_t{y} * width + x] = discs[0].holds(x, y) || discs[1].holds(x, y);
  return region;
}

Rgb8Image smoothed_by_stage_a(const Rgb8Image& photo, const DetectedFace& found) {
  RetouchInferenceCache cache =
      build_session_inference_cache(loaded_retouch_models(), photo, {retouch_face_from_detection(found)});
  EXPECT_TRUE(cache.faces.size() == 1 && cache.faces[0].parsing) << "no face parsing";
  PipelineContext context = make_pipeline_context(working_rgb_from_rgb8(photo), std::move(cache), false);
  RetouchParams params;
  params.retouch_degree = 1.0f;
  auto smoothed = run_stage_a(params, context);
  EXPECT_TRUE(smoothed) << (smoothed ? "" : smoothed.error().text());
  if (!smoothed) return photo;
  auto bytes = working_rgb_to_rgb8(*smoothed);
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : photo;
}

TEST(PublicSkinSmoothing, StageAFlattensSkinAndKeepsEveryFeatureOnRealFaces) {
  load_public_face_models();
  ASSERT_TRUE(public_model<ModelKind::generic>("face_parsing", "face_parsing/face_parser_fp16.onnx"));
  ASSERT_TRUE(public_slot("portrait_generator", "apbn/generator.onnx"));
  const std::vector<SmoothingCase> cases{
      {"astronaut (tuned)", skimage_photo("astronaut.png"), kAstronautFace, true},
      {"grace hopper (tuned)", facedetect_photo("grace_hopper_512x512.jpg"), kHopperFace, false},
      {"smiling man (kept apart)", opencv_doc_photo("227943776_1.jpg"), {145, 110, 150, 180}, true},
      {"bearded man (kept apart)", opencv_doc_photo("230501201_1.jpg"), {185, 200, 300, 390}, true},
      {"smiling man in a group's size (kept apart)", opencv_doc_photo("227943776_1.jpg"), {145, 110, 150, 180}, true, 0.6f},
      {"bearded man in a group's size (kept apart)", opencv_doc_photo("230501201_1.jpg"), {185, 200, 300, 390}, true, 0.35f},
  };
  for (const SmoothingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Rgb8Image photo = scaled(read_real_photo(c.photo), c.scale);
    const FaceBox truth = scaled_box(c.face, c.scale);
    const std::vector<DetectedFace> faces = detect_with_public_detector(photo);
    const DetectedFace* found = face_on(faces, truth);
    ASSERT_NE(found, nullptr) << boxes_of(faces);
    const std::vector<FacePoint> mesh = mesh_of_face(photo, truth);
    ASSERT_FALSE(mesh.empty());
    const FaceCropRect crop = face_crop_rect(retouch_face_from_detection(*found).box, photo.width, photo.height);
    const Rgb8Image smoothed = smoothed_by_stage_a(photo, *found);

    const auto part = [&](MeshPart p) { return mesh_polygon(mesh, mesh_contour(p), photo.width, photo.height); };
    const PixelRegion skin = cheeks(mesh, photo.width, photo.height);
    const std::vector<std::pair<std::string, PixelRegion>> features{
        {"eye a", part(MeshPart::eye_a)},     {"eye b", part(MeshPart::eye_b)},
        {"brow a", part(MeshPart::brow_a)},   {"brow b", part(MeshPart::brow_b)},
        {"lips", part(MeshPart::lips)},       {"teeth", part(MeshPart::mouth_opening)},
        {"hair", person_regions(photo, mesh).hair},
    };
    const double skin_kept = detail(smoothed, skin, crop) / detail(photo, skin, crop);
    if (c.judge_skin) {
      EXPECT_LE(skin_kept, 0.6) << "skin detail kept";
    }
    std::string figures = "skin " + std::to_string(skin_kept);
    for (const auto& [name, region] : features) {
      if (pixels_in(region, crop) < kFewestPixels) continue;
      const double kept = detail(smoothed, region, crop) / detail(photo, region, crop);
      figures += ", " + name + " " + std::to_string(kept);
      EXPECT_GE(kept, 0.95) << name << " detail kept";
    }
    std::printf("%s: %s\n", c.name.c_str(), figures.c_str());
  }
}

}  // namespace
}  // namespace engine::testing
