/*
 * Reshapes faces, hair and body by building displacement fields from the sliders and the cached
 * model results, then resampling the image through them. run_warp_stage first brings the fields in
 * the context up to date, each kept while its sliders equal those in prev_params. It then applies
 * them through the GPU chain or one by one, and ends with brow thickness and the length warps. The
 * neck can be done in the chain or afterwards, and neck_merged carries that choice so that it is
 * not done twice. The Skin stage reads the same face and hair fields to warp its masks.
 */
#include "portrait_retouching/orchestration/warp_stage.h"

#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "gpu/gpu_context.h"
#include "portrait_retouching/body_reshaping/body_flow.h"
#include "portrait_retouching/body_reshaping/group_body_flow.h"
#include "portrait_retouching/body_reshaping/length_warps.h"
#include "portrait_retouching/body_reshaping/neck_warp.h"
#include "portrait_retouching/face_reshaping/face_displacement.h"
#include "portrait_retouching/face_reshaping/hair_reshaping.h"
#include "portrait_retouching/face_reshaping/parsing_class_expansion.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/orchestration/brow_thickness.h"
#include "portrait_retouching/orchestration/field_union.h"
#include "portrait_retouching/orchestration/flow_warp.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/face_protect_mask.h"
#include "runtime/logging.h"

namespace engine {
namespace {

using WarpStageClock = std::chrono::steady_clock;

int64_t stage_ms_since(WarpStageClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(WarpStageClock::now() - start).count();
}

constexpr std::array<uint64_t, 6> kFaceFieldClasses{1, 2, 3, 4, 5, 6};

FaceShapeValues face_block(const RetouchParams& p) {
  // The values are positional: constants such as kFaceSlimmingDegree and kBrowThicknessLeft index
  // this list. All are plain numbers, so swapping two of them still compiles but steers the wrong
  // feature.
  return {p.face_slimming_degree, p.cheekbone_left,       p.cheekbone_right,      p.jawline_left,
          p.jawline_right,        p.face_width_adjust,    p.face_short_adjust,    p.small_face_adjust,
          p.philtrum_adjust,      p.middle_face_adjust,   p.lower_face_adjust,    p.chin_length_adjust,
          p.pointed_chin_left,    p.pointed_chin_right,   p.chin_tuck_adjust,     p.brow_thickness_left,
          p.brow_thickness_right, p.brow_distance_left,   p.brow_distance_right,  p.brow_tilt_left,
          p.brow_tilt_right,      p.brow_shape_left,      p.brow_shape_right,     p.brow_position_left,
          p.brow_position_right,  p.eye_size_left,        p.eye_size_right,       p.eye_distance_left,
          p.eye_distance_right,   p.eye_tilt_left,        p.eye_tilt_right,       p.eye_position_left,
          p.eye_position_right,   p.head_shrink_adjust,   p.nose_size_adjust,     p.nose_height_adjust,
          p.nose_lr_adjust,       p.nose_bridge_adjust,   p.nose_ala_adjust,      p.nose_tip_adjust,
          p.mouth_size_adjust,    p.mouth_width_adjust,   p.mouth_ud_adjust,      p.mouth_lr_adjust,
          p.mouth_tilt_adjust};
}

// Brow thickness acts in its own step, not in the face field.
bool is_brow_thickness(std::size_t k) { return k == kBrowThicknessLeft || k == kBrowThicknessRight; }

bool face_step_triggered(const FaceShapeValues& v) {
  // Slimming triggers only above 0, while the other values trigger in both directions: slimming at
  // -0.2 alone does nothing here, a chin length of -0.2 does. The loop starts at 1 because slot 0
  // is the slimming degree.
  if (v[kFaceSlimmingDegree] > 0.0f) return true;
  for (std::size_t k = 1; k < v.size(); ++k)
    if (!is_brow_thickness(k) && v[k] != 0.0f) return true;
  return false;
}

bool face_fields_inputs_equal(const FaceShapeValues& a, const FaceShapeValues& b) {
  // Leaving brow thickness out lets its slider move, say from 0 to 0.4, while the face fields are
  // reused. The comparison is exact, so the smallest change of another slider builds them again.
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!is_brow_thickness(k) && a[k] != b[k]) return false;
  return true;
}

std::vector<WarpPoint> warp_points(const std::vector<FacePoint>& points) {
  std::vector<WarpPoint> out;
  out.reserve(points.size());
  for (const FacePoint& p : points) out.push_back({p.x, p.y});
  return out;
}

std::vector<WarpPoint> face_mesh_for(const PipelineContext& context, std::size_t face) {
  const auto& caches = context.export_mode ? context.export_face_caches : context.inference_cache.face_caches;
  // The cache list may be shorter than the face list or have empty entries; both give an empty
  // mesh, and the displacement is then computed from the landmarks with that empty mesh.
  if (face >= caches.size() || !caches[face] || !caches[face]->face_mesh_points) return {};
  return warp_points(*caches[face]->face_mesh_points);
}

void compute_face_fields(PipelineContext& context, const FaceShapeValues& values, uint32_t width, uint32_t height) {
  const auto& faces = context.inference_cache.faces;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    // Faces without landmarks, or whose displacement gives no field, add nothing, so an index into
    // face_fields is not a face index. With three faces and no landmarks on the second, the third
    // face's field lands at index 1.
    if (!faces[i].landmarks) continue;
    const std::vector<WarpPoint> mesh = face_mesh_for(context, i);
    const auto expand_start = WarpStageClock::now();
    std::optional<FaceClassMap> classes;
    // Parsing is optional: without it the displacement gets a null class map and is still
    // computed.
    if (faces[i].parsing) classes = expand_parsing_classes(*faces[i].parsing, kFaceFieldClasses, width, height);
    const int64_t expand_ms = stage_ms_since(expand_start);
    const auto compute_start = WarpStageClock::now();
    auto field = compute_face_displacement(width, height, warp_points(*faces[i].landmarks), mesh, values,
                                           classes ? &*classes : nullptr);
    if (!field) continue;
    log_info(kRetouchLogModule, "[Warp] 脸位移明细: expand_mask={} ms, compute_disp={} ms", expand_ms,
             stage_ms_since(compute_start));
    context.face_fields.push_back(std::move(*field));
  }
}

