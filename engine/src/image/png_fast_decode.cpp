/*
 * Decodes a PNG held in memory to packed 8-bit RGB through libspng. The library pulls its input
 * through read_memory, which advances the offset in a MemoryStream. The header is read before any
 * pixels, and the output size that follows from it is checked against the allocation limit before
 * the buffer is made.
 */
#include "image/png_fast_decode.h"

#include <cstring>

#include <fmt/format.h>

#include "image/codec/image_codec.h"
#include "image/codec/spng_context.h"
#include "runtime/shared_error_texts.h"

namespace engine {
namespace {

// A view of the caller's bytes and the read position; the context keeps its address, so it must
// stay in place until decoding ends.
struct MemoryStream {
  std::span<const uint8_t> bytes;
  size_t offset = 0;
};

// A short read at the end is the library's end of stream.
int read_memory(spng_ctx*, void* user, void* dest, size_t length) {
  auto* stream = static_cast<MemoryStream*>(user);
  // The offset never passes the size, so the subtraction cannot wrap. A request for more than is
  // left copies nothing and leaves the offset unchanged.
  if (stream->bytes.size() - stream->offset < length) return SPNG_IO_EOF;
  std::memcpy(dest, stream->bytes.data() + stream->offset, length);
  stream->offset += length;
  return 0;
}

}  // namespace

std::expected<Rgb8Image, EngineError> decode_png_rgb8(std::span<const uint8_t> png) {
  const uint64_t max_alloc = codec::kDefaultAllocationLimit;
  codec::SpngContext ctx = codec::make_spng_decoder(max_alloc);
  if (!ctx) return std::unexpected(shared_errors::spng_failed("cannot create a decoder context"));
  auto fail = [](int status) { return std::unexpected(shared_errors::spng_failed(codec::spng_error_text(status))); };
  MemoryStream stream{png, 0};
  if (const int status = spng_set_png_stream(ctx.get(), read_memory, &stream); status != 0) return fail(status);
  // This bounds each side only; the total byte count is checked separately below.
  if (const int status = spng_set_image_limits(ctx.get(), 2147483646, 2147483646); status != 0) return fail(status);
  spng_ihdr ihdr{};
  if (const int status = spng_get_ihdr(ctx.get(), &ihdr); status != 0) return fail(status);
  size_t decoded_size = 0;
  if (const int status = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &decoded_size); status != 0) {
    return fail(status);
  }
  // The header alone decides the buffer: refuse before allocating what a crafted file claims.
  if (decoded_size > max_alloc) {
    return std::unexpected(shared_errors::spng_failed(fmt::format(
        "a {}x{} image needs {} bytes, over the allocation limit of {}", ihdr.width, ihdr.height, decoded_size, max_alloc)));
  }
  Rgb8Image image{ihdr.width, ihdr.height, std::vector<uint8_t>(decoded_size)};
  if (const int status = spng_decode_image(ctx.get(), image.pixels.data(), image.pixels.size(), SPNG_FMT_RGB8, 0);
      status != 0) {
    return fail(status);
  }
  size_t needed = 0;
  // Confirms that the buffer holds three bytes for each pixel, as users of the image index it:
  // 4000 × 3000 needs 36,000,000. An overflowing product counts as a mismatch.
  if (__builtin_mul_overflow(size_t{ihdr.width} * ihdr.height, size_t{3}, &needed) || needed > image.pixels.size()) {
    return std::unexpected(shared_errors::spng_buffer_mismatch(ihdr.width, ihdr.height));
  }
  return image;
}

}  // namespace engine
