#include "portrait_retouching/orchestration/pipeline/stage_a.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tbb/parallel_for.h>

#include "image/mask_utils.h"
#include "models/registry/loaded_models.h"
#include "portrait_retouching/orchestration/face_precompute.h"
#include "portrait_retouching/orchestration/pipeline/stage_a_blends.h"
#include "portrait_retouching/retouch_log.h"
#include "portrait_retouching/shared/face_protect_mask.h"
#include "portrait_retouching/shared/skin_mask.h"
#include "portrait_retouching/skin_adjustment/abpn_feature_guard.h"
#include "portrait_retouching/skin_adjustment/abpn_prediction.h"
#include "portrait_retouching/skin_adjustment/abpn_smoothing.h"
#include "portrait_retouching/skin_adjustment/neutral_gray_skin.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"

namespace engine {

namespace {

constexpr float kNeutralGrayActiveAbove = 0.00001f;
constexpr float kBodyMaskActiveAbove = 0.000001f;
constexpr std::size_t kNeutralGrayMaskBlurSize = 11;

// Which steps the settings and the cache's model results allow.
struct StageAWork {
  bool faces = false;
  bool body_flaw = false;
  bool body_smoothing = false;
};

StageAWork stage_a_work(const RetouchParams& p, const RetouchInferenceCache& cache) {
  StageAWork work;
  work.faces = stage_a_retouches_faces(p);
  work.body_flaw = cache.body_flaw_removed && cache.skin_seg && p.flaw_removal_body_degree > 0.0f;
  work.body_smoothing = cache.skin_seg && p.retouch_body_degree > 0.0f;
  return work;
}

EngineError stage_a_error(std::string text) { return EngineError{std::move(text), {}}; }

// A NaN on either side counts as a change.
bool same_flaw_degree(float stored, float current) { return stored == current; }

bool same_size(const WorkingRgb& image, const Rgb8Image& other) {
  return image.width == other.width && image.height == other.height;
}

// A cached layer serves only the region size it was predicted for.
bool layer_fits(const std::optional<GrayLayer>& layer, uint32_t width, uint32_t height) {
  return layer && layer->shape[2] == height && layer->shape[3] == width;
}

std::expected<GrayLayer, EngineError> predict_gray_layer(SessionSlotCell& session, const WorkingRgb& region) {
  auto bytes = working_rgb_to_rgb8(region);
  if (!bytes) return std::unexpected(stage_a_error(std::move(bytes.error())));
  return abpn_predict_layer(session, *bytes);
}

// The face's cache: the preview's entry, or the export's slot, built from the 8-bit source when empty. The
// export's slots must already be there (retouch_face_regions makes them before the faces run side by side).
const FaceCache* stage_a_face_cache(PipelineContext& context, std::size_t i) {
  RetouchInferenceCache& cache = context.inference_cache;
  if (!context.export_mode) return cache.face_caches[i] ? &*cache.face_caches[i] : nullptr;
  auto& slots = context.export_face_caches;
  if (!slots[i] && context.export_source_rgb && i < cache.faces.size())
    slots[i] = session_face_precompute(*context.export_source_rgb, cache.faces[i]);
  return slots[i] ? &*slots[i] : nullptr;
}

// The face's layer for its region: the cached one, or a new prediction stored in its slot. Nothing when
// the generator is not loaded, or when the face has no slot to keep a prediction in.
std::expected<const GrayLayer*, EngineError> face_gray_layer(PipelineContext& context, std::size_t i,
                                                             const WorkingRgb& region) {
  auto& layers = context.face_gray_layers;
  if (i >= layers.size()) return nullptr;
  if (layer_fits(layers[i], region.width, region.height)) return &*layers[i];
  auto predicted = predict_face_gray_layer(region);
  if (!predicted) return std::unexpected(std::move(predicted.error()));
  if (!*predicted) return nullptr;
  layers[i] = std::move(**predicted);
  return &*layers[i];
}

bool flaw_blend_applies(const RetouchParams& p, const FaceCache& face) {
  return p.flaw_removal_degree > 0.0f && face.roi_flaw_removed && face.roi_flaw_removed->width == face.roi_rgb.width &&
         face.roi_flaw_removed->height == face.roi_rgb.height;
}

int32_t region_origin(uint32_t coordinate) {
  return static_cast<int32_t>(std::min<uint32_t>(coordinate, std::numeric_limits<int32_t>::max()));
}

std::expected<void, EngineError> smooth_face_neutral_gray(const RetouchParams& p, const FaceParsingEntry& parsing,
                                                          const FaceCache& face, WorkingRgb& region) {
  const FloatGrid mask = box_blur_mask(
      neutral_gray_face_mask(region.width, region.height, region_origin(face.roi_x0), region_origin(face.roi_y0),
                             parsing),
      kNeutralGrayMaskBlurSize);
  auto smoothed = neutral_gray_smooth(region, mask, std::min(1.0f, p.neutral_gray_skin_degree));
  if (!smoothed) return std::unexpected(stage_a_error(std::move(smoothed.error())));
  region = std::move(*smoothed);
  return {};
}

// The gray-layer pass over a face's region, kept off its features where the face has a parsing.
std::expected<WorkingRgb, EngineError> smooth_face_gray_layer(const WorkingRgb& region, const GrayLayer& layer,
                                                              float strength, const FaceParsingEntry* parsing,
                                                              const FaceCache& face) {
  if (parsing == nullptr) return apply_abpn_face(region, layer, strength);
  const FloatGrid guard = abpn_feature_guard(region.width, region.height, region_origin(face.roi_x0),
                                             region_origin(face.roi_y0), *parsing);
  auto smoothed = apply_abpn_face(region, layer, strength, guard);
  if (!smoothed) return std::unexpected(stage_a_error(std::move(smoothed.error())));
  return std::move(*smoothed);
}

// Face i's region after its three steps, each when its setting and inputs allow.
std::expected<WorkingRgb, EngineError> retouch_face_region(const RetouchParams& p, PipelineContext& context,
                                                           std::size_t i, const FaceCache& face) {
  WorkingRgb region = flaw_blended_face_region(p, face);
  if (flaw_blend_applies(p, face)) log_info(kRetouchExecutorLogModule, "[A] 人脸 {} 祛瑕疵完成", i + 1);
  const auto& faces = context.inference_cache.faces;
  if (p.retouch_degree > 0.0f) {
    auto layer = face_gray_layer(context, i, region);
    if (!layer) return std::unexpected(std::move(layer.error()));
    const FaceParsingEntry* parsing = i < faces.size() && faces[i].parsing ? &*faces[i].parsing : nullptr;
    if (*layer != nullptr) {
      auto smoothed = smooth_face_gray_layer(region, **layer, p.retouch_degree, parsing, face);
      if (!smoothed) return std::unexpected(std::move(smoothed.error()));
      region = std::move(*smoothed);
    }
  }
  if (p.neutral_gray_skin_degree > kNeutralGrayActiveAbove && i < faces.size() && faces[i].parsing) {
    if (auto smoothed = smooth_face_neutral_gray(p, *faces[i].parsing, face, region); !smoothed)
      return std::unexpected(std::move(smoothed.error()));
    log_info(kRetouchExecutorLogModule, "[A] 人脸 {} 中性灰磨皮完成", i + 1);
  }
  return region;
}

// A face's retouched region and where it goes.
struct PlacedRegion {
  WorkingRgb region;
  uint32_t x0 = 0;
  uint32_t y0 = 0;
};

// The faces' retouched regions in face order. Each is made from its own crop of the source and touches only
// its own slots, so the faces run side by side (their models each take one run at a time).
std::expected<std::vector<PlacedRegion>, EngineError> retouch_face_regions(const RetouchParams& p,
                                                                           PipelineContext& context) {
  const RetouchInferenceCache& cache = context.inference_cache;
  if (cache.faces.empty()) return std::vector<PlacedRegion>{};
  // The face layers are predicted on flaw-blended crops, so they go stale with the flaw strength.
  if (!same_flaw_degree(context.face_gray_layers_flaw_degree, p.flaw_removal_degree)) {
    for (auto& layer : context.face_gray_layers) layer.reset();
    context.face_gray_layers_flaw_degree = p.flaw_removal_degree;
  }
  const std::size_t count = context.export_mode ? cache.faces.size() : cache.face_caches.size();
  if (context.export_mode && context.export_face_caches.size() < count) context.export_face_caches.resize(count);
  std::vector<std::optional<std::expected<PlacedRegion, EngineError>>> made(count);
  tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) {
    const FaceCache* face = stage_a_face_cache(context, i);
    if (face == nullptr) return;
    auto region = retouch_face_region(p, context, i, *face);
    if (!region) {
      made[i] = std::unexpected(std::move(region.error()));
      return;
    }
    made[i] = PlacedRegion{std::move(*region), face->roi_x0, face->roi_y0};
  });
  std::vector<PlacedRegion> regions;
  for (auto& one : made) {
    if (!one) continue;
    if (!*one) return std::unexpected(std::move(one->error()));
    regions.push_back(std::move(**one));
  }
  return regions;
}