void update_face_fields(PipelineContext& context, const RetouchParams& params, uint32_t width, uint32_t height) {
  const auto start = WarpStageClock::now();
  const FaceShapeValues values = face_block(params);
  // Clearing matters beyond this stage: fields left over from earlier sliders would go on warping
  // the image here and the skin masks later.
  if (!face_step_triggered(values) || context.inference_cache.faces.empty()) {
    context.face_fields.clear();
    return;
  }
  // Reuse relies on prev_params holding the sliders that the kept fields were built from. An empty
  // list is not reused, so a run in which no face gave a field tries again next time.
  if (face_fields_inputs_equal(values, face_block(context.prev_params)) && !context.face_fields.empty()) {
    log_info(kRetouchLogModule, "[Warp] 脸位移场: 使用缓存");
    return;
  }
  context.face_fields.clear();
  compute_face_fields(context, values, width, height);
  log_info(kRetouchLogModule, "[Warp] 脸位移场计算: {} ms ({} 张脸)", stage_ms_since(start), context.face_fields.size());
}

HairValues hair_values(const RetouchParams& p) {
  return {p.hair_crown_adjust, p.hair_volume_left, p.hair_volume_right, p.hairline_adjust};
}

bool hair_values_equal(const HairValues& a, const HairValues& b) {
  return a.crown == b.crown && a.volume_left == b.volume_left && a.volume_right == b.volume_right &&
         a.hairline == b.hairline;
}

void update_hair_fields(PipelineContext& context, const RetouchParams& params, uint32_t width, uint32_t height) {
  const auto start = WarpStageClock::now();
  const HairValues values = hair_values(params);
  // Hair sliders count in both directions, and exactly 0 in all four means no hair field.
  const bool set = values.crown != 0.0f || values.volume_left != 0.0f || values.volume_right != 0.0f ||
                   values.hairline != 0.0f;
  if (!set || context.inference_cache.faces.empty()) {
    context.hair_fields.clear();
    return;
  }
  // The same reuse rule as for the face fields, tested on the hair sliders alone, so moving a face
  // slider does not rebuild the hair fields.
  if (hair_values_equal(values, hair_values(context.prev_params)) && !context.hair_fields.empty()) {
    log_info(kRetouchLogModule, "[Warp] 发际线/发量位移场: 使用缓存");
    return;
  }
  context.hair_fields.clear();
  // A face that gives no field is skipped, so this list too can be shorter than the face list.
  for (const RetouchFace& face : context.inference_cache.faces)
    if (auto field = hair_field_for_face(face, width, height, values)) context.hair_fields.push_back(std::move(*field));
  log_info(kRetouchLogModule, "[Warp] 发际线/发量位移场: {} ms ({} 张脸)", stage_ms_since(start), context.hair_fields.size());
}

BodySlimming body_slimming(const RetouchParams& p) { return {p.neck_slimming, p.arm_slimming, p.waist_slimming, p.leg_slimming}; }

