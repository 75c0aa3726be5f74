/*
 * Decodes in three steps: guess the format from the bytes, build a decoder with default limits,
 * decode. A failure at any step returns that step's text in an EngineError.
 */
#include "psd_template/rgba_image_bytes.h"

#include <string>

#include "image/codec/image_codec.h"
#include "image/pixel_convert.h"

namespace engine {

std::expected<DecodedImage, EngineError> decode_rgba8_bytes(std::span<const uint8_t> bytes) {
  codec::MemorySource source(bytes);
  auto format = codec::guess_format(source);
  if (!format) return std::unexpected(EngineError{std::move(format.error()), {}});
  auto decoder = codec::make_decoder(*format, source, codec::CodecLimits{});
  if (!decoder) return std::unexpected(EngineError{std::move(decoder.error()), {}});
  auto image = (*decoder)->decode();
  if (!image) return std::unexpected(EngineError{std::move(image.error()), {}});
  // Pixels already in RGBA8 are moved out, which saves a conversion.
  if (image->layout == PixelLayout::RGBA8) return std::move(*image);
  return convert_layout(*image, PixelLayout::RGBA8);
}

}  // namespace engine
