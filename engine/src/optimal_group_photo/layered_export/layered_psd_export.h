// The layered PSD export of a group photo: its edit timeline replayed at the export size, each face
// replacement kept as a folder holding the replaced face over the hidden donor face, each AI patch and each
// run of retouch strokes as the app drew it, over the untouched base; the composite flattens them all.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/group_photo_edit.h"
#include "image/rgb8_image.h"
#include "ogp_psd_write/writer.h"
#include "optimal_group_photo/compose/replace_layer.h"
#include "optimal_group_photo/layered_export/layered_export_common.h"
#include "runtime/progress_sink.h"

namespace engine {

struct LayeredPsdRequest {
  const std::string& base_path;
  size_t op_count = 0;  // of every face replacement of the photo; the names must match it
  std::span<const std::string> layer_names;
  const std::string& output_path;
  uint32_t max_long_side = 0;  // 0: the full size, within the writer's limit
  std::span<const bridge::OgpPsdStrokeLayer> stroke_layers;  // drawn over the composite of the steps
  std::span<const bridge::OgpFusionComposeStep> steps;
};

// The layers bottom first and the composite they flatten to.
struct LayeredPsdContent {
  std::vector<ogp_psd::PsdLayerInput> layers;
  Rgb8Image composite;
};

// The timeline replayed and the stroke layers added, reporting up to 0.93. Each face op is computed on the
// composite as it stands, so the composite matches the timeline's JPEG export.
std::expected<LayeredPsdContent, EngineError> compose_layered_psd(const LayeredPsdRequest& request,
                                                                  const ExportReportFn& report,
                                                                  const ReplaceOpFusion& fusion);

// The composed document written in one piece; nothing is written before the whole file is built.
std::expected<void, EngineError> export_layered_psd(const LayeredPsdRequest& request, const ExportReportFn& report,
                                                    const ReplaceOpFusion& fusion);

// The bridge job: the outcome stays in the export slot ("ok" or the error marker form).
std::expected<void, EngineError> export_batch_psd_with_progress(
    const std::string& base_path, const std::vector<OgpReplaceOp>& ops, const std::vector<std::string>& layer_names,
    const std::string& output_path, uint32_t max_long_side,
    const std::vector<bridge::OgpPsdStrokeLayer>& stroke_layers,
    const std::vector<bridge::OgpFusionComposeStep>& steps, ProgressSinkOf<bridge::ClusterProgress> progress);

// The bridge job that gives the app the composite its retouch strokes are drawn over: the same document without
// stroke layers, its composite left packed (u32 width and height, then RGBA) in the packed export slot, or the
// preview marker form of its error.
std::expected<void, EngineError> compose_layered_psd_composite_with_progress(
    const std::string& base_path, const std::vector<OgpReplaceOp>& ops, const std::vector<std::string>& layer_names,
    uint32_t max_long_side, const std::vector<bridge::OgpFusionComposeStep>& steps,
    ProgressSinkOf<bridge::ClusterProgress> progress);

}  // namespace engine
