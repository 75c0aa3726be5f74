/*
 * Cuts an exact displayed rectangle out of a photo, decoding as little of the file as it can. The
 * region path maps the box to stored pixels, widens it to the MCU grid, decodes that block, turns
 * it upright and cuts the box out of it. Where that path gives up without an error, the whole
 * photo is decoded and the box is scaled to the decoded size. Both paths finish in
 * cut_box_from_region, which brings the result to the requested size.
 */
#include "image/jpeg/jpeg_inpaint_roi.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "image/image_crop.h"
#include "image/image_dimensions.h"
#include "image/jpeg/jpeg_block_decode.h"
#include "image/jpeg/jpeg_log.h"
#include "image/jpeg/jpeg_region_geometry.h"
#include "image/jpeg/jpeg_region_source.h"
#include "image/jpeg/jpeg_size_rules.h"
#include "image/open_image.h"
#include "image/resample.h"
#include "runtime/logging.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

// Holds the path by reference, so it must not outlive the caller's string; here it lives only for
// one decode_inpaint_roi_jpeg call.
struct BoxRequest {
  const std::string& path;
  uint32_t x;
  uint32_t y;
  uint32_t width;
  uint32_t height;
};

// Why the region path gave up: a fallback (none) or an error that ends the call.
using RegionOutcome = std::expected<std::optional<InpaintRoiDecode>, EngineError>;

RegionOutcome fall_back() { return std::optional<InpaintRoiDecode>{}; }

// Three outcomes: an image, an empty optional that sends the caller on to the whole file, or an
// error that ends the call.
RegionOutcome decode_from_region(const BoxRequest& box) {
  const auto logical = read_image_dimensions(box.path);
  if (!logical) return std::unexpected(logical.error());
  if (logical->width == 0 || logical->height == 0) return fall_back();
  // Read, header and orientation failures all fall back here; a decompressor that cannot be made
  // still ends the call.
  const auto opened =
      open_jpeg_region(box.path, {logical->width, logical->height},
                       {.read_error_fails = false, .header_error_fails = false, .orientation_error_fails = false});
  if (!opened) return std::unexpected(opened.error());
  if (!opened->has_value()) return fall_back();
  const JpegRegionSource& source = **opened;
  const uint32_t stored_w = source.header.width;
  const uint32_t stored_h = source.header.height;

  // The order matters: the MCU grid belongs to the stored picture, so the box is mapped before it
  // is aligned. Upright with an MCU of 16, a box at x 100 of width 50 becomes a block at 96 of
  // length 64.
  const StoredRect block =
      align_rect_to_mcu(map_rect_to_stored(source.orientation, stored_w, stored_h, box.x, box.y, box.width, box.height),
                        source.mcu, stored_w, stored_h);
  const PointF centre{static_cast<float>(box.x) + static_cast<float>(box.width) / 2,
                      static_cast<float>(box.y) + static_cast<float>(box.height) / 2};
  if (!region_holds_display_point(source.orientation, stored_w, stored_h, centre, block)) return fall_back();

  auto decoded = decode_jpeg_block(source.jpeg, source.header, block, 1);
  if (!decoded) {
    // Only a failure in the open_block step ends the call; the other decode steps leave the
    // whole-file path to try.
    if (decoded.error().step == BlockDecodeStep::open_block)
      return std::unexpected(EngineError{decoded.error().text, {}});
    return fall_back();
  }
  const Rgb8Image upright = source.orientation == ExifOrientation::Normal
                                ? std::move(*decoded)
                                : apply_orientation(*decoded, source.orientation);
  // The block is mapped back to displayed pixels because the upright image covers all of it, not
  // just the box. cut_box_from_region needs that origin to find the box.
  const DisplayRect shown = map_rect_to_display(source.orientation, stored_w, stored_h, block);
  const RegionRectF region{static_cast<float>(shown.x), static_cast<float>(shown.y), static_cast<float>(shown.width),
                           static_cast<float>(shown.height)};
  Rgb8Image image = cut_box_from_region(upright, box.x, box.y, box.width, box.height, region);
  log_debug(kImageUtilsLogModule, "[ogp] inpaint JPEG ROI {} | logical=({},{},{}x{}) decoded_origin=({},{}) out={}x{}",
            box.path, box.x, box.y, box.width, box.height, region.x, region.y, image.width, image.height);
  return InpaintRoiDecode{std::move(image), box.x, box.y, true};
}

