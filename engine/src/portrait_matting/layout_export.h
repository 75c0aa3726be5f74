// The ID-photo jobs: a tile as JPEG bytes from a photo file or from a matted RGBA image, and the print
// sheet written as a JPEG with its print resolution.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "portrait_matting/composition.h"
#include "portrait_matting/id_photo_layout.h"
#include "portrait_matting/matting_memory.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kLayoutExportCompleted = "Id photo layout export completed";

struct TileRequest {
  uint32_t jpeg_quality = 98;
  uint32_t tile_width = 0;
  uint32_t tile_height = 0;
  uint32_t dpi = 300;
};

// The photo matted, post-processed and composed as an ID photo (white when no colour is given).
std::expected<Rgb8Image, EngineError> layout_export_from_file(const std::string& input_path,
                                                              std::optional<float> edge_adjust,
                                                              const CompositionParams& params,
                                                              const MattingMemory& memory);

// The tile of a photo file as JPEG; a tile size beyond the memory budget is refused before any work.
std::expected<std::vector<uint8_t>, EngineError> render_id_photo_tile(const std::string& input_path,
                                                                      std::optional<float> edge_adjust,
                                                                      const CompositionParams& params,
                                                                      const TileRequest& tile,
                                                                      const MattingMemory& memory);

// The tile of width × height RGBA pixels. Errors before any work: "预览 RGBA 尺寸无效", "预览 RGBA 尺寸溢出",
// "预览 RGBA 字节长度不匹配", the tile size's memory refusal.
std::expected<std::vector<uint8_t>, EngineError> render_id_photo_tile_from_rgba(const std::vector<uint8_t>& rgba,
                                                                                uint32_t width, uint32_t height,
                                                                                const CompositionParams& params,
                                                                                const TileRequest& tile,
                                                                                const MattingMemory& memory);

struct SheetRequest {
  std::string input_path;
  std::string output_path;
  uint32_t jpeg_quality = 98;
  std::optional<float> edge_adjust;
  CompositionParams params;
  SheetLayout layout;
  uint32_t photo_width = 0;  // the tile before the turn; 0 counts as 1
  uint32_t photo_height = 0;
  bool photo_rotated = false;
  uint32_t dpi = 300;
};

// The sheet written to the output path under a temporary name renamed when complete.
// Errors: "拼版单元坐标无效" (before the photo is read), the photo's size, "无效拼版尺寸: …", the sheet's and the
// tile's memory refusals, the matting's, the encoder's, "无法保存图像 {path}: {cause}".
std::expected<std::string, EngineError> export_print_sheet(const SheetRequest& request, const MattingMemory& memory);

}  // namespace engine
