#include "portrait_retouching/orchestration/service.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <tbb/parallel_invoke.h>

#include "gpu/gpu_context.h"
#include "image/exif/exif_file_copy.h"
#include "image/open_image.h"
#include "image/raw/raw_extensions.h"
#include "image/source_print_resolution.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/orchestration/elapsed_ms.h"
#include "portrait_retouching/orchestration/export_needs.h"
#include "portrait_retouching/orchestration/export_output.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/longer_side_fit.h"
#include "portrait_retouching/orchestration/pipeline/stage_a.h"
#include "portrait_retouching/orchestration/resident_chain.h"
#include "portrait_retouching/orchestration/retouch_photo.h"
#include "portrait_retouching/orchestration/session_manager.h"
#include "portrait_retouching/params/clamp_retouch_params.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// A decoded picture's working image is left empty: it is its 8-bit picture's own, and stage A makes it
// (PipelineContext::base_image). A developed RAW keeps the working image of its development.
std::expected<RetouchPhoto, EngineError> decode_export_photo(const std::string& path, uint32_t max_size) {
  if (is_raw_extension(path)) return develop_raw_photo(path, max_size);
  auto decoded = open_whole_image(path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  if (shrinks_for_limit(decoded->width, decoded->height, max_size)) {
    const ScaledSize size = fit_longer_side(decoded->width, decoded->height, max_size);
    log_info(kRetouchExecutorLogModule, "导出缩放: {}x{} -> {}x{}", decoded->width, decoded->height, size.width,
             size.height);
  }
  return RetouchPhoto{rgb8_from_decoded(std::move(*decoded), max_size), WorkingRgb{}};
}

std::expected<std::vector<RetouchFace>, EngineError> detect_export_faces(const Rgb8Image& photo) {
  const ElapsedMs elapsed;
  auto faces = detect_retouch_faces(photo);
  if (faces) log_info(kRetouchExecutorLogModule, "[cache/export] 人脸检测: {} 个, {} ms", faces->size(), elapsed.count());
  return faces;
}

// The faces' caches and, with smoothing on, their gray layers: one slot of each per face, or none.
struct EarlyFaceWork {
  std::vector<std::optional<FaceCache>> caches;
  std::vector<std::optional<GrayLayer>> layers;
};

// A face's cache reads only the 8-bit source and the detected face, so it is built beside the faces'
// landmarks and parsing and the skin map, whose models it does not use, whenever some step reads it (a
// stage A without work builds none, and the warp and the eyes would go without): a face's layer right after
// its cache, on the region stage A smooths. A layer whose prediction fails is left to stage A, which
// predicts it again and ends with its error.
EarlyFaceWork early_face_work(const Rgb8Image& photo, std::span<const RetouchFace> faces, const RetouchParams& params) {
  EarlyFaceWork early;
  if (!export_reads_face_caches(params)) return early;
  early.layers.resize(faces.size());
  const auto predict_layer = [&](std::size_t i, const FaceCache& face) {
    if (!(params.retouch_degree > 0.0f)) return;
    if (auto layer = predict_face_gray_layer(flaw_blended_face_region(params, face)); layer && *layer)
      early.layers[i] = std::move(**layer);
  };
  early.caches = face_caches_side_by_side(photo, faces, predict_layer);
  return early;
}

std::expected<PipelineContext, EngineError> export_context(RetouchPhoto photo, const RetouchParams& params) {
  const ElapsedMs elapsed;
  auto models = check_retouch_models();
  if (!models) return std::unexpected(std::move(models.error()));
  const InferenceNeeds needs = export_inference_needs(params);
  log_info(kRetouchExecutorLogModule, "{}", inference_needs_line(needs));
  std::vector<RetouchFace> faces;
  if (needs.face_preprocess) {
    auto detected = detect_export_faces(photo.rgb8);
    if (!detected) return std::unexpected(std::move(detected.error()));
    faces = std::move(*detected);
  }
  RetouchInferenceCache cache;
  EarlyFaceWork early;
  tbb::parallel_invoke([&] { cache = build_inference_cache(*models, photo.rgb8, faces, needs); },
                       [&] { early = early_face_work(photo.rgb8, faces, params); });
  log_info(kRetouchExecutorLogModule, "[perf] 导出-推理缓存(流式人脸): {} ms, {} 脸", elapsed.count(), cache.faces.size());
  PipelineContext context = make_pipeline_context(std::move(photo.working), std::move(cache), true);
  if (!early.caches.empty()) {
    context.export_face_caches = std::move(early.caches);
    context.face_gray_layers = std::move(early.layers);
    context.face_gray_layers_flaw_degree = params.flaw_removal_degree;
  }
  context.export_source_rgb = std::move(photo.rgb8);
  return context;
}

// What only stage A reads goes as soon as it is done (a stage A without work keeps the 8-bit source).
void release_after_stage_a(PipelineContext& context) {
  context.base_image = WorkingRgb{std::vector<float>(3, 0.0f), 1, 1};
  context.export_source_rgb.reset();
  context.face_gray_layers.clear();
  context.body_gray_layer.reset();
  context.inference_cache.body_flaw_removed.reset();
}

void release_after_warp(PipelineContext& context) {
  context.body_flow.reset();
  context.inference_cache.body_pose.reset();
  context.inference_cache.fbbr_precompute.reset();
  context.inference_cache.persons.clear();
  // What the analysis, the models' runs and the warp gave back goes to the system before the skin passes and
  // the grading make their full-size buffers.
  trim_memory();
}

std::expected<WorkingRgb, EngineError> skin_and_grading(PipelineContext& context, WorkingRgb image,
                                                        const RetouchParams& params, const PreviewStages& stages) {
  const auto skipped = resident_chain_skip_reason(params, gpu_context_available(), gpu_context_flag());
  if (!skipped) {
    auto chained = run_gpu_resident_chain(context, std::move(image), params);
    if (!chained) return std::unexpected(EngineError{std::move(chained.error()), {}});
    return std::move(*chained);
  }
  log_info(kRetouchExecutorLogModule, "[export] GPU 驻留链跳过: {}", *skipped);
  auto skin = stages.skin(context, std::move(image), params);
  if (!skin) return std::unexpected(EngineError{std::move(skin.error()), {}});
  release_caches_before_grading(context);
  return grade_export_image(std::move(*skin), params);
}

std::expected<WorkingRgb, EngineError> run_export_pipeline(PipelineContext context, const RetouchParams& params,
                                                           const PreviewStages& stages) {
  const ElapsedMs elapsed;
  auto stage_a = stages.stage_a(params, context);
  if (!stage_a) return std::unexpected(std::move(stage_a.error()));
  release_after_stage_a(context);
  auto warped = stages.warp(context, std::move(*stage_a), params);
  if (!warped) return std::unexpected(EngineError{std::move(warped.error()), {}});
  release_after_warp(context);
  auto finished = skin_and_grading(context, std::move(*warped), params, stages);
  if (finished) log_info(kRetouchExecutorLogModule, "[pipeline/export] 完成: {} ms", elapsed.count());
  return finished;
}

std::expected<Rgb8Image, EngineError> retouched_rgb8(const ExportRequest& request, const RetouchParams& params,
                                                     const PreviewStages& stages, ScaledSize& decoded_size) {
  ElapsedMs step;
  auto photo = decode_export_photo(request.input_path, request.max_size);
  if (!photo) return std::unexpected(std::move(photo.error()));
  decoded_size = {photo->rgb8.width, photo->rgb8.height};
  log_info(kRetouchExecutorLogModule, "[perf] 导出-读图: {} ms", step.count());
  auto context = export_context(std::move(*photo), params);
  if (!context) return std::unexpected(std::move(context.error()));
  step = ElapsedMs{};
  auto graded = run_export_pipeline(std::move(*context), params, stages);
  if (!graded) return std::unexpected(std::move(graded.error()));
  auto rgb8 = working_rgb_to_rgb8(*graded);
  graded->data = {};
  buffer_pool_clear();
  if (!rgb8) return std::unexpected(EngineError{std::move(rgb8.error()), {}});
  log_info(kRetouchExecutorLogModule, "[perf] 导出-管线执行: {} ms", step.count());
  return std::move(*rgb8);
}

void copy_source_exif(const ExportRequest& request, const std::string& written, bool size_changed,
                      const Rgb8Image& image) {
  const auto width = size_changed ? std::optional<uint32_t>(image.width) : std::nullopt;
  const auto height = size_changed ? std::optional<uint32_t>(image.height) : std::nullopt;
  if (auto copied = copy_exif_into_jpeg(request.input_path, written, width, height); !copied)
    log_warn(kRetouchExecutorLogModule, "写入EXIF元数据失败: {}", copied.error().text());
}

}  // namespace