std::expected<InpaintRoiDecode, EngineError> decode_from_whole_file(const BoxRequest& box) {
  const auto decoded = open_image(box.path);
  if (!decoded) return std::unexpected(decoded.error());
  if (decoded->width == 0 || decoded->height == 0) return std::unexpected(EngineError{"解码后图片尺寸为 0", {}});
  const auto logical = read_image_dimensions(box.path);
  if (!logical) return std::unexpected(logical.error());

  // The decoded image may differ in size from the logical one, so the box, given in logical
  // pixels, is scaled before the crop.
  const PixelRect cut = scale_rect_to_decoded({box.x, box.y, box.width, box.height}, {logical->width, logical->height},
                                              {decoded->width, decoded->height});
  const Rgb8Image crop = to_rgb8(crop_image(*decoded, cut.x, cut.y, cut.width, cut.height));
  // The crop shows the box itself, so the region equals the box: the cut starts at 0,0 and the
  // only work left is the resize to the box's size.
  const RegionRectF region{static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                           static_cast<float>(box.height)};
  Rgb8Image image = cut_box_from_region(crop, box.x, box.y, box.width, box.height, region);
  log_debug(kImageUtilsLogModule, "[ogp] inpaint ROI fallback {} | logical=({},{},{}x{}) dec=({},{},{}x{}) out={}x{}",
            box.path, box.x, box.y, box.width, box.height, cut.x, cut.y, cut.width, cut.height, image.width,
            image.height);
  return InpaintRoiDecode{std::move(image), box.x, box.y, false};
}

}  // namespace

std::expected<InpaintRoiDecode, EngineError> decode_inpaint_roi_jpeg(const std::string& path, uint32_t x, uint32_t y,
                                                                     uint32_t width, uint32_t height) {
  // Refused up front because later steps raise a zero side to 1 and would return a one-pixel-wide
  // image instead of an error.
  if (width == 0 || height == 0) return std::unexpected(EngineError{"裁切区域尺寸为 0", {}});
  const BoxRequest box{path, x, y, width, height};
  auto region = decode_from_region(box);
  if (!region) return std::unexpected(std::move(region.error()));
  if (region->has_value()) return std::move(**region);
  return decode_from_whole_file(box);
}

Rgb8Image cut_box_from_region(const Rgb8Image& region_image, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                              RegionRectF region) {
  // At least 1 a side, also for a size that is not a number, so that subtracting 1 from the fitted
  // size below cannot wrap round.
  const uint32_t region_width = std::max<uint32_t>(round_u32(std::fmax(region.width, 1.0f)), 1);
  const uint32_t region_height = std::max<uint32_t>(round_u32(std::fmax(region.height, 1.0f)), 1);
  std::optional<Rgb8Image> resized;
  if (region_image.width != region_width || region_image.height != region_height) {
    resized = resize_rgb8(region_image, region_width, region_height, ResampleFilter::Triangle);
  }
  // Refers to the input when the sizes already match, which saves a copy.
  const Rgb8Image& fitted = resized ? *resized : region_image;
  // The box starts inside the region by contract; kept within the image so the cut is never empty.
  const uint32_t cx = std::min(round_u32(std::max(0.0f, static_cast<float>(x) - region.x)), fitted.width - 1);
  const uint32_t cy = std::min(round_u32(std::max(0.0f, static_cast<float>(y) - region.y)), fitted.height - 1);
  const uint32_t want_width = std::max<uint32_t>(width, 1);
  const uint32_t want_height = std::max<uint32_t>(height, 1);
  Rgb8Image cut = crop_rgb8(fitted, cx, cy, want_width, want_height);
  // A box that runs over the region's end is cut short and then stretched. With a region at 96 of
  // width 64, a box at 150 of width 20 starts at column 54, finds 10 columns and is resized to 20.
  if (cut.width == want_width && cut.height == want_height) return cut;
  return resize_rgb8(cut, want_width, want_height, ResampleFilter::Triangle);
}

}  // namespace engine
