// The full-resolution retouch export: the photo decoded (shrunk to a size limit), the models its values
// need, the pipeline stages on an export context that releases each cache as soon as no later stage reads
// it, the crop tool's edits, and a JPEG or PNG written without ever replacing the input.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "portrait_retouching/orchestration/executor.h"
#include "portrait_retouching/orchestration/export_geometry.h"
#include "portrait_retouching/params/retouch_params.h"
#include "runtime/engine_error.h"

namespace engine {

struct ExportRequest {
  std::string input_path;
  std::string output_path;
  RetouchParams params;  // clamped by the export
  ExportCrop crop;
  uint32_t max_size = 0;  // longer side of the decoded photo; 0 = no limit
  uint32_t quality = 95;
};

// The path written: the output path, with "jpg" for a camera RAW name and a "_2", "_3", … suffix when it
// names the input file. The export runs the stages' stage A, warp and skin passes, then grades through
// grade_export_image (not the stages' preview grading), handing it the skin pass's image.
std::expected<std::string, EngineError> export_retouched_image(
    const ExportRequest& request, const PreviewStages& stages = PreviewStages::standard());

}  // namespace engine
