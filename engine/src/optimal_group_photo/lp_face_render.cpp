/*
 * Wraps the model calls around a face crop and passes their errors on. A crop becomes a network
 * input and a content key, keypoints are corrected and rendered by the generator, and the rendered
 * face goes back into the photo through the matrices of the crop it was made from. Nothing is kept
 * between calls here.
 */
#include "optimal_group_photo/lp_face_render.h"

#include <tbb/parallel_invoke.h>

#include <utility>

#include "live_portrait/lp_feature_caches.h"
#include "live_portrait/lp_keypoints.h"
#include "live_portrait/lp_model_steps.h"
#include "models/registry/loaded_models.h"

namespace engine {

namespace {

constexpr float kLpPasteMargin = 2.0f;

}  // namespace

std::expected<std::shared_ptr<LivePortraitModel>, EngineError> require_live_portrait_pack(
    std::string_view missing_text) {
  auto pack = get_loaded_model_as<ModelKind::live_portrait>(kLivePortraitModelId);
  if (!pack) return std::unexpected(lp_error(std::string(missing_text)));
  return pack;
}

EngineError lp_error(std::string text) { return EngineError{std::move(text), {}}; }

std::expected<LpFaceInput, EngineError> lp_face_input(const Rgb8Image& photo, FacePoint centre, float size,
                                                      float angle) {
  auto crop = lp_crop_matrix(photo, centre, size, kFaceCropSide, angle);
  if (!crop) return std::unexpected(std::move(crop.error()));
  return lp_face_input(std::move(*crop));
}

LpFaceInput lp_face_input(CropTransform crop) {
  LpArray net_input;
  uint64_t key = 0;
  // Both only read the crop: the key's serial hash runs while the network input is resampled.
  tbb::parallel_invoke([&] { net_input = lp_net_input(crop.crop); }, [&] { key = lp_image_cache_key(crop.crop); });
  // Reached only when both tasks are done, so moving the crop cannot pull it from under them.
  return LpFaceInput{std::move(crop), std::move(net_input), key};
}

std::expected<LpArray, EngineError> lp_stitched_driving(LivePortraitModel& pack, const LpArray& source_kp,
                                                        const LpArray& driving_kp) {
  // The model returns a correction, not keypoints; it is computed from both sets and applied to
  // the driving ones alone.
  auto stitching = lp_stitch_keypoints(*pack.part(LivePortraitPart::stitching), source_kp, driving_kp);
  if (!stitching) return std::unexpected(std::move(stitching.error()));
  return lp_apply_stitching_delta(driving_kp, *stitching);
}

std::expected<Rgb8Image, EngineError> lp_generated_face(LivePortraitModel& pack, const LpArray& volume,
                                                        const LpArray& driving_kp, const LpArray& source_kp) {
  auto face = lp_generate_face(*pack.part(LivePortraitPart::generator), volume, driving_kp, source_kp);
  if (!face) return std::unexpected(std::move(face.error()));
  return lp_output_to_rgb(*face);
}

LpPastedFace lp_paste_generated_face(const Rgb8Image& face, const Rgb8Image& photo, const CropTransform& crop,
                                     float sharpen_amount) {
  const AffineMatrix to_crop = affine_rows(crop.to_crop);
  // The rectangle needs the crop-to-photo matrix; the mask and the paste need the opposite one,
  // from photo to crop. The mask must have the rectangle's size and origin, so the rectangle comes
  // first.
  const PasteRoi roi = paste_roi_bounds(affine_rows(crop.to_photo), photo.width, photo.height, kLpPasteMargin);
  RoiMask mask = warp_mask_template_to_roi(static_cast<int32_t>(roi.x), static_cast<int32_t>(roi.y), roi.width,
                                           roi.height, to_crop);
  Rgb8Image fused = paste_face_into_photo(face, photo, to_crop, mask, roi, sharpen_amount);
  return {std::move(fused), std::move(mask), roi};
}

// Row-major: the dropped last row is 0, 0, 1 for an affine matrix, so nothing is lost.
AffineMatrix affine_rows(const Matrix3& m) { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }

}  // namespace engine
