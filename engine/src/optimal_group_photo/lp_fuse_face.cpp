/*
 * Gives the base face the donor's expression with the LivePortrait models. Both faces are cut to
 * aligned crops, motion is read from each, and the two motions are combined into driving keypoints
 * that are retargeted and stitched. The generator renders the base's appearance with them, and the
 * result is pasted back where the base crop was cut. The first error ends the run, and the base
 * photo itself is only read. smart_replace_face is the entry that finds the crop points first.
 */
#include "optimal_group_photo/lp_fuse_face.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "live_portrait/lp_driving_keypoints.h"
#include "live_portrait/lp_feature_caches.h"
#include "live_portrait/lp_keypoints.h"
#include "live_portrait/lp_model_steps.h"
#include "optimal_group_photo/landmark_points.h"
#include "optimal_group_photo/lp_face_render.h"
#include "runtime/logging.h"

namespace engine {

namespace {

using FuseClock = std::chrono::steady_clock;
constexpr float kFuseDegreesPerRadian = 57.29578f;

long long fuse_ms_since(FuseClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(FuseClock::now() - start).count();
}

// Crop, network input and cache key of both faces, passed on to the later steps; the base crop's
// matrices are needed again for the paste.
struct FuseInputs {
  LpFaceInput base;
  LpFaceInput donor;
};

// The base cut at its own place and size but turned like the donor's crop; the donor at its own anchor.
std::expected<FuseInputs, EngineError> fuse_aligned_inputs(const Rgb8Image& base, const Rgb8Image& donor,
                                                           const LpCropPoints& base_points,
                                                           const LpCropPoints& donor_points, float crop_scale) {
  auto start = FuseClock::now();
  const FaceAnchor b = face_anchor_from_landmarks(base_points.crop_points(), crop_scale, kFaceCropVerticalShift);
  const FaceAnchor d = face_anchor_from_landmarks(donor_points.crop_points(), crop_scale, kFaceCropVerticalShift);
  // Takes d.angle, not b.angle: a base tilted 5° beside a donor tilted 20° is cut as if tilted
  // 20°, so both crops are turned by the same amount. b.angle only reaches the log.
  auto base_crop = lp_crop_matrix(base, {b.centre_x, b.centre_y}, b.width, kFaceCropSide, d.angle);
  if (!base_crop) return std::unexpected(std::move(base_crop.error()));
  auto donor_crop = lp_crop_matrix(donor, {d.centre_x, d.centre_y}, d.width, kFaceCropSide, d.angle);
  if (!donor_crop) return std::unexpected(std::move(donor_crop.error()));
  log_debug(kLpLogModule,
            "[ogp_fuse_trace] base_crop_pose_from_donor: anchor_center=({:.1f},{:.1f}) angle_base_deg={:.2f} "
            "angle_donor_deg={:.2f}",
            b.centre_x, b.centre_y, b.angle * kFuseDegreesPerRadian, d.angle * kFuseDegreesPerRadian);
  log_debug(kLpLogModule, "[ogp_fuse_trace] step=crop_aligned: crop_scale={:.2f} base={}x{} donor={}x{}", crop_scale,
            base_crop->crop.width, base_crop->crop.height, donor_crop->crop.width, donor_crop->crop.height);
  log_debug(kLpLogModule, "[ogp_perf] step=crop_aligned cost_ms={}", fuse_ms_since(start));
  start = FuseClock::now();
  FuseInputs inputs{lp_face_input(std::move(*base_crop)), lp_face_input(std::move(*donor_crop))};
  log_debug(kLpLogModule, "[ogp_perf] step=net_input cost_ms={}", fuse_ms_since(start));
  return inputs;
}

// pose_l1 is a diagnostic in degrees that travels on to the result; no step here branches on it.
struct FuseMotions {
  LpMotion base;
  LpMotion donor;
  float pose_l1 = 0;
};

std::expected<FuseMotions, EngineError> fuse_motions(LivePortraitModel& pack, const FuseInputs& inputs) {
  SessionSlotCell& slot = *pack.part(LivePortraitPart::motion_extractor);
  // The key follows the crop's content, and the base crop is turned to the donor's angle. The same
  // base with a donor of another tilt therefore has another key and cannot reuse the earlier
  // motion.
  auto base = lp_motion_cached(slot, inputs.base.net_input, inputs.base.key);
  if (!base) return std::unexpected(std::move(base.error()));
  auto donor = lp_motion_cached(slot, inputs.donor.net_input, inputs.donor.key);
  if (!donor) return std::unexpected(std::move(donor.error()));
  const auto b = lp_motion_angles(*base);
  if (!b) return std::unexpected(lp_error(b.error()));
  const auto d = lp_motion_angles(*donor);
  if (!d) return std::unexpected(lp_error(d.error()));
  // Base (5, -10, 2) against donor (1, 20, -3) gives 4 + 30 + 5 = 39.
  const float pose_l1 = std::abs(b->pitch - d->pitch) + std::abs(b->yaw - d->yaw) + std::abs(b->roll - d->roll);
  log_debug(kLpLogModule,
            "[ogp_fuse_trace] paste_driving: head_pose_L1_deg={:.2f} (|Δpitch|+|Δyaw|+|Δroll|) "
            "base=({:.1f},{:.1f},{:.1f})° donor=({:.1f},{:.1f},{:.1f})°",
            pose_l1, b->pitch, b->yaw, b->roll, d->pitch, d->yaw, d->roll);
  return FuseMotions{std::move(*base), std::move(*donor), pose_l1};
}

// Eye and lip ratios read indices of the 203-point layout, so both faces need their 203 crop points.
std::expected<void, EngineError> fuse_retarget(LivePortraitModel& pack, const LpArray& source_kp, LpArray& driving_kp,
                                               const FuseInputs& inputs, const LpCropPoints& base_points,
                                               const LpCropPoints& donor_points, const NormalisedFuseWeights& w) {
  // The negated comparisons make zero, negative and NaN weights count as off. With both off, the
  // 203 points are not asked for.
  if (!(w.eye_retarget > 0.0f) && !(w.lip_retarget > 0.0f)) return {};
  // One unrefined face is enough to skip both eye and lip; this is success, and the driving
  // keypoints go on unchanged.
  if (!base_points.points_203 || !donor_points.points_203) {
    log_debug(kLpLogModule, "[ogp_fuse_trace] retarget skipped: a face has only its 106 landmarks");
    return {};
  }
  // Each face's points are mapped by its own crop matrix, which brings them from photo pixels into
  // crop coordinates where the two can be compared.
  const auto base_256 = lp_crop_landmarks_256(inputs.base.crop.to_crop, *base_points.points_203);
  const auto donor_256 = lp_crop_landmarks_256(inputs.donor.crop.to_crop, *donor_points.points_203);
  if (w.eye_retarget > 0.0f) {
    // Both deltas start from the source keypoints, so the lip step does not see the eye change;
    // each is scaled by its weight and added in place.
    auto delta = lp_retarget_eye(*pack.part(LivePortraitPart::stitching_eye), source_kp,
                                 lp_eye_retarget_input(base_256, donor_256));
    if (!delta) return std::unexpected(std::move(delta.error()));
    lp_add_keypoint_delta(driving_kp, *delta, w.eye_retarget);
  }
  if (w.lip_retarget > 0.0f) {
    auto delta = lp_retarget_lip(*pack.part(LivePortraitPart::stitching_lip), source_kp,
                                 lp_lip_retarget_input(base_256, donor_256));
    // The eye delta may already be in driving_kp here; the caller drops the keypoints on error.
    if (!delta) return std::unexpected(std::move(delta.error()));
    lp_add_keypoint_delta(driving_kp, *delta, w.lip_retarget);
  }
  return {};
}

// Source is the base face as it is, driving the pose and expression to render; the generator needs
// both, as it moves the volume from one to the other.
struct FuseKeypoints {
  LpArray source;
  LpArray driving;
};

std::expected<FuseKeypoints, EngineError> fuse_keypoints(LivePortraitModel& pack, const FuseMotions& motions,
                                                         const FuseInputs& inputs, const LpCropPoints& base_points,
                                                         const LpCropPoints& donor_points,
                                                         const NormalisedFuseWeights& w) {
  // The source comes from the base motion alone. The donor's motion enters through the driving
  // keypoints only, by the expression weight.
  auto source = lp_transform_keypoints(motions.base);
  if (!source) return std::unexpected(lp_error(std::move(source.error())));
  auto driving = lp_replace_driving_keypoints(motions.base, motions.donor, w.expression);
  if (!driving) return std::unexpected(lp_error(std::move(driving.error())));
  auto start = FuseClock::now();
  if (auto done = fuse_retarget(pack, *source, *driving, inputs, base_points, donor_points, w); !done) {
    return std::unexpected(std::move(done.error()));
  }
  log_debug(kLpLogModule, "[ogp_perf] step=retarget eye_w={:.2f} lip_w={:.2f} cost_ms={}", w.eye_retarget,
            w.lip_retarget, fuse_ms_since(start));
  start = FuseClock::now();
  // Last, because the stitching model has to see the keypoints with the retarget deltas in them; a
  // delta added afterwards would go uncorrected.
  auto stitched = lp_stitched_driving(pack, *source, *driving);
  if (!stitched) return std::unexpected(std::move(stitched.error()));
  log_debug(kLpLogModule, "[ogp_perf] step=stitching cost_ms={}", fuse_ms_since(start));
  return FuseKeypoints{std::move(*source), std::move(*stitched)};
}

// Only logs. It reads the crop from the result, since by then the inputs have given it up.
void fuse_log_paste(const FuseFaceResult& r, const Rgb8Image& face, const Rgb8Image& base, float crop_scale) {
  const PasteRoi tight = paste_roi_bounds(affine_rows(r.base_crop.to_photo), base.width, base.height, 0.0f);
  const PasteRoi& roi = r.paste_roi;
  const float face_w = static_cast<float>(face.width), face_h = static_cast<float>(face.height);
  const float pixels = face_w * face_h;
  // A 256 × 256 rectangle for a 512 × 512 face gives 0.25, and 0.5 for each side below; an empty
  // face gives 0 instead of a division by zero.
  const float ratio = pixels > 0.0f ? static_cast<float>(roi.width) * static_cast<float>(roi.height) / pixels : 0.0f;
  log_debug(kLpLogModule, "[ogp_fuse_trace] step=paste_roi: left={} top={} rw={} rh={} full={}x{} pad_px={:.1f} (tight {}x{})",
            roi.x, roi.y, roi.width, roi.height, base.width, base.height, 2.0, tight.width, tight.height);
  log_debug(kLpLogModule, "[ogp_fuse_trace] step=paste_roi_pose: pose_L1_deg={:.2f}", r.pose_l1);
  log_debug(kLpLogModule,
            "[ogp_fuse_trace] step=paste_scale_hint: roi/gen 边长比 wx={:.3f} hx={:.3f} (透视贴回非均匀缩放，仅作量级参考) "
            "roi/src像素比={:.3f}",
            face_w > 0 ? static_cast<float>(roi.width) / face_w : 0.0f,
            face_h > 0 ? static_cast<float>(roi.height) / face_h : 0.0f, ratio);
  log_debug(kLpLogModule, "[ogp_fuse_trace] step=paste_warp: crop_scale={:.2f} face={}x{}", crop_scale, face.width,
            face.height);
}

}  // namespace

std::expected<FuseFaceResult, EngineError> lp_fuse_face(const Rgb8Image& base, const Rgb8Image& donor,
                                                        const LpCropPoints& base_points,
                                                        const LpCropPoints& donor_points, const FuseWeights& weights) {
  auto pack = require_live_portrait_pack(kFusePackMissing);
  if (!pack) return std::unexpected(std::move(pack.error()));
  const auto total = FuseClock::now();
  const NormalisedFuseWeights w = normalise_fuse_weights(weights);
  auto inputs = fuse_aligned_inputs(base, donor, base_points, donor_points, w.crop_scale);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  auto start = FuseClock::now();
  auto motions = fuse_motions(**pack, *inputs);
  if (!motions) return std::unexpected(std::move(motions.error()));
  const long long motion_ms = fuse_ms_since(start);
  log_debug(kLpLogModule, "[ogp_perf] step=motion cost_ms={}", motion_ms);
  auto keypoints = fuse_keypoints(**pack, *motions, *inputs, base_points, donor_points, w);
  if (!keypoints) return std::unexpected(std::move(keypoints.error()));
  start = FuseClock::now();
  // Appearance is taken from the base crop only, so the donor's pixels do not reach the generator;
  // the donor acts through the keypoints.
  auto volume = lp_appearance_cached(*(*pack)->part(LivePortraitPart::appearance_feature_extractor),
                                     inputs->base.net_input, inputs->base.key);
  if (!volume) return std::unexpected(std::move(volume.error()));
  const long long appearance_ms = fuse_ms_since(start);
  log_debug(kLpLogModule, "[ogp_perf] step=appearance cost_ms={}", appearance_ms);
  start = FuseClock::now();
  auto face = lp_generated_face(**pack, **volume, keypoints->driving, keypoints->source);
  if (!face) return std::unexpected(std::move(face.error()));
  const long long generator_ms = fuse_ms_since(start);
  log_debug(kLpLogModule, "[ogp_perf] step=generator cost_ms={}", generator_ms);
  log_debug(kLpLogModule, "[ogp_fuse_trace] step=generator_out: face_rgba={}x{} (模型解码器输出，尚未贴回全图)",
            face->width, face->height);
  start = FuseClock::now();
  // Must come before the move of the base crop below, as the paste needs its matrices. It returns
  // a new image and leaves the base photo as it was.
  LpPastedFace pasted = lp_paste_generated_face(*face, base, inputs->base.crop, w.face_sharpen);
  FuseFaceResult result{std::move(pasted.fused), std::move(inputs->base.crop), std::move(inputs->donor.crop),
                        std::move(pasted.mask), pasted.roi, motions->pose_l1};
  fuse_log_paste(result, *face, base, w.crop_scale);
  const long long paste_ms = fuse_ms_since(start);
  log_debug(kLpLogModule, "[ogp_perf] step=paste_and_post cost_ms={}", paste_ms);
  // The total also holds the crop, retarget and stitching times, so the four parts need not add up
  // to it.
  log_info(kLpLogModule, "[ogp_perf] onnx_pass total_ms={} motion_ms={} appearance_ms={} generator_ms={} paste_ms={}",
           fuse_ms_since(total), motion_ms, appearance_ms, generator_ms, paste_ms);
  return result;
}

std::expected<FuseFaceResult, EngineError> smart_replace_face(const std::string& base_path,
                                                              const std::string& donor_path, const Rgb8Image& base,
                                                              const Rgb8Image& donor, const DetectedFace& base_face,
                                                              const DetectedFace& donor_face) {
  // The cache key holds the path and file stamp, so each path must belong to the image passed with
  // it; a mismatch would store points under the wrong photo.
  auto base_points = cached_lp_landmarks(base_path, base_face, base, "底图目标脸");
  if (!base_points) return std::unexpected(std::move(base_points.error()));
  auto donor_points = cached_lp_landmarks(donor_path, donor_face, donor, kDonorFaceLabel);
  if (!donor_points) return std::unexpected(std::move(donor_points.error()));
  // Reads as 203点(landmark) or 106点(106) in the line below.
  auto source = [](const LpCropPoints& p) { return p.points_203 ? "(landmark)" : "(106)"; };
  log_info(kLpLogModule, "[ogp][lp_landmark] 本次智能替换裁切: 目标={}点{} 供体={}点{}",
           base_points->crop_points().size(), source(*base_points), donor_points->crop_points().size(),
           source(*donor_points));
  // The crop scale and retarget weights are the FuseWeights defaults; this entry offers the caller
  // no way to set them.
  return lp_fuse_face(base, donor, *base_points, *donor_points, FuseWeights{});
}

}  // namespace engine
