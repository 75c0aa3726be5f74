/*
 * Cuts a box selection out of a photo and writes it as a JPEG, trying first to decode just the
 * part of a JPEG source that is needed. The validated inputs go as one request to the block path,
 * which answers with a result, an error or an empty optional. Only the empty optional leads on to
 * decoding the whole file; an error ends the call. Both paths finish in the same encode and write
 * step, which reports the photo area shown beside the size of the JPEG.
 */
#include "image/jpeg/region_crop_jpeg.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "image/image_crop.h"
#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_block_decode.h"
#include "image/jpeg/jpeg_encode.h"
#include "image/jpeg/jpeg_log.h"
#include "image/jpeg/jpeg_region_geometry.h"
#include "image/jpeg/jpeg_region_source.h"
#include "image/open_image.h"
#include "image/replace_file.h"
#include "runtime/logging.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

// A block's long side from which it is decoded reduced.
constexpr uint32_t kBlockScaleTarget = 8192;

// Holds references to the caller's strings, so a request must not outlive the call that built it.
// The selection is in displayed pixels of a photo of size `logical`.
struct CropRequest {
  const std::string& path;
  const std::string& output_path;
  PixelSize logical;
  PixelRect selection;
  uint8_t quality;
};

using CropResult = std::expected<bridge::GprCropRegionJpegResult, EngineError>;

std::expected<void, EngineError> write_output(const std::string& output_path, const std::vector<uint8_t>& jpeg) {
  const std::filesystem::path parent = std::filesystem::path(output_path).parent_path();
  // A bare file name has an empty parent, and there is then no folder to create. A folder that
  // already exists is no error.
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return std::unexpected(EngineError{ec.message(), {}});
  }
  if (auto written = replace_file_contents(output_path, jpeg); !written) {
    return std::unexpected(EngineError{std::move(written.error()), {}});
  }
  return {};
}

// Encoding finishes in memory before the output path is touched, so a failed encode leaves an
// existing file as it was. `shown` is in full-size photo pixels while the image size is that of
// the JPEG, so the two differ after a reduced decode.
CropResult encode_and_write(const CropRequest& request, const Rgb8Image& image, const DisplayRect& shown) {
  const auto jpeg = encode_jpeg_turbo(image, kSubsamp420, static_cast<float>(request.quality));
  if (!jpeg) return std::unexpected(jpeg.error());
  if (auto written = write_output(request.output_path, *jpeg); !written) return std::unexpected(written.error());
  return bridge::GprCropRegionJpegResult{shown.x, shown.y, shown.width, shown.height, image.width, image.height};
}

// The crop from the MCU block around the selection; none when the whole-file path must serve instead.
std::expected<std::optional<bridge::GprCropRegionJpegResult>, EngineError> crop_from_block(const CropRequest& request) {
  const auto opened =
      open_jpeg_region(request.path, request.logical,
                       {.read_error_fails = true, .header_error_fails = true, .orientation_error_fails = true});
  if (!opened) return std::unexpected(opened.error());
  // Empty means this path does not apply, which is not a failure: the caller then decodes the
  // whole file.
  if (!opened->has_value()) return std::nullopt;
  const JpegRegionSource& source = **opened;
  const uint32_t stored_w = source.header.width;
  const uint32_t stored_h = source.header.height;

  const PixelRect& sel = request.selection;
  // The selection is turned into stored coordinates before it is aligned, because the MCU grid
  // belongs to the pixels as stored, not as displayed.
  const StoredRect block =
      align_rect_to_mcu(map_rect_to_stored(source.orientation, stored_w, stored_h, sel.x, sel.y, sel.width, sel.height),
                        source.mcu, stored_w, stored_h);
  // Halved as floats so that odd sizes keep their half pixel: x 10 with width 5 gives 12.5.
  const PointF centre{static_cast<float>(sel.x) + static_cast<float>(sel.width) / 2,
                      static_cast<float>(sel.y) + static_cast<float>(sel.height) / 2};
  if (!region_holds_display_point(source.orientation, stored_w, stored_h, centre, block)) {
    log_debug(kImageUtilsLogModule, "[gpr] 框选补检 ROI：MCU 对齐后未包含框选中心，回退");
    return std::nullopt;
  }
  // The longer side decides, so the reduction is the same whichever way the photo is turned.
  const uint32_t denominator = scaling_denominator(std::max(block.width, block.height), kBlockScaleTarget);
  auto decoded = decode_jpeg_block(source.jpeg, source.header, block, denominator);
  if (!decoded) {
    return std::unexpected(block_decode_error(decoded.error(), {.crop_failed = "JPEG 框选裁块失败: {}",
                                                                .decode_failed = "框选 ROI 解压失败: {}",
                                                                .buffer_mismatch = "框选 ROI RGB 尺寸不匹配"}));
  }
  // An image already upright is moved, not copied; the others are turned so that the JPEG needs no
  // orientation of its own.
  const Rgb8Image upright = source.orientation == ExifOrientation::Normal
                                ? std::move(*decoded)
                                : apply_orientation(*decoded, source.orientation);
  // Mapped from the block, not from the selection or the reduced image: the caller learns the area
  // really shown, in full-size pixels.
  const DisplayRect shown = map_rect_to_display(source.orientation, stored_w, stored_h, block);
  auto result = encode_and_write(request, upright, shown);
  if (!result) return std::unexpected(result.error());
  log_debug(kImageUtilsLogModule,
            "[gpr] 框选补检 JPEG ROI: {} | logical=({},{},{}x{}) raw_mcu=({},{} {}x{}) out={}x{} scale=1/{}",
            request.path, sel.x, sel.y, sel.width, sel.height, block.x, block.y, block.width, block.height,
            upright.width, upright.height, denominator);
  return *result;
}