// In face order, as one face after another would leave them where regions overlap.
void paste_face_regions(std::vector<PlacedRegion> regions, WorkingRgb& image) {
  for (PlacedRegion& placed : regions) {
    paste_region(placed.region, placed.x0, placed.y0, image);
    placed.region = WorkingRgb{};
  }
}

bool mask_fits(const FloatGrid& mask, const WorkingRgb& image) {
  return mask.rows == image.height && mask.cols == image.width;
}

EngineError body_mask_size_error() { return stage_a_error("body_mask 尺寸与图不一致"); }

// The body layer, predicted on the image as it stands when the cached one is stale or missing.
std::expected<void, EngineError> refresh_body_gray_layer(const RetouchParams& p, PipelineContext& context,
                                                         const WorkingRgb& image) {
  if (!same_flaw_degree(context.body_gray_layer_flaw_degree, p.flaw_removal_body_degree))
    context.body_gray_layer.reset();
  if (layer_fits(context.body_gray_layer, image.width, image.height)) return {};
  const SessionSlot session = portrait_generator_session();
  if (!session) return {};
  auto predicted = predict_gray_layer(*session, image);
  if (!predicted) return std::unexpected(std::move(predicted.error()));
  context.body_gray_layer = std::move(*predicted);
  context.body_gray_layer_flaw_degree = p.flaw_removal_body_degree;
  return {};
}

