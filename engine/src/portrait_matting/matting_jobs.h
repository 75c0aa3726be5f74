// The matting jobs that are not about print sheets: the preview (with its one-entry cut-out cache), the
// re-composition of a preview, the export of one photo to a file, and the release of the model.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "portrait_matting/composition.h"
#include "portrait_matting/matting_memory.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kMattingCompleted = "Portrait matting completed";

struct MattingPreviewRequest {
  std::string input_path;
  std::optional<uint32_t> max_side;  // longest side of the working image
  bridge::MattingBackground background;
  std::optional<float> edge_adjust;
};

// The preview buffer of the photo at the size limit. A hit of the cache runs only the post-processing and
// the composition; a miss decodes, shrinks, mattes and replaces the entry. No memory guard.
std::expected<std::vector<uint8_t>, EngineError> matting_preview(const MattingPreviewRequest& request);

// The preview buffer of RGBA pixels recomposed. Errors: "预览尺寸无效", "RGBA 长度不匹配: 期望 {} 实际 {}".
std::expected<std::vector<uint8_t>, EngineError> composite_preview_from_rgba(const std::vector<uint8_t>& rgba,
                                                                             uint32_t width, uint32_t height,
                                                                             const CompositionParams& params);

struct MattingExportRequest {
  std::string input_path;
  std::string output_path;
  uint32_t jpeg_quality = 98;
  std::optional<float> edge_adjust;
  CompositionParams params;
  std::optional<uint32_t> dpi;  // the print resolution the file states, dots per inch; none: none stated
};

// The photo matted at full size, composed, cropped and written: JPEG (".jpg"/".jpeg") with a background,
// PNG (".png" or no extension) without, either stating the request's print resolution (1…65535 dots per
// inch) when it has one; the name is checked before the photo is read.
std::expected<std::string, EngineError> matting_export(const MattingExportRequest& request,
                                                       const MattingMemory& memory);

}  // namespace engine
