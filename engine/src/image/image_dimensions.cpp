#include "image/image_dimensions.h"

#include <utility>

#include <fmt/format.h>

#include "image/exif/exif_orientation.h"
#include "image/file_bytes.h"
#include "image/general_decoder.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/raw/raw_extensions.h"
#include "image/raw/raw_handle.h"
#include "runtime/shared_error_texts.h"

namespace engine {
namespace {

ImageDimensions oriented(uint32_t width, uint32_t height, ExifOrientation orientation) {
  if (orientation_swaps_dimensions(orientation)) std::swap(width, height);
  return ImageDimensions{width, height};
}

// LibRaw's output size after unpacking, with pixel aspect and the camera's rotation applied.
std::expected<ImageDimensions, EngineError> raw_dimensions(const std::string& path) {
  auto raw = open_raw_file(path);
  if (!raw) return std::unexpected(std::move(raw.error()));
  apply_raw_development_params(raw->get(), RawOutputSpace::prophoto);
  if (const int rc = (*raw)->unpack(); rc != LIBRAW_SUCCESS) {
    return std::unexpected(shared_errors::raw_unpack_failed(path, libraw_error_text(rc)));
  }
  if (const int rc = (*raw)->adjust_sizes_info_only(); rc != LIBRAW_SUCCESS) {
    return std::unexpected(EngineError{fmt::format("RAW 逻辑尺寸失败 {}: libraw {}", path, libraw_strerror(rc)), {}});
  }
  const uint32_t width = (*raw)->imgdata.sizes.iwidth;
  const uint32_t height = (*raw)->imgdata.sizes.iheight;
  if (width == 0 || height == 0) {
    return std::unexpected(EngineError{fmt::format("RAW 逻辑尺寸无效: {}x{}", width, height), {}});
  }
  return ImageDimensions{width, height};
}

// More than the JPEG start search and the usual metadata segments before the first scan.
constexpr size_t kJpegHeadBytes = size_t{256} << 10;

// The stored size from TurboJPEG's header read; none on any failure.
std::optional<ImageDimensions> turbo_jpeg_header_size(std::span<const uint8_t> jpeg) {
  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::nullopt;
  auto header = read_jpeg_header(*decompressor, jpeg);
  if (!header || header->width == 0 || header->height == 0) return std::nullopt;
  return ImageDimensions{header->width, header->height};
}

// From the JPEG start marker on, when there is one.
std::optional<ImageDimensions> jpeg_stored_size(std::span<const uint8_t> bytes) {
  const auto start = find_jpeg_start(bytes);
  if (!start) return std::nullopt;
  return turbo_jpeg_header_size(bytes.subspan(*start));
}

std::expected<ImageDimensions, EngineError> codec_dimensions(const std::string& path, std::span<const uint8_t> bytes) {
  codec::MemorySource source(bytes);
  auto decoder = make_file_decoder(path, source, shared_errors::cannot_read_image_size);
  if (!decoder) return std::unexpected(std::move(decoder.error()));
  return ImageDimensions{(*decoder)->width(), (*decoder)->height()};
}

}  // namespace

std::expected<ImageDimensions, EngineError> read_image_dimensions(const std::string& path) {
  if (is_raw_extension(path)) return raw_dimensions(path);
  // A JPEG's size is found from its head alone: TurboJPEG answers only once it has read up to the first
  // scan, so a head that ends before it gives no answer (never another one), and the whole file is read.
  auto bytes = read_file_head(path, kJpegHeadBytes);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto orientation = read_exif_orientation(path);
  if (!orientation) return std::unexpected(std::move(orientation.error()));
  if (const auto size = jpeg_stored_size(*bytes)) return oriented(size->width, size->height, *orientation);
  if (bytes->size() == kJpegHeadBytes) {
    bytes = read_file_bytes(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (const auto size = jpeg_stored_size(*bytes)) return oriented(size->width, size->height, *orientation);
  }
  auto size = codec_dimensions(path, *bytes);
  if (!size) return std::unexpected(std::move(size.error()));
  return oriented(size->width, size->height, *orientation);
}

}  // namespace engine