bool body_values_equal(const RetouchParams& a, const RetouchParams& b) {
  return a.ai_body_reshaping == b.ai_body_reshaping && a.neck_slimming == b.neck_slimming &&
         a.arm_slimming == b.arm_slimming && a.waist_slimming == b.waist_slimming && a.leg_slimming == b.leg_slimming;
}

// Computed before the reuse test, so a reused body flow finds it as well; a cache whose faces give no mask
// computes it again on every run.
void ensure_protect_mask(PipelineContext& context, uint32_t width, uint32_t height) {
  // Size is the only test, so a mask left by the Skin stage at this size is taken as it is.
  if (context.protect_mask && context.protect_mask->rows == height && context.protect_mask->cols == width) return;
  const auto start = WarpStageClock::now();
  context.protect_mask = face_protect_mask(context.inference_cache.faces, width, height);
  log_info(kRetouchLogModule, "[Warp] 脸部保护mask(身体塑形用): {} ms", stage_ms_since(start));
}

void update_body_flow(PipelineContext& context, const RetouchParams& params, uint32_t width, uint32_t height) {
  const bool ai = params.ai_body_reshaping > 0.0f;
  const BodySlimming sliders = body_slimming(params);
  const auto& pose = context.inference_cache.body_pose;
  // A photo of several faces takes the flow of each person found under a face, never the whole photo's pose.
  const bool group = !context.inference_cache.persons.empty() || !context.inference_cache.body_notice.empty();
  // Passing this test means there is a group or a pose, which the branches below rely on. The
  // reset keeps an old flow from being applied once the sliders are back at 0.
  if ((!ai && !sliders.any()) || (!pose && !group)) {
    context.body_flow.reset();
    return;
  }
  ensure_protect_mask(context, width, height);
  // A flow that could not be made leaves body_flow empty, so the next run tries again even with
  // the same sliders.
  if (body_values_equal(params, context.prev_params) && context.body_flow) {
    log_info(kRetouchLogModule, "[Warp] 身体流场: 使用缓存");
    return;
  }
  const auto start = WarpStageClock::now();
  const FloatGrid* protect = context.protect_mask ? &*context.protect_mask : nullptr;
  const auto& precompute = context.inference_cache.fbbr_precompute;
  // A group takes precedence over the single pose. The pose is dereferenced only in the two later
  // branches, where group is false and the test above has ensured a pose. With ai set but no
  // precompute the flow stays empty, even if a slimming slider is set.
  if (group)
    context.body_flow = group_body_flow(context.inference_cache.persons, width, height, sliders, protect,
                                        params.ai_body_reshaping);
  else if (ai)
    context.body_flow = precompute ? gpu_fused_body_flow(*precompute, *pose, sliders, protect, params.ai_body_reshaping)
                                   : std::nullopt;
  else
    context.body_flow = gpu_extra_body_flow(*pose, width, height, sliders, protect);
  log_info(kRetouchLogModule, "[Warp] 身体流场生成: {} ms (ai={} extra={})", stage_ms_since(start), ai, sliders.any());
}

bool neck_length_set(const PipelineContext& context, const RetouchParams& params) {
  // Changes up to 1e-6 in either direction count as none. The pose test is part of the answer
  // because callers dereference the pose as soon as this is true.
  return std::abs(params.neck_length_adjust) > 1e-6f && context.inference_cache.body_pose.has_value();
}

std::optional<DenseFlow> neck_field_for(const PipelineContext& context, const RetouchParams& params, uint32_t width,
                                        uint32_t height) {
  if (!neck_length_set(context, params)) return std::nullopt;
  const BodyPose& pose = *context.inference_cache.body_pose;
  // The head is measured from the faces at the image's size, and the neck field is built from that
  // span together with the pose.
  const HeadSpan head = measure_head_span(context.inference_cache.faces, width, height, pose);
  return build_neck_field(width, height, pose, head, params.neck_length_adjust);
}

WorkingRgb warp_per_step(const PipelineContext& context, WorkingRgb image) {
  const uint32_t width = image.width;
  const uint32_t height = image.height;
  // Face and hair fields go first and the body flow resamples their result. The neck is not
  // handled on this path, so neck_merged has to stay false for it.
  WorkingRgb out = face_hair_warp(std::move(image), context.face_fields, context.hair_fields, width, height);
  if (context.body_flow) out = flow_warp(out, *context.body_flow, width, height);
  return out;
}

