/*
 * Builds a run's starting state by moving the photo and cache in, with the per-face slots sized to
 * match.
 */
#include "portrait_retouching/orchestration/pipeline_context.h"

#include <utility>

namespace engine {

PipelineContext make_pipeline_context(WorkingRgb image, RetouchInferenceCache cache, bool export_mode) {
  PipelineContext context;
  context.base_image = std::move(image);
  // Counted before the cache is moved away below.
  context.face_gray_layers.resize(cache.faces.size());
  if (export_mode) context.export_face_caches.resize(cache.faces.size());
  context.inference_cache = std::move(cache);
  context.export_mode = export_mode;
  return context;
}

}  // namespace engine