std::expected<void, EngineError> smooth_body(const RetouchParams& p, PipelineContext& context,
                                             const FloatGrid& bodyMask, WorkingRgb& image) {
  if (auto refreshed = refresh_body_gray_layer(p, context, image); !refreshed) return refreshed;
  if (!context.body_gray_layer) return {};
  auto smoothed = apply_abpn_body(image, *context.body_gray_layer, bodyMask, p.retouch_body_degree);
  if (!smoothed) return std::unexpected(stage_a_error(std::move(smoothed.error())));
  image = std::move(*smoothed);
  log_info(kRetouchExecutorLogModule, "[A] 身体磨皮完成");
  return {};
}

std::expected<void, EngineError> retouch_body(const RetouchParams& p, const StageAWork& work, PipelineContext& context,
                                              WorkingRgb& image) {
  const RetouchInferenceCache& cache = context.inference_cache;
  auto skin = skin_mask_from_segmentation(*cache.skin_seg, image.width, image.height);
  if (!skin) return std::unexpected(stage_a_error(std::move(skin.error())));
  const FloatGrid bodyMask = blur_mask(face_protect_mask(cache.faces, image.width, image.height), *skin);
  const auto above = [](float v) { return v > kBodyMaskActiveAbove; };
  if (std::none_of(bodyMask.values.begin(), bodyMask.values.end(), above)) return {};
  if (work.body_flaw && same_size(image, *cache.body_flaw_removed)) {
    if (!mask_fits(bodyMask, image)) return std::unexpected(body_mask_size_error());
    blend_toward_under_mask(image, working_rgb_from_rgb8(*cache.body_flaw_removed), bodyMask,
                            std::min(1.0f, p.flaw_removal_body_degree));
    log_info(kRetouchExecutorLogModule, "[A] 身体祛瑕疵完成");
  }
  if (!work.body_smoothing) return {};
  if (!mask_fits(bodyMask, image)) return std::unexpected(body_mask_size_error());
  return smooth_body(p, context, bodyMask, image);
}

