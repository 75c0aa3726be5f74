/*
 * Decodes a whole JPEG at full size and converts it to sRGB. The file and by-value forms both end
 * in decode_jpeg_turbo_rgb8_into, which makes its own decompressor for each call, so calls share
 * no decoder state. TurboJPEG's failures are turned into EngineError there.
 */
#include "image/jpeg/jpeg_turbo_decode.h"

#include "image/file_bytes.h"
#include "image/jpeg/jpeg_turbo_core.h"
#include "image/jpeg_icc.h"

namespace engine {

std::expected<Rgb8Image, EngineError> decode_jpeg_turbo_rgb8(std::span<const uint8_t> jpeg) {
  Rgb8Image image;
  if (auto decoded = decode_jpeg_turbo_rgb8_into(jpeg, image); !decoded) {
    return std::unexpected(std::move(decoded.error()));
  }
  return image;
}

std::expected<void, EngineError> decode_jpeg_turbo_rgb8_into(std::span<const uint8_t> jpeg, Rgb8Image& image) {
  const auto fail = [&image](std::string text) {
    empty_rgb8_keeping_storage(image);
    return std::unexpected(EngineError{std::move(text), {}});
  };
  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return fail(std::move(decompressor.error()));
  const auto header = read_jpeg_header(*decompressor, jpeg);
  if (!header) return fail(header.error());
  // A denominator of 1 keeps the header's size; a buffer mismatch arrives without text and gets
  // its message here.
  if (auto decoded = decode_rgb8_scaled_into(*decompressor, jpeg, *header, 1, image); !decoded) {
    if (decoded.error().buffer_mismatch) return fail("turbojpeg 整图 RGB 缓冲区与宽高不一致");
    return fail(std::move(decoded.error().text));
  }
  auto converted = jpeg_icc_to_srgb(std::move(image), jpeg);
  if (!converted) {
    // The pixels were handed to the colour step and the image may be moved from, so it is reset
    // outright instead of through fail, which keeps the storage.
    image = {};
    return std::unexpected(std::move(converted.error()));
  }
  image = std::move(*converted);
  return {};
}

std::expected<Rgb8Image, EngineError> decode_jpeg_file_rgb8(const std::string& path) {
  const auto jpeg = read_jpeg_payload(path);
  if (!jpeg) return std::unexpected(jpeg.error());
  return decode_jpeg_turbo_rgb8(*jpeg);
}

}  // namespace engine
