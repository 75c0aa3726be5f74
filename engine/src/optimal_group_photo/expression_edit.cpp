/*
 * Re-animates one face of a photo from slider values and returns the edited photo or a JPEG of the
 * changed rectangle. The previews first load a base, whose image, face and crop points share one
 * coordinate space, then call expression_edit_face. That looks in the output cache and, on a miss,
 * runs the model steps: crop, motion, keypoints, appearance, generated face, paste. Motion and
 * appearance have caches of their own, keyed by the crop, so an edit that misses the output cache
 * can still reuse them.
 */
#include "optimal_group_photo/expression_edit.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "image/image_crop.h"
#include "live_portrait/face_crop.h"
#include "live_portrait/lp_driving_keypoints.h"
#include "live_portrait/lp_feature_caches.h"
#include "live_portrait/lp_keypoints.h"
#include "live_portrait/roi_preview.h"
#include "optimal_group_photo/lp_face_render.h"
#include "optimal_group_photo/lp_landmark_warmup.h"
#include "runtime/file_mtime_key.h"
#include "runtime/logging.h"
#include "runtime/no_destructor.h"

namespace engine {

namespace {

constexpr std::string_view kExprEditLabel = "表情编辑";
constexpr std::string_view kExprPackMissing = "LivePortrait 未加载";

// A poisoned lock counts as a miss: the edit is computed again instead of failing.
std::optional<SharedExprEditResult> expr_edit_cached(const std::string& key) {
  auto guard = expr_edit_output_cache().lock();
  if (guard.poisoned()) return std::nullopt;
  auto hit = guard->get(key);
  if (hit) log_info(kLpLogModule, "[ogp] expr_edit_output cache hit");
  return hit;
}

// With a poisoned lock the result is simply not kept; the caller still returns it.
void expr_edit_store(const std::string& key, const SharedExprEditResult& result) {
  auto guard = expr_edit_output_cache().lock();
  if (!guard.poisoned()) guard->put(key, result);
}

// The face's own motion with the sliders applied: the driving and source keypoints, stitched.
struct ExprKeypoints {
  // Keypoints with the sliders and new angles applied, after stitching against the source.
  LpArray driving;
  // Keypoints of the unedited motion, the reference that the driving ones are compared with.
  LpArray source;
};

// Driving and source keypoints both start from the same motion, so they differ by the sliders, the
// changed head angles and the stitching. The face's own angles are read first because the controls
// adjust them instead of replacing them.
std::expected<ExprKeypoints, EngineError> expr_edit_keypoints(LivePortraitModel& pack, const LpMotion& motion,
                                                              const ExpressionControls& controls) {
  const auto face_angles = lp_motion_angles(motion);
  if (!face_angles) return std::unexpected(lp_error(face_angles.error()));
  const HeadAngles angles = expression_angles(*face_angles, controls);
  const auto rotation = lp_rotation_matrix(angles.pitch, angles.yaw, angles.roll);
  auto driving = lp_expression_driving_keypoints(motion, expression_offsets(controls), rotation);
  if (!driving) return std::unexpected(lp_error(std::move(driving.error())));
  auto source = lp_transform_keypoints(motion);
  if (!source) return std::unexpected(lp_error(std::move(source.error())));
  // Needs both finished sets, so it comes last; its result takes the place of the raw driving
  // keypoints.
  auto stitched = lp_stitched_driving(pack, *source, *driving);
  if (!stitched) return std::unexpected(std::move(stitched.error()));
  return ExprKeypoints{std::move(*stitched), std::move(*source)};
}

std::expected<ExprEditResult, EngineError> expr_edit_run(LivePortraitModel& pack, const Rgb8Image& image,
                                                         const LpCropPoints& crop_points, float sharpen_amount,
                                                         const ExpressionControls& controls) {
  // The clamped factor sets how much around the face is cut out, and so also the area that is
  // pasted back.
  const float crop_scale = clamp_crop_scale(controls.crop_factor);
  const FaceAnchor anchor = face_anchor_from_landmarks(crop_points.crop_points(), crop_scale, kFaceCropVerticalShift);
  // Gives the network input, the key for the two feature caches and the crop needed for pasting
  // back. No slider offset enters here, so moving a slider that leaves the crop alone keeps the
  // same input.
  auto input = lp_face_input(image, {anchor.centre_x, anchor.centre_y}, anchor.width, anchor.angle);
  if (!input) return std::unexpected(std::move(input.error()));
  auto motion = lp_motion_cached(*pack.part(LivePortraitPart::motion_extractor), input->net_input, input->key);
  if (!motion) return std::unexpected(std::move(motion.error()));
  auto keypoints = expr_edit_keypoints(pack, *motion, controls);
  if (!keypoints) return std::unexpected(std::move(keypoints.error()));
  // Fetched after the keypoints, so a keypoint failure returns before this network has to run.
  auto volume =
      lp_appearance_cached(*pack.part(LivePortraitPart::appearance_feature_extractor), input->net_input, input->key);
  if (!volume) return std::unexpected(std::move(volume.error()));
  auto face = lp_generated_face(pack, **volume, keypoints->driving, keypoints->source);
  if (!face) return std::unexpected(std::move(face.error()));
  // Uses the crop the input was cut with, so the generated face returns to the place it came from.
  LpPastedFace pasted = lp_paste_generated_face(*face, image, input->crop, sharpen_amount);
  return ExprEditResult{std::move(pasted.fused), std::move(pasted.mask), pasted.roi, 0.0f};
}

}  // namespace

std::string expr_edit_output_key(const std::string& path, const DetectedFace& face, const Rgb8Image& image,
                                 const ExpressionControls& controls, float sharpen_amount) {
  // The pixels are not hashed: path, file stamp and size stand for them. An image that already
  // carries other edits must therefore not be passed under the same path and face, or a hit would
  // return the edit of the plain photo. A file whose stamp changes gets a new key, and its old
  // entries age out.
  return fmt::format("{}|{}|{}|{}x{}|{}|{}", path, lp_file_stamp_text(file_mtime_key(path)),
                     lp_landmark_cache_key(face), image.width, image.height, expression_controls_text(controls),
                     expression_amount_text(sharpen_amount));
}

LpLruCache<std::string, SharedExprEditResult>& expr_edit_output_cache() {
  // Built on first use and not destroyed at exit. Each entry holds a full-size image, so the
  // capacity bounds the memory kept.
  static NoDestructor<LpLruCache<std::string, SharedExprEditResult>> cache(kExprEditOutputCapacity);
  return cache.get();
}

// Results that callers still hold stay alive through their shared pointers.
void clear_expr_edit_output_cache() {
  auto guard = expr_edit_output_cache().lock();
  if (!guard.poisoned()) guard->clear();
}

std::expected<ExprEditBase, EngineError> load_expression_edit_base(const std::string& path, const DetectedFace& face) {
  auto base = load_preview_face_base(path, face);
  if (!base) return std::unexpected(std::move(base.error()));
  // Landmarks are looked up with the face and image of the loaded base, not the caller's face, so
  // the points match the preview's pixels. Both are moved out only after this call.
  auto points = cached_lp_landmarks(path, base->face, base->image, kExprEditLabel);
  if (!points) return std::unexpected(std::move(points.error()));
  return ExprEditBase{std::move(base->image), std::move(*points), std::move(base->face)};
}

std::expected<SharedExprEditResult, EngineError> expression_edit_face(const std::string& path, const DetectedFace& face,
                                                                const Rgb8Image& image, const LpCropPoints& crop_points,
                                                                float sharpen_amount,
                                                                const ExpressionControls& controls) {
  const std::string key = expr_edit_output_key(path, face, image, controls, sharpen_amount);
  // Looked up before the model pack is requested, so a cached edit is returned even when no pack
  // is loaded. The lock is not held during the run, so two callers missing on the same key each
  // compute the edit.
  if (auto hit = expr_edit_cached(key)) return std::move(*hit);
  auto pack = require_live_portrait_pack(kExprPackMissing);
  if (!pack) return std::unexpected(std::move(pack.error()));
  const auto start = std::chrono::steady_clock::now();
  auto result = expr_edit_run(**pack, image, crop_points, sharpen_amount, controls);
  if (!result) return std::unexpected(std::move(result.error()));
  log_info(kLpLogModule, "[ogp_perf] expression_edit total_ms={}",
           std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  // The cache and the caller share this one object; it is const, so neither can change what the
  // other sees.
  auto shared = std::make_shared<const ExprEditResult>(std::move(*result));
  expr_edit_store(key, shared);
  return shared;
}

std::expected<std::vector<uint8_t>, EngineError> expression_edit_crop_preview(const std::string& path,
                                                                              const DetectedFace& face,
                                                                              ExpressionControls controls,
                                                                              float sharpen_amount) {
  auto base = load_expression_edit_base(path, face);
  if (!base) return std::unexpected(std::move(base.error()));
  // Neutral sliders skip the model and the output cache, but the crop factor still decides the
  // rectangle shown.
  if (expression_controls_neutral(controls)) {
    return face_roi_preview_jpeg(base->image, base->crop_points.crop_points(), controls.crop_factor);
  }
  // Passes the base's face, not the argument, because it must share the image's coordinates.
  auto result =
      expression_edit_face(path, base->face, base->image, base->crop_points, sharpen_amount, controls);
  if (!result) return std::unexpected(std::move(result.error()));
  const ExprEditResult& edit = **result;
  // Limits the paste rectangle to the photo before cropping, for a face near the edge whose
  // rectangle may reach past it.
  const PasteRoi roi = clip_paste_roi(edit.paste_roi, edit.fused.width, edit.fused.height);
  return encode_roi_preview_jpeg(crop_rgb8(edit.fused, roi.x, roi.y, roi.width, roi.height));
}

// Takes the same route as the neutral case above, so with equal crop factors both give the same
// picture.
std::expected<std::vector<uint8_t>, EngineError> expression_edit_source_crop_preview(const std::string& path,
                                                                                     const DetectedFace& face,
                                                                                     float crop_factor) {
  auto base = load_expression_edit_base(path, face);
  if (!base) return std::unexpected(std::move(base.error()));
  return face_roi_preview_jpeg(base->image, base->crop_points.crop_points(), crop_factor);
}

}  // namespace engine
