// The portrait matting bridge functions: each hands its arguments to its job with the machine's memory
// figures. warmupPortraitMatting is warmup_portrait_matting (portrait_matting/matting.h).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "bridge/records/matting.h"
#include "runtime/engine_error.h"

namespace engine {

// Composes a preview from pixels the caller already holds, so no photo path is needed. Width and
// height describe the rgba buffer, four bytes a pixel, and there is no crop to give.
std::expected<std::vector<uint8_t>, EngineError> portrait_matting_composite_preview_from_rgba(
    const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, const bridge::MattingBackground& background,
    const bridge::SubjectPlacement& placement);

// Exports one matted photo from input_path to output_path. The two paths are neighbours of the
// same type, so a swapped call compiles. An unset edge_adjust or dpi is handed on unset; no
// default is filled in here.
std::expected<std::string, EngineError> portrait_matting_image(const std::string& input_path,
                                                               const std::string& output_path, uint32_t jpeg_quality,
                                                               const bridge::MattingBackground& background,
                                                               std::optional<float> edge_adjust,
                                                               const bridge::SubjectPlacement& placement,
                                                               const bridge::CropRect& crop,
                                                               std::optional<uint32_t> dpi);

// Exports a sheet of repeated photos. Paper and photo sizes are four integers in a row, paper
// first and width before height in each pair. cell_xs and cell_ys are signed and passed on as
// given, with no check here that their lengths agree. Unlike the single export, dpi must be given.
std::expected<std::string, EngineError> portrait_matting_layout_export(
    const std::string& input_path, const std::string& output_path, uint32_t jpeg_quality,
    std::optional<float> edge_adjust, const bridge::SubjectPlacement& placement, const bridge::CropRect& crop,
    const bridge::MattingBackground& background, uint32_t paper_width, uint32_t paper_height, uint32_t photo_width,
    uint32_t photo_height, bool photo_rotated, const std::vector<int32_t>& cell_xs, const std::vector<int32_t>& cell_ys,
    bool crop_lines, uint32_t dpi);

// jpeg_quality is accepted and not used: previews are pixels.
std::expected<std::vector<uint8_t>, EngineError> portrait_matting_preview(const std::string& input_path,
                                                                          uint32_t jpeg_quality,
                                                                          std::optional<uint32_t> max_side,
                                                                          const bridge::MattingBackground& background,
                                                                          std::optional<float> edge_adjust);

// Renders one tile from a photo file and returns its bytes instead of writing a file. Placement
// and crop come before background here, the reverse of portrait_matting_image.
std::expected<std::vector<uint8_t>, EngineError> portrait_matting_render_id_photo_tile_jpeg(
    const std::string& input_path, uint32_t jpeg_quality, std::optional<float> edge_adjust,
    const bridge::SubjectPlacement& placement, const bridge::CropRect& crop,
    const bridge::MattingBackground& background, uint32_t tile_width, uint32_t tile_height, uint32_t dpi);

// Same tile from a cut-out in memory: rgba, width and height replace the path and the edge value,
// and the remaining parameters keep their order.
std::expected<std::vector<uint8_t>, EngineError> portrait_matting_render_id_photo_tile_jpeg_from_rgba(
    const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, uint32_t jpeg_quality,
    const bridge::SubjectPlacement& placement, const bridge::CropRect& crop,
    const bridge::MattingBackground& background, uint32_t tile_width, uint32_t tile_height, uint32_t dpi);

// Drops the model; the preview cache keeps its entry. Returns "已释放人像抠图模型".
std::string release_portrait_matting();

}  // namespace engine