// The export's chain when it can run; the per-step path otherwise. `neck_merged` tells whether the neck is
// done.
WorkingRgb apply_field_warps(const PipelineContext& context, const RetouchParams& params, WorkingRgb image,
                             const std::optional<DenseFlow>& neck, bool& neck_merged) {
  neck_merged = false;
  // The chain includes the neck, whereas brow thickness comes between the field warps and the
  // neck. With a brow slider set the per-step path is taken, which keeps that order; a preview
  // takes it as well.
  const bool chain = context.export_mode && !(std::abs(params.brow_thickness_left) > 1e-6f) &&
                     !(std::abs(params.brow_thickness_right) > 1e-6f) && gpu_context_available();
  if (!chain) return warp_per_step(context, std::move(image));
  const auto chain_start = WarpStageClock::now();
  const auto merged = union_warp_roi(context.face_fields, context.hair_fields, image.width, image.height);
  // With nothing to resample the input is returned as it is, sparing a GPU round trip.
  if (!merged && !context.body_flow && !neck) {
    neck_merged = true;
    return image;
  }
  // Absent parts go in as null pointers. The image is not moved, so the fallback below can still
  // use it.
  auto warped = gpu_warp_chain(image, merged ? &*merged : nullptr, context.body_flow ? &*context.body_flow : nullptr,
                               neck ? &*neck : nullptr);
  if (warped) {
    log_info(kRetouchLogModule, "[Warp] GPU链 完成: {} ms", stage_ms_since(chain_start));
    neck_merged = true;
    return std::move(*warped);
  }
  // A failed chain costs only time: neck_merged is still false here, so apply_body_lengths does
  // the neck after the per-step warps.
  log_warn(kRetouchLogModule, "[Warp] GPU 链失败，回退逐次 warp: {}", warped.error());
  return warp_per_step(context, std::move(image));
}

WorkingRgb apply_body_lengths(const PipelineContext& context, const RetouchParams& params, WorkingRgb image,
                              bool neck_merged, bool has_neck_field) {
  const BodyPose* pose = context.inference_cache.body_pose ? &*context.inference_cache.body_pose : nullptr;
  // Both flags are needed. The chain may have run without a neck field although the slider is set,
  // when build_neck_field gave none; then neck_length_warp is still called. In that branch
  // neck_length_set has ensured that pose is not null.
  if (neck_merged && has_neck_field)
    log_info(kRetouchLogModule, "[Warp] 脖子长度: 已并入 GPU 链");
  else if (neck_length_set(context, params))
    image = neck_length_warp(std::move(image), context.inference_cache.faces, *pose, params.neck_length_adjust);
  // The four warps chain in this order, each on the result of the one before, and share one pose
  // taken from the cache, not measured again between them. Note the pairing: leg_lengthening
  // drives height_warp, and long_legs drives long_legs_warp.
  image = waist_length_warp(std::move(image), pose, params.waist_length_adjust);
  image = upper_body_length_warp(std::move(image), pose, params.upper_body_length_adjust);
  image = height_warp(std::move(image), pose, params.leg_lengthening);
  return long_legs_warp(std::move(image), pose, params.long_legs);
}

}  // namespace

std::expected<WorkingRgb, std::string> run_warp_stage(PipelineContext& context, WorkingRgb image,
                                                      const RetouchParams& params) {
  const auto start = WarpStageClock::now();
  // The size is read before the image is moved away below; the fields, the flow and the neck are
  // all built for it.
  const uint32_t width = image.width;
  const uint32_t height = image.height;
  // The fields must be current before apply_field_warps reads them from the context; the neck
  // field is not kept there and is built on each run that needs it.
  update_face_fields(context, params, width, height);
  update_hair_fields(context, params, width, height);
  update_body_flow(context, params, width, height);
  const std::optional<DenseFlow> neck = neck_field_for(context, params, width, height);
  bool neck_merged = false;
  // The input moves through the steps; each step that resamples releases the image it read.
  WorkingRgb warped = apply_field_warps(context, params, std::move(image), neck, neck_merged);
  // Works in place on the warped image. This threshold mirrors the one in apply_field_warps, so
  // the GPU chain and this step never occur in the same run.
  if (std::abs(params.brow_thickness_left) > 1e-6f || std::abs(params.brow_thickness_right) > 1e-6f)
    apply_brow_thickness(warped, context.inference_cache.faces, params.brow_thickness_left, params.brow_thickness_right);
  warped = apply_body_lengths(context, params, std::move(warped), neck_merged, neck.has_value());
  log_info(kRetouchLogModule, "[Warp] 完成: {} ms", stage_ms_since(start));
  return warped;
}

}  // namespace engine
