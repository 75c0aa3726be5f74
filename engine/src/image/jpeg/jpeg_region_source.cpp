/*
 * Reads a file's JPEG bytes and gathers what a region decode needs: header, MCU size and
 * orientation. The steps run in order and stop at the first one that rules the region path out;
 * the caller's rules decide whether certain failures become errors or an empty result.
 */
#include "image/jpeg/jpeg_region_source.h"

#include "image/jpeg/jpeg_block_decode.h"

namespace engine {
namespace {

using Opened = std::expected<std::optional<JpegRegionSource>, EngineError>;

Opened fall_back_or_fail(bool fails, EngineError error) {
  if (fails) return std::unexpected(std::move(error));
  return std::nullopt;
}

// A quarter turn swaps the sides: a stored 4000 × 3000 is compared with the logical size as 3000 ×
// 4000.
PixelSize displayed_size(const JpegHeader& header, ExifOrientation orientation) {
  if (orientation_swaps_dimensions(orientation)) return {header.height, header.width};
  return {header.width, header.height};
}

}  // namespace

Opened open_jpeg_region(const std::string& path, PixelSize logical, RegionOpenRules rules) {
  auto payload = read_region_payload(path);
  if (!payload) return fall_back_or_fail(rules.read_error_fails, std::move(payload.error()));
  if (!payload->has_value()) return std::nullopt;

  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::unexpected(EngineError{decompressor.error(), {}});
  const auto header = read_jpeg_header(*decompressor, (*payload)->jpeg);
  if (!header) {
    return fall_back_or_fail(rules.header_error_fails && (*payload)->at_file_start, EngineError{header.error(), {}});
  }
  const auto mcu = mcu_size(header->subsampling);
  if (!mcu || header->lossless) return std::nullopt;
  auto orientation = read_exif_orientation(path);
  if (!orientation) return fall_back_or_fail(rules.orientation_error_fails, std::move(orientation.error()));
  if (displayed_size(*header, *orientation) != logical) return std::nullopt;
  return JpegRegionSource{std::move((*payload)->jpeg), *header, *mcu, *orientation};
}

}  // namespace engine
