#include "image/jpeg/jpeg_turbo_decode.h"

#include "image/file_bytes.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/jpeg_icc.h"

namespace engine {

std::expected<Rgb8Image, EngineError> decode_jpeg_turbo_rgb8(std::span<const uint8_t> jpeg) {
  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::unexpected(EngineError{decompressor.error(), {}});
  const auto header = read_jpeg_header(*decompressor, jpeg);
  if (!header) return std::unexpected(EngineError{header.error(), {}});
  auto image = decode_rgb8_scaled(*decompressor, jpeg, *header, 1);
  if (!image) {
    if (image.error().buffer_mismatch) return std::unexpected(EngineError{"turbojpeg 整图 RGB 缓冲区与宽高不一致", {}});
    return std::unexpected(EngineError{std::move(image.error().text), {}});
  }
  return jpeg_icc_to_srgb(std::move(*image), jpeg);
}

std::expected<Rgb8Image, EngineError> decode_jpeg_file_rgb8(const std::string& path) {
  const auto jpeg = read_jpeg_payload(path);
  if (!jpeg) return std::unexpected(jpeg.error());
  return decode_jpeg_turbo_rgb8(*jpeg);
}

}  // namespace engine