CropResult crop_from_whole_file(const CropRequest& request) {
  const auto decoded = open_image(request.path);
  if (!decoded) return std::unexpected(decoded.error());
  if (decoded->width == 0 || decoded->height == 0) return std::unexpected(EngineError{"解码后图片尺寸为 0", {}});
  const PixelRect& sel = request.selection;
  // The selection was measured against the dimensions read earlier, and the decoded image may have
  // another size, so it is rescaled before cutting.
  const PixelRect cut = scale_rect_to_decoded(sel, request.logical, {decoded->width, decoded->height});
  const Rgb8Image image = to_rgb8(crop_image(*decoded, cut.x, cut.y, cut.width, cut.height));
  // The reported area stays in logical pixels; `cut` is in decoded pixels and would not fit the
  // caller's coordinates.
  const DisplayRect shown{static_cast<double>(sel.x), static_cast<double>(sel.y), static_cast<double>(sel.width),
                          static_cast<double>(sel.height)};
  return encode_and_write(request, image, shown);
}

}  // namespace

// Both logical sizes must be at least 1, since the last valid index is found by subtracting 1 from
// an unsigned number.
PixelRect selection_to_pixels(float x, float y, float width, float height, uint32_t logical_width,
                              uint32_t logical_height) {
  const uint32_t x0 = std::min(saturate_u32(std::floor(x)), logical_width - 1);
  const uint32_t y0 = std::min(saturate_u32(std::floor(y)), logical_height - 1);
  // The start is fixed first and the size is then limited to what remains. With a logical width of
  // 100, x 90.5 and width 20 give x0 = 90 and w = 10.
  const uint32_t w =
      std::max<uint32_t>(1, std::min(logical_width - x0, std::max<uint32_t>(saturate_u32(std::ceil(width)), 1)));
  const uint32_t h =
      std::max<uint32_t>(1, std::min(logical_height - y0, std::max<uint32_t>(saturate_u32(std::ceil(height)), 1)));
  return {x0, y0, w, h};
}

CropResult crop_image_region_to_jpeg(const std::string& path, float x, float y, float width, float height,
                                     const std::string& output_path, uint8_t quality) {
  // Tested on the raw floats: a width of 0.5 fails here, although the rounding in
  // selection_to_pixels would raise it to 1.
  if (width < 1 || height < 1) return std::unexpected(EngineError{"裁切宽高无效", {}});
  const auto logical = read_image_dimensions(path);
  if (!logical) return std::unexpected(logical.error());
  // Must come before selection_to_pixels, whose subtraction would wrap on a zero size.
  if (logical->width == 0 || logical->height == 0) return std::unexpected(EngineError{"图片尺寸无效", {}});
  const CropRequest request{path,
                            output_path,
                            {logical->width, logical->height},
                            selection_to_pixels(x, y, width, height, logical->width, logical->height),
                            jpeg_quality_from_byte(quality)};
  auto from_block = crop_from_block(request);
  if (!from_block) return std::unexpected(std::move(from_block.error()));
  if (from_block->has_value()) return **from_block;
  return crop_from_whole_file(request);
}

}  // namespace engine
