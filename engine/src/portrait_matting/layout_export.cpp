/*
 * Runs the ID-photo jobs from request to JPEG, as bytes for a single tile or as a file for a print
 * sheet. Jobs that start from a photo go through layout_export_from_file, which mattes the file
 * and composes the result; the RGBA job skips matting and uses the alpha it is given. Size and
 * memory checks come first, because matting is the costly part and a refused request should not
 * pay for it. Errors travel back as std::expected values, and the first failure ends the job.
 */
#include "portrait_matting/layout_export.h"

#include <fmt/format.h>

#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_encode.h"
#include "portrait_matting/matting_log.h"
#include "portrait_matting/matting_pipeline.h"
#include "runtime/cached_memory.h"
#include "runtime/logging.h"

namespace engine {
namespace {

std::expected<void, EngineError> check_rgba_buffer(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return std::unexpected(matting_failure("预览 RGBA 尺寸无效"));
  // Two 32-bit sizes multiply without overflow in 64 bits, but four times the product might not
  // fit, so the pixel limit is tested before the byte count is compared.
  const uint64_t pixels = uint64_t{width} * height;
  if (pixels > kMaxRgbaPixels) return std::unexpected(matting_failure("预览 RGBA 尺寸溢出"));
  if (rgba.size() != pixels * 4) return std::unexpected(matting_failure("预览 RGBA 字节长度不匹配"));
  return {};
}

// The tile at the sheet's photo size, turned when asked.
Rgb8Image sheet_tile(Rgb8Image tile, const SheetRequest& request) {
  // Resizing comes before the turn because the requested size describes the upright photo: 300x400
  // with photo_rotated set yields a tile 400 wide and 300 high, and the cell positions have to be
  // spaced for that.
  Rgb8Image sized = resize_tile(std::move(tile), request.photo_width, request.photo_height);
  return request.photo_rotated ? rotate_counter_clockwise(sized) : sized;
}

std::expected<void, EngineError> check_sheet_request(const SheetRequest& request, const MattingMemory& memory) {
  const SheetLayout& layout = request.layout;
  // render_print_sheet pairs the two lists by index and would silently drop the surplus of the
  // longer one, so unequal lengths are refused here.
  if (layout.cell_xs.empty() || layout.cell_xs.size() != layout.cell_ys.size()) {
    return std::unexpected(matting_failure("拼版单元坐标无效"));
  }
  const auto size = read_image_dimensions(request.input_path);
  if (!size) return std::unexpected(size.error());
  // The same substitution of 1 for 0 as in render_print_sheet, so the memory check sees the sheet
  // size that will really be allocated.
  const uint32_t paper_width = std::max(layout.paper_width, 1u);
  const uint32_t paper_height = std::max(layout.paper_height, 1u);
  if (size->width == 0 || size->height == 0) {
    return std::unexpected(matting_failure(fmt::format("无效拼版尺寸: image={}x{} paper={}x{}", size->width, size->height,
                                               paper_width, paper_height)));
  }
  if (auto fits = check_sheet_memory(size->width, size->height, paper_width, paper_height, memory); !fits) {
    return fits;
  }
  // The size before the turn is enough here, since a quarter turn keeps the pixel count.
  return check_tile_memory(request.photo_width, request.photo_height, memory);
}

}  // namespace

std::expected<Rgb8Image, EngineError> layout_export_from_file(const std::string& input_path,
                                                              std::optional<float> edge_adjust,
                                                              const CompositionParams& params,
                                                              const MattingMemory& memory) {
  // The model is obtained before the photo is touched, so a model error is reported ahead of any
  // problem with the input file.
  const auto model = loaded_matting_model();
  if (!model) return std::unexpected(model.error());
  const auto cutout = matte_photo_file(**model, input_path, edge_adjust, memory);
  if (!cutout) return std::unexpected(cutout.error());
  return compose_id_photo(*cutout, params);
}

std::expected<std::vector<uint8_t>, EngineError> render_id_photo_tile(const std::string& input_path,
                                                                      std::optional<float> edge_adjust,
                                                                      const CompositionParams& params,
                                                                      const TileRequest& tile,
                                                                      const MattingMemory& memory) {
  // The tile size is independent of the photo's size, so it needs its own check;
  // layout_export_from_file never sees it.
  if (auto fits = check_tile_memory(tile.tile_width, tile.tile_height, memory); !fits) {
    return std::unexpected(std::move(fits.error()));
  }
  auto composed = layout_export_from_file(input_path, edge_adjust, params, memory);
  if (!composed) return std::unexpected(std::move(composed.error()));
  auto jpeg = encode_tile_jpeg(std::move(*composed), tile.tile_width, tile.tile_height, tile.jpeg_quality, tile.dpi);
  if (jpeg) release_cached_memory();
  return jpeg;
}

std::expected<std::vector<uint8_t>, EngineError> render_id_photo_tile_from_rgba(const std::vector<uint8_t>& rgba,
                                                                                uint32_t width, uint32_t height,
                                                                                const CompositionParams& params,
                                                                                const TileRequest& tile,
                                                                                const MattingMemory& memory) {
  if (auto checked = check_rgba_buffer(rgba, width, height); !checked) return std::unexpected(checked.error());
  if (auto fits = check_tile_memory(tile.tile_width, tile.tile_height, memory); !fits) {
    return std::unexpected(std::move(fits.error()));
  }
  // The pixels are copied into the image, so the caller's buffer stays unchanged. The checks above
  // have to pass first, because composing relies on the byte count matching width and height.
  Rgb8Image composed = compose_id_photo(Rgba8Image{width, height, rgba}, params);
  return encode_tile_jpeg(std::move(composed), tile.tile_width, tile.tile_height, tile.jpeg_quality, tile.dpi);
}

std::expected<std::string, EngineError> export_print_sheet(const SheetRequest& request, const MattingMemory& memory) {
  // This has to precede the matting: it reads the photo's dimensions and settles the layout and
  // memory questions while nothing large has been allocated by this job.
  if (auto checked = check_sheet_request(request, memory); !checked) return std::unexpected(checked.error());
  auto composed = layout_export_from_file(request.input_path, request.edge_adjust, request.params, memory);
  if (!composed) return std::unexpected(std::move(composed.error()));
  const Rgb8Image sheet = render_print_sheet(sheet_tile(std::move(*composed), request), request.layout);
  // The resolution is only recorded in the JPEG. It does not scale anything, so paper, photo and
  // cell sizes must already be in pixels for that resolution.
  const auto jpeg = encode_jpeg_with_dpi(sheet, sheet_dpi(request.dpi),
                                         static_cast<float>(std::min(request.jpeg_quality, 100u)));
  if (!jpeg) return std::unexpected(jpeg.error());
  // The file is written only once the whole sheet has been encoded, so an encoding error leaves
  // the output path alone.
  if (auto written = write_matting_file(request.output_path, *jpeg); !written) {
    return std::unexpected(std::move(written.error()));
  }
  release_cached_memory();
  log_info(kMattingLayoutLog, "证件照拼版完成: {} -> {}", request.input_path, request.output_path);
  return std::string(kLayoutExportCompleted);
}

}  // namespace engine
