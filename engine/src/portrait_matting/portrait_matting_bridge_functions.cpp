/*
 * Adapts the bridge's flat argument lists to the matting jobs, which take grouped requests. Each
 * function packs its arguments into braces, calls one job and returns the job's result or error
 * unchanged; nothing is validated or kept here. Functions that take background, placement and crop
 * always group them in that order, whatever order their own parameters have. The file exports and
 * the tile renders also hand over the memory figures, read anew on each call.
 */
#include "portrait_matting/portrait_matting_bridge_functions.h"

#include "models/registry/model_lifecycle.h"
#include "portrait_matting/layout_export.h"
#include "portrait_matting/matting_jobs.h"
#include "portrait_matting/matting_log.h"

namespace engine {

std::expected<std::vector<uint8_t>, EngineError> portrait_matting_composite_preview_from_rgba(
    const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, const bridge::MattingBackground& background,
    const bridge::SubjectPlacement& placement) {
  // The empty braces value-initialise the crop, since this entry has no crop parameter to pass on.
  return composite_preview_from_rgba(rgba, width, height, CompositionParams{background, placement, {}});
}

std::expected<std::string, EngineError> portrait_matting_image(const std::string& input_path,
                                                               const std::string& output_path, uint32_t jpeg_quality,
                                                               const bridge::MattingBackground& background,
                                                               std::optional<float> edge_adjust,
                                                               const bridge::SubjectPlacement& placement,
                                                               const bridge::CropRect& crop,
                                                               std::optional<uint32_t> dpi) {
  // The braces fill the request by position, so their order must follow the request's fields: two
  // swapped strings or integers would still compile.
  return matting_export({input_path, output_path, jpeg_quality, edge_adjust, {background, placement, crop}, dpi},
                        system_matting_memory());
}

std::expected<std::string, EngineError> portrait_matting_layout_export(
    const std::string& input_path, const std::string& output_path, uint32_t jpeg_quality,
    std::optional<float> edge_adjust, const bridge::SubjectPlacement& placement, const bridge::CropRect& crop,
    const bridge::MattingBackground& background, uint32_t paper_width, uint32_t paper_height, uint32_t photo_width,
    uint32_t photo_height, bool photo_rotated, const std::vector<int32_t>& cell_xs, const std::vector<int32_t>& cell_ys,
    bool crop_lines, uint32_t dpi) {
  // Background moves to the front of the inner braces although the parameter list has it after
  // placement and crop. The paper size, cell positions and crop lines form one group, while the
  // photo size and rotation stay directly in the request.
  const SheetRequest request{input_path,
                             output_path,
                             jpeg_quality,
                             edge_adjust,
                             {background, placement, crop},
                             {paper_width, paper_height, cell_xs, cell_ys, crop_lines},
                             photo_width,
                             photo_height,
                             photo_rotated,
                             dpi};
  return export_print_sheet(request, system_matting_memory());
}

std::expected<std::vector<uint8_t>, EngineError> portrait_matting_preview(const std::string& input_path,
                                                                          uint32_t /*jpeg_quality*/,
                                                                          std::optional<uint32_t> max_side,
                                                                          const bridge::MattingBackground& background,
                                                                          std::optional<float> edge_adjust) {
  // The quality parameter is left unnamed because the request has no place for it. Unlike the
  // exports, this call passes no memory figures.
  return matting_preview({input_path, max_side, background, edge_adjust});
}

std::expected<std::vector<uint8_t>, EngineError> portrait_matting_render_id_photo_tile_jpeg(
    const std::string& input_path, uint32_t jpeg_quality, std::optional<float> edge_adjust,
    const bridge::SubjectPlacement& placement, const bridge::CropRect& crop,
    const bridge::MattingBackground& background, uint32_t tile_width, uint32_t tile_height, uint32_t dpi) {
  // The edge value travels beside the composition, not in it, because it belongs to the matting
  // step that the RGBA variant below leaves out.
  return render_id_photo_tile(input_path, edge_adjust, {background, placement, crop},
                              {jpeg_quality, tile_width, tile_height, dpi}, system_matting_memory());
}

std::expected<std::vector<uint8_t>, EngineError> portrait_matting_render_id_photo_tile_jpeg_from_rgba(
    const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, uint32_t jpeg_quality,
    const bridge::SubjectPlacement& placement, const bridge::CropRect& crop,
    const bridge::MattingBackground& background, uint32_t tile_width, uint32_t tile_height, uint32_t dpi) {
  // The pixels arrive already cut out, so there is no path and no edge value to forward; the
  // output settings are grouped exactly as in the file variant.
  return render_id_photo_tile_from_rgba(rgba, width, height, {background, placement, crop},
                                        {jpeg_quality, tile_width, tile_height, dpi}, system_matting_memory());
}

std::string release_portrait_matting() {
  // The message is returned whatever the release finds, so a caller can't tell from it whether a
  // model was loaded.
  release_feature_model(kPortraitMattingModelId);
  return "已释放人像抠图模型";
}

}  // namespace engine
