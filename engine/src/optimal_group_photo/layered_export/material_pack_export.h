// The material pack export of a group photo: loose files in one folder, the photo with every face replaced,
// each replaced face with its blend mask as transparency and the donor face it came from, and each AI patch
// over its working crop.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/group_photo_edit.h"
#include "optimal_group_photo/compose/fusion_runners.h"
#include "optimal_group_photo/layered_export/layered_export_common.h"
#include "runtime/progress_sink.h"

namespace engine {

struct MaterialPackRequest {
  const std::string& base_path;
  std::span<const OgpReplaceOp> ops;
  std::span<const std::string> layer_names;
  const std::string& output_folder;
  uint32_t max_long_side = 0;  // 0: the full size, within the writer's limit
  // Crop contexts are in the working base's full-resolution pixels and are placed from the opened photo's
  // size, as the PSD export does; the caller's preview size plays no part.
  std::span<const bridge::OgpAiInpaintPriorEdit> ai_edits;
  FusionBudgetLimits limits;
};

// Every file name of the pack comes from one name set, so no file overwrites another of the same pack.
std::expected<void, EngineError> export_material_pack(const MaterialPackRequest& request, const ExportReportFn& report,
                                                      const ReplaceOpFusion& fusion);

// The bridge job: the outcome stays in the export slot (the output folder, or the error marker form). The
// preview size stays on the wire but places nothing.
std::expected<void, EngineError> export_batch_material_pack_with_progress(
    const std::string& base_path, const std::vector<OgpReplaceOp>& ops, const std::vector<std::string>& layer_names,
    const std::string& output_folder, uint32_t max_long_side, float preview_width, float preview_height,
    const std::vector<bridge::OgpAiInpaintPriorEdit>& ai_edits, ProgressSinkOf<bridge::ClusterProgress> progress);

}  // namespace engine
