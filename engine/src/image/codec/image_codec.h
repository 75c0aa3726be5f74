// The general image codec: one interface over the decoders of PNG, JPEG, GIF, WebP, BMP, TIFF, AVIF and
// OpenEXR, with a cap on the memory a decode may take.
//
// A decoder reads its header when it is made and its pixels only on decode(), so asking for the size or
// the orientation costs no pixel work.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/codec/byte_source.h"
#include "image/decoded_image.h"
#include "image/sniff_format.h"

namespace engine::codec {

// 512 MiB: no single decode buffer may be larger.
inline constexpr uint64_t kDefaultAllocationLimit = 536870912;

struct CodecLimits {
  uint64_t max_alloc = kDefaultAllocationLimit;
};

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;

  virtual uint32_t width() const = 0;
  virtual uint32_t height() const = 0;
  // The layout decode() returns.
  virtual PixelLayout layout() const = 0;
  // The EXIF Orientation code (1 to 8) as the format stores it; 1 when there is none.
  virtual std::expected<uint32_t, std::string> orientation() = 0;
  // The pixels as stored (no orientation applied).
  virtual std::expected<DecodedImage, std::string> decode() = 0;
};

// The format named by the leading bytes' signature, none when no signature matches; an error only when
// the bytes cannot be read.
std::expected<std::optional<ImageFormat>, std::string> guess_format(ByteSource& source);

// The format the codec associates with a file-name extension, any letter case.
std::optional<ImageFormat> format_for_extension(std::string_view extension);

// Reads the header; errors name a missing format, an unsupported one, a bad header or a limit.
std::expected<std::unique_ptr<ImageDecoder>, std::string> make_decoder(std::optional<ImageFormat> format,
                                                                       ByteSource& source, CodecLimits limits);

}  // namespace engine::codec
