// WebP through libwebp (still images); EXIF comes from the RIFF "EXIF" chunk.
#include <webp/decode.h>

#include <array>
#include <cstring>

#include "image/codec/decoder_support.h"
#include "image/codec/decoders.h"
#include "image/codec/exif_reader.h"

namespace engine::codec {
namespace {

// Enough for the features of every WebP flavour.
constexpr size_t kHeaderBytes = 4096;

// Each byte is widened to unsigned before the shift, so a top byte of 128 or more does not shift
// into a sign bit. Bytes 0A 01 00 00 give 266.
uint32_t little_endian_32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Holds only the parsed features and a reference to the source, which must outlive the decoder;
// both orientation() and decode() read the file again.
class WebpDecoder final : public ImageDecoder {
 public:
  WebpDecoder(ByteSource& source, CodecLimits limits, WebPBitstreamFeatures features)
      : source_(source), limits_(limits), features_(features) {}

  uint32_t width() const override { return static_cast<uint32_t>(features_.width); }
  uint32_t height() const override { return static_cast<uint32_t>(features_.height); }
  PixelLayout layout() const override { return features_.has_alpha ? PixelLayout::RGBA8 : PixelLayout::RGB8; }

  std::expected<uint32_t, std::string> orientation() override {
    // The first chunk follows the 12-byte file header: "RIFF", the size and "WEBP".
    uint64_t position = 12;
    std::array<uint8_t, 8> chunk{};
    // A chunk header is four bytes of name and four of size. The walk stops at the first header
    // that cannot be read in full, and the image then counts as having no orientation.
    while (source_.read_exact(position, chunk)) {
      const uint32_t size = little_endian_32(chunk.data() + 4);
      if (std::memcmp(chunk.data(), "EXIF", 4) == 0) {
        // A failed read of a chunk that does exist is returned as an error, whereas a payload
        // without a usable orientation gives 1.
        auto payload = source_.read_vector(position + 8, size);
        if (!payload) return std::unexpected("WebP: " + payload.error());
        return read_exif_orientation_code(*payload).value_or(1);
      }
      // Chunks are padded to an even length and the size does not include the pad byte. A size of
      // 5 moves on by 8 + 5 + 1 = 14.
      position += 8u + size + (size & 1u);
    }
    return 1u;
  }

  std::expected<DecodedImage, std::string> decode() override {
    // libwebp keeps its own four bytes a pixel while decoding, whatever the output layout.
    if (!fits_limit(uint64_t{width()} * height(), 4, limits_)) {
      return std::unexpected(limit_error("WebP", width(), height(), limits_));
    }
    auto image = allocate_within("WebP", width(), height(), layout(), limits_);
    if (!image) return std::unexpected(image.error());
    // libwebp gets the whole file in one buffer, so the file's size is held to the same limit as
    // the pixels.
    auto bytes = source_.read_all(limits_.max_alloc);
    if (!bytes) return std::unexpected("WebP: " + bytes.error());
    auto& out = image->u8();
    // Bytes per row without padding: an RGBA image 100 pixels wide has a stride of 400.
    const int stride = static_cast<int>(width() * image->channels());
    // The same flag selects the layout, so the function chosen writes as many channels as were
    // allocated. libwebp writes directly into the image and returns null on failure.
    const uint8_t* done = features_.has_alpha
                              ? WebPDecodeRGBAInto(bytes->data(), bytes->size(), out.data(), out.size(), stride)
                              : WebPDecodeRGBInto(bytes->data(), bytes->size(), out.data(), out.size(), stride);
    if (done == nullptr) return std::unexpected(std::string("WebP: the bitstream cannot be decoded"));
    return std::move(*image);
  }

 private:
  ByteSource& source_;
  CodecLimits limits_;
  WebPBitstreamFeatures features_;
};

std::string status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "suspended";
    case VP8_STATUS_USER_ABORT: return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
    default: return "unknown error";
  }
}

}  // namespace

DecoderResult make_webp_decoder(ByteSource& source, CodecLimits limits) {
  // The features sit at the start of the stream, so the pixel data need not be read to create a
  // decoder.
  auto head = source.read_vector(0, kHeaderBytes);
  if (!head) return std::unexpected("WebP: " + head.error());
  WebPBitstreamFeatures features{};
  const VP8StatusCode status = WebPGetFeatures(head->data(), head->size(), &features);
  if (status != VP8_STATUS_OK) return std::unexpected("WebP: " + status_text(status));
  // The calls in decode() handle a single still image, so animations are refused before a decoder
  // is made.
  if (features.has_animation) return std::unexpected(std::string("WebP: animated images are not supported"));
  // libwebp reports sizes as signed integers; this check is what makes the unsigned casts in
  // width() and height() valid.
  if (features.width <= 0 || features.height <= 0) return std::unexpected(std::string("WebP: invalid size"));
  return std::make_unique<WebpDecoder>(source, limits, features);
}

}  // namespace engine::codec
