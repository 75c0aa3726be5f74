/*
 * Takes an image through clarity, skin, teeth, eye and grading work, on the GPU in one run or step
 * by step on the CPU. run_gpu_resident_chain applies clarity, gathers masks and eye records into
 * one preparation, and passes pointers to them to the GPU chain; on an error the same image and
 * masks go to run_cpu_fallback. The face caches must outlive both roads' eye work, so
 * release_caches_before_grading comes after it. grade_export_image does the grading alone, with a
 * CPU fallback of its own.
 */
#include "portrait_retouching/orchestration/resident_chain.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "portrait_retouching/eye_enhancement/eye_brightening.h"
#include "gpu/gpu_context.h"
#include "portrait_retouching/color_grading/grade_working_rgb.h"
#include "portrait_retouching/orchestration/elapsed_ms.h"
#include "portrait_retouching/orchestration/skin_color_pass.h"
#include "portrait_retouching/orchestration/skin_masks.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/luma_unsharp.h"
#include "portrait_retouching/teeth_adjustment/teeth_whitening.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr float kResidentEpsilon = 0.00001f;
constexpr float kResidentEyeWhiteFactor = 0.35f;

// Temperature and tint are signed, so their size is compared with the epsilon: a tint of -0.2 is
// work, while 0.000001 counts as zero. The degrees count only above zero.
bool stage_b_has_work(const RetouchParams& p) {
  return p.skin_brightness_degree > 0 || p.skin_whitening_degree > 0 || p.skin_tone_unify_body_degree > 0 ||
         std::fabs(p.skin_temperature) > kResidentEpsilon || std::fabs(p.skin_tint) > kResidentEpsilon;
}

// An export reads its own list, which release_caches_before_grading empties, so whatever needs
// these caches has to run before that call.
const std::vector<std::optional<FaceCache>>& face_caches_of(const PipelineContext& context) {
  return context.export_mode ? context.export_face_caches : context.inference_cache.face_caches;
}

// Owns the masks the GPU input points into, so it must stay alive until the chain returns. An
// empty body_mask means the skin mask stands in for it; the eye records point further, into the
// context's face caches.
struct ResidentPreparation {
  FloatGrid skin_mask;
  std::optional<FloatGrid> body_mask;
  std::optional<SkinUnifyParams> unify;
  std::optional<TeethMask> teeth;
  std::vector<ResidentEyeRecord> eyes;
};

// The result points at the mask inside the argument and does not copy it, so the argument must
// outlive it.
std::optional<ResidentTeeth> resident_teeth(const std::optional<TeethMask>& teeth) {
  if (!teeth) return std::nullopt;
  const MaskBox& box = teeth->box;
  return ResidentTeeth{&teeth->mask, ResidentBox{static_cast<uint32_t>(box.first_col), static_cast<uint32_t>(box.first_row),
                                                static_cast<uint32_t>(box.last_col), static_cast<uint32_t>(box.last_row)}};
}

std::expected<ResidentPreparation, std::string> prepare_resident_inputs(PipelineContext& context,
                                                                        const WorkingRgb& image,
                                                                        const RetouchParams& params) {
  auto skin = skin_mask_for_size(context, image.width, image.height);
  if (!skin) return std::unexpected(std::move(skin.error()));
  ResidentPreparation prepared{std::move(*skin), std::nullopt, std::nullopt, std::nullopt, {}};
  // The body mask and the tone values are made only when unifying is asked for. The tone is
  // measured on the image as passed in, which already has clarity applied.
  if (params.skin_tone_unify_body_degree > 0) {
    prepared.body_mask = body_mask_for_skin(context, prepared.skin_mask);
    prepared.unify = unify_body_skin_tone(context, image, *prepared.body_mask, params.skin_tone_unify_body_degree,
                                          UnifyMeasure::full_size);
  }
  if (params.teeth_whitening_degree > 0) prepared.teeth = teeth_whitening_mask(context.inference_cache.faces, image);
  if (params.eye_brightening_degree > 0)
    prepared.eyes = resident_eye_records(context, image.width, image.height, params.eye_brightening_degree);
  return prepared;
}

