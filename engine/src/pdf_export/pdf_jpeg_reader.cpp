/*
 * Decodes a JPEG in two passes over the same bytes, first the header for the size, then the pixels
 * into a buffer of that size.
 */
#include "pdf_export/pdf_jpeg_reader.h"

#include "image/jpeg/jpeg_turbo_core.h"

namespace engine {

std::expected<Rgb8Image, std::string> read_pdf_jpeg(std::span<const uint8_t> jpeg) {
  auto decompressor = TjHandle::decompressor();
  if (!decompressor) return std::unexpected(std::move(decompressor.error()));
  const auto header = read_jpeg_header(*decompressor, jpeg);
  if (!header) return std::unexpected(header.error());
  // Refused before the pixel buffer is allocated.
  if (header->lossless) return std::unexpected(std::string("lossless JPEG cannot be decoded"));
  // The decoder writes into this buffer, so its size must come from the header just read.
  auto image = zeroed_rgb8(header->width, header->height);
  if (!image) return std::unexpected(std::string("JPEG too large to decode"));
  if (auto decoded = decompress_rgb8_into(*decompressor, jpeg, *image); !decoded) {
    return std::unexpected(std::move(decoded.error()));
  }
  return std::move(*image);
}

}  // namespace engine
