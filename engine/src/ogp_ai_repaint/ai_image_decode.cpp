/*
 * Turns encoded bytes into RGB in one chain: guess the format, make a decoder over the same
 * source, decode, refuse an image with a zero side, convert. The first step that fails ends the
 * chain and hands on its error text.
 */
#include "ogp_ai_repaint/ai_image_decode.h"

#include "image/codec/byte_source.h"
#include "image/codec/image_codec.h"

namespace engine {

std::expected<Rgb8Image, std::string> decode_service_image(std::span<const uint8_t> bytes) {
  codec::MemorySource source(bytes);
  auto format = codec::guess_format(source);
  if (!format) return std::unexpected(std::move(format.error()));
  auto decoder = codec::make_decoder(*format, source, codec::CodecLimits{});
  if (!decoder) return std::unexpected(std::move(decoder.error()));
  auto decoded = (*decoder)->decode();
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  if (decoded->width == 0 || decoded->height == 0) return std::unexpected(std::string("image has no pixels"));
  return to_rgb8(std::move(*decoded));
}

}  // namespace engine