// The chain runs only where the preview's skin pass and grading took the GPU, so the fall-back keeps the
// GPU's formulas for both.
std::expected<WorkingRgb, std::string> run_cpu_fallback(PipelineContext& context, WorkingRgb image,
                                                         const ResidentPreparation& prepared,
                                                         const RetouchParams& params) {
  // Both branches are existing grids, so this binds a reference and copies nothing.
  const FloatGrid& body = prepared.body_mask ? *prepared.body_mask : prepared.skin_mask;
  auto skin = encoded_skin_pass(image, prepared.skin_mask, body, encoded_skin_pass_values(params), prepared.unify);
  if (!skin) return skin;
  image = std::move(*skin);
  if (params.teeth_whitening_degree > 0) {
    // The CPU steps for teeth and eyes start from the faces and their caches and take the image as
    // the skin pass left it; of the preparation, only the masks and the tone values are used here.
    auto teeth = whiten_teeth(context.inference_cache.faces, std::move(image), params.teeth_whitening_degree);
    if (!teeth) return teeth;
    image = std::move(*teeth);
  }
  if (params.eye_brightening_degree > 0)
    image = run_eye_brightening(context.inference_cache.faces, face_caches_of(context), std::move(image),
                                params.eye_brightening_degree);
  // Has to follow the eye step, which reads the face caches that this drops in an export.
  release_caches_before_grading(context);
  return grade_working_rgb(image, params, GradingFormulas::gpu);
}

}  // namespace

std::optional<std::string_view> resident_chain_skip_reason(const RetouchParams& params, bool gpu_available,
                                                           bool teeth_eyes_pipelines) {
  if (!gpu_available) return "GPU 不可用";
  // Teeth or eye work alone does not bring the chain in: with whitening of teeth set and every
  // skin value at zero, this reason is returned.
  if (!stage_b_has_work(params)) return "无 stage_b 肤色参数";
  if (skin_preset_active(params)) return "预设肤色";
  const bool teeth_or_eyes = params.teeth_whitening_degree > 0 || params.eye_brightening_degree > 0;
  if (teeth_or_eyes && !teeth_eyes_pipelines) return "teeth_eyes GPU 不可用";
  return std::nullopt;
}

// Each strength is the degree times a fixed factor times the eye's openness, the iris getting half
// of the white's. With degree 0.8 and openness 0.5, white is 0.8 × 0.35 × 0.5 = 0.14, iris is
// 0.07, and the last value is (0.14 + 0.07) × 0.5 × 0.2 = 0.021. The records keep pointers to the
// masks in the face caches, which must not be cleared while the records are in use.
std::vector<ResidentEyeRecord> resident_eye_records(const PipelineContext& context, uint32_t width, uint32_t height,
                                                    float degree) {
  std::vector<ResidentEyeRecord> records;
  const float white_base = degree * kResidentEyeWhiteFactor;
  const float iris_base = white_base * 0.5f;
  const auto& faces = context.inference_cache.faces;
  const auto& caches = face_caches_of(context);
  // The shorter list ends the loop, so an emptied cache list gives no records instead of reading
  // past its end.
  for (std::size_t k = 0; k < faces.size() && k < caches.size(); ++k) {
    if (!caches[k] || !caches[k]->first_eye || !caches[k]->second_eye) continue;
    // Both eyes of a face share one region, derived from the face box and not from the eyes.
    const MaskRect roi = eye_brightening_roi(faces[k].box, width, height);
    for (const EyeRegionMasks* eye : {&*caches[k]->first_eye, &*caches[k]->second_eye}) {
      if (!eye->valid) continue;
      const float white = white_base * eye->openness;
      const float iris = iris_base * eye->openness;
      // Written as a negation so that a NaN strength is skipped too.
      if (!(white > 0 || iris > 0)) continue;
      const ResidentBox box{roi.first_column, roi.first_row, roi.last_column, roi.last_row};
      records.push_back(ResidentEyeRecord{eye, box, white, iris, (white + iris) * 0.5f * 0.2f});
    }
  }
  return records;
}

