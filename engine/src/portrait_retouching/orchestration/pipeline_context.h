// The state every retouch stage borrows for one call: the photo, its inference cache, the parameters of
// the previous run, the stage outputs and the intermediate results the stages reuse. A preview session
// keeps one across renders; an export builds its own.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "image/float_grid.h"
#include "image/rgb8_image.h"
#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/face_cache.h"
#include "portrait_retouching/orchestration/retouch_inference_cache.h"
#include "portrait_retouching/params/retouch_params.h"
#include "portrait_retouching/shared/displacement_field.h"
#include "portrait_retouching/skin_adjustment/gray_layer.h"

namespace engine {

struct PipelineContext {
  // The decoded, oriented, downscaled photo; stage A's input. In an export stage A takes it and leaves a
  // 1 × 1 placeholder; an export's empty (0 × 0) base image stands for the working image of its 8-bit
  // source, which stage A makes once the faces' model work no longer needs the memory.
  WorkingRgb base_image;
  RetouchInferenceCache inference_cache;
  // The clamped parameters of the last complete run; the stages only compare against them.
  RetouchParams prev_params;
  std::vector<DisplacementField> face_fields;
  std::vector<DisplacementField> hair_fields;  // at most one per face
  // Stage A's layers: one slot per face, and the flaw strengths they were predicted with (NaN: none yet).
  std::vector<std::optional<GrayLayer>> face_gray_layers;
  float face_gray_layers_flaw_degree = std::numeric_limits<float>::quiet_NaN();
  std::optional<GrayLayer> body_gray_layer;
  float body_gray_layer_flaw_degree = std::numeric_limits<float>::quiet_NaN();
  // The export's face caches, filled face by face; read instead of the cache's when export_mode is set.
  std::vector<std::optional<FaceCache>> export_face_caches;
  // The export's full-resolution 8-bit source; stage A releases it once every face has its cache.
  std::optional<Rgb8Image> export_source_rgb;
  std::optional<WorkingRgb> stage_a_output;
  std::optional<WorkingRgb> warp_output;
  std::optional<WorkingRgb> skin_output;
  // Shared so that a reply can still convert it after the session lock is released.
  std::shared_ptr<const WorkingRgb> color_output;
  std::optional<DenseFlow> body_flow;
  // The skin mask and the face protect mask of the unwarped image, built on first use; warped on every use.
  std::optional<FloatGrid> skin_mask;
  std::optional<FloatGrid> protect_mask;
  bool export_mode = false;
};

// A context for `image` with its cache: default parameters, every stage output empty and one empty gray
// layer slot per face of the cache.
PipelineContext make_pipeline_context(WorkingRgb image, RetouchInferenceCache cache, bool export_mode);

}  // namespace engine
