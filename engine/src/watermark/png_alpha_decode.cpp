/*
 * Decodes a PNG through the general decoder so that its alpha survives, and turns it upright.
 * Every refusal and failure gives an empty optional, which tells the caller to keep the image it
 * has.
 */
#include "watermark/png_alpha_decode.h"

#include <array>
#include <cstring>

#include "image/codec/byte_source.h"
#include "image/exif/exif_orientation.h"
#include "image/file_bytes.h"
#include "image/general_decoder.h"
#include "runtime/shared_error_texts.h"

namespace engine {
namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool is_png(const std::vector<uint8_t>& bytes) {
  // The size is tested first so that memcmp does not read past a shorter file. The content
  // decides, not the file extension.
  return bytes.size() >= kPngSignature.size() &&
         std::memcmp(bytes.data(), kPngSignature.data(), kPngSignature.size()) == 0;
}

}  // namespace

std::optional<DecodedImage> decode_png_keeping_alpha(const std::string& path) {
  const auto bytes = read_file_bytes(path);
  if (!bytes || !is_png(*bytes)) return std::nullopt;
  codec::MemorySource source(*bytes);
  auto decoder = make_file_decoder(path, source, shared_errors::cannot_create_decoder);
  // The layout is checked before decoding, so a PNG without alpha costs no pixel decode here.
  if (!decoder || !has_alpha((*decoder)->layout())) return std::nullopt;
  const ExifOrientation orientation = exif_orientation_from_code((*decoder)->orientation().value_or(1));
  auto image = (*decoder)->decode();
  if (!image) return std::nullopt;
  if (orientation == ExifOrientation::Normal) return std::move(*image);
  return apply_orientation(*image, orientation);
}

}  // namespace engine