std::expected<WorkingRgb, std::string> run_gpu_resident_chain(PipelineContext& context, WorkingRgb image,
                                                              const RetouchParams& params) {
  // Clarity runs ahead of the split between GPU and CPU, so both roads start from its result and
  // the fallback does not apply it a second time.
  if (params.skin_clarity_degree > kResidentEpsilon) {
    auto mask = skin_mask_for_size(context, image.width, image.height);
    if (!mask) return std::unexpected(std::move(mask.error()));
    auto clear = luma_unsharp_mask(image, *mask, params.skin_clarity_degree);
    if (!clear) return clear;
    image = std::move(*clear);
  }
  auto prepared = prepare_resident_inputs(context, image, params);
  if (!prepared) return std::unexpected(std::move(prepared.error()));
  // The input holds addresses of the local image, the preparation and the params, so none of them
  // may be moved or changed before the GPU call has returned.
  const ResidentChainInput input{&image, &prepared->skin_mask,
                                 prepared->body_mask ? &*prepared->body_mask : &prepared->skin_mask, prepared->unify,
                                 resident_teeth(prepared->teeth), prepared->eyes, &params};
  auto resident = gpu_resident_export_chain(input);
  if (resident) {
    // The picture is already graded here. The release waits until now because the eye records
    // pointed into the face caches during the call.
    release_caches_before_grading(context);
    return resident;
  }
  log_warn(kRetouchExecutorLogModule, "[export] GPU 驻留链失败，回退 CPU 磨皮+牙齿+亮眼+调色: {}", resident.error());
  // First point where the image may be given away: the GPU chain only had its address, so the
  // picture after clarity is still whole.
  return run_cpu_fallback(context, std::move(image), *prepared, params);
}

void release_caches_before_grading(PipelineContext& context) {
  // Outside an export the context is shared between slider moves, so its caches are kept. The
  // faces themselves survive in both cases.
  if (!context.export_mode) return;
  context.face_fields.clear();
  context.hair_fields.clear();
  context.protect_mask.reset();
  context.skin_mask.reset();
  context.inference_cache.skin_seg.reset();
  context.export_face_caches.clear();
  context.face_gray_layers.clear();
  context.body_gray_layer.reset();
  log_info(kRetouchExecutorLogModule, "[export] 调色前已释放推理/变形缓存");
  // What those caches and the skin passes gave back goes to the system before the grading makes its
  // full-size buffers.
  trim_memory();
}

WorkingRgb grade_export_image(WorkingRgb image, const RetouchParams& params) {
  const ElapsedMs elapsed;
  if (!gpu_context_available()) {
    // With no GPU context the default formulas are used, unlike the fallback below, which asks for
    // the GPU's.
    WorkingRgb graded = grade_working_rgb(std::move(image), params);
    log_info(kRetouchExecutorLogModule, "[调色] 管线总耗时 {} ms (CPU)", elapsed.count());
    return graded;
  }
  // The image is passed without a move, since the fallback needs it if this fails.
  auto graded = gpu_grade_chain(image, params);
  if (graded) {
    log_info(kRetouchExecutorLogModule, "[调色] GPU 调色 [GPU] {} ms", elapsed.count());
    log_info(kRetouchExecutorLogModule, "[调色] 管线总耗时 {} ms (GPU)", elapsed.count());
    return std::move(*graded);
  }
  log_info(kRetouchExecutorLogModule, "[调色] GPU 调色 [GPU 失败: {}，回退 CPU]", graded.error());
  log_warn(kRetouchExecutorLogModule, "[调色] GPU 失败回退 CPU: {}", graded.error());
  // The preview graded on the GPU; the fall-back keeps its formulas.
  WorkingRgb fallback = grade_working_rgb(std::move(image), params, GradingFormulas::gpu);
  log_info(kRetouchExecutorLogModule, "[调色] 管线总耗时 {} ms (CPU 回退)", elapsed.count());
  return fallback;
}

}  // namespace engine