std::expected<std::string, EngineError> export_retouched_image(const ExportRequest& request,
                                                               const PreviewStages& stages) {
  const ElapsedMs total;
  RetouchParams params = request.params;
  clamp_retouch_params(params);
  ScaledSize decoded_size;
  auto retouched = retouched_rgb8(request, params, stages, decoded_size);
  if (!retouched) return std::unexpected(std::move(retouched.error()));
  ElapsedMs step;
  const Rgb8Image image = apply_export_geometry(std::move(*retouched), request.crop);
  log_info(kRetouchExecutorLogModule, "[perf] 导出-裁剪: {} ms", step.count());
  const bool size_changed = ScaledSize{image.width, image.height} != decoded_size;
  ExportTarget target = export_target(request.output_path);
  target.path = path_sparing_input(target.path, request.input_path);
  step = ElapsedMs{};
  const auto resolution = read_source_print_resolution(request.input_path);
  if (auto written = write_export(image, target, request.quality, resolution); !written)
    return std::unexpected(std::move(written.error()));
  log_info(kRetouchExecutorLogModule, "[perf] 导出-编码: {} ms", step.count());
  if (!target.png) copy_source_exif(request, target.path, size_changed, image);
  release_cached_memory();
  log_info(kRetouchExecutorLogModule, "[perf] 导出-总耗时: {} ms", total.count());
  return target.path;
}

}  // namespace engine