// An export leaves stage A with one cache per face, so the 8-bit source can go.
void complete_export_face_caches(PipelineContext& context) {
  const auto& faces = context.inference_cache.faces;
  if (faces.empty()) {
    context.export_source_rgb.reset();
    return;
  }
  context.export_face_caches.resize(faces.size());
  if (!context.export_source_rgb) return;
  for (std::size_t i = 0; i < faces.size(); ++i)
    if (!context.export_face_caches[i])
      context.export_face_caches[i] = session_face_precompute(*context.export_source_rgb, faces[i]);
  context.export_source_rgb.reset();
  log_info(kRetouchExecutorLogModule, "[export] 人脸缓存预建完成: {} 张，已释放原图 RGB", faces.size());
}

}  // namespace

WorkingRgb flaw_blended_face_region(const RetouchParams& params, const FaceCache& face) {
  WorkingRgb region = working_rgb_from_rgb8(face.roi_rgb);
  if (flaw_blend_applies(params, face))
    blend_toward(region, working_rgb_from_rgb8(*face.roi_flaw_removed), std::min(1.0f, params.flaw_removal_degree));
  return region;
}

std::expected<std::optional<GrayLayer>, EngineError> predict_face_gray_layer(const WorkingRgb& region) {
  const SessionSlot session = portrait_generator_session();
  if (!session) return std::nullopt;
  return predict_gray_layer(*session, region);
}

bool stage_a_retouches_faces(const RetouchParams& params) {
  return params.flaw_removal_degree > 0.0f || params.retouch_degree > 0.0f ||
         params.neutral_gray_skin_degree > kNeutralGrayActiveAbove;
}

WorkingRgb take_stage_a_input(PipelineContext& context) {
  if (!context.export_mode) return context.base_image;
  WorkingRgb taken = std::move(context.base_image);
  context.base_image = WorkingRgb{{0.0f, 0.0f, 0.0f}, 1, 1};
  if (!taken.data.empty() || !context.export_source_rgb) return taken;
  // The faces' model runs freed their buffers on several threads' heaps: those go back to the system before
  // the photo-sized image is made.
  trim_memory();
  return working_rgb_from_rgb8(*context.export_source_rgb);
}

std::expected<WorkingRgb, EngineError> run_stage_a(const RetouchParams& params, PipelineContext& context) {
  const auto start = std::chrono::steady_clock::now();
  const StageAWork work = stage_a_work(params, context.inference_cache);
  if (!work.faces && !work.body_flaw && !work.body_smoothing) return take_stage_a_input(context);
  // The faces' model work runs before the photo is taken, so that an export makes its working image only
  // once that work is done.
  auto regions = retouch_face_regions(params, context);
  if (!regions) return std::unexpected(std::move(regions.error()));
  WorkingRgb image = take_stage_a_input(context);
  paste_face_regions(std::move(*regions), image);
  if (work.body_flaw || work.body_smoothing) {
    if (auto body = retouch_body(params, work, context, image); !body) return std::unexpected(std::move(body.error()));
  }
  if (context.export_mode) complete_export_face_caches(context);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  log_info(kRetouchExecutorLogModule, "[A] 完成: {} ms", elapsed.count());
  return image;
}

}  // namespace engine
