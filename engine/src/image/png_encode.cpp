/*
 * Encodes a decoded image to PNG bytes in memory with libspng. encode_png checks the pixel data
 * and first reduces float samples, which PNG cannot store, to 8-bit RGB. encode_integer_image then
 * sets the header and options on a fresh context, encodes everything in one call and copies the
 * result into a vector. The settings share one status variable, so the first failure skips the
 * rest and is the one reported.
 */
#include "image/png_encode.h"

#include <spng.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "image/rgb8_image.h"

namespace engine {
namespace {

// Lets unique_ptr release the context on every return path, early errors included.
struct SpngEncoderFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngEncoder = std::unique_ptr<spng_ctx, SpngEncoderFree>;

// zlib's level 1: the fastest deflate that still compresses.
constexpr int kFastCompressionLevel = 1;

EngineError png_error(const std::string& cause) { return EngineError{"PNG 编码失败: " + cause, {}}; }
EngineError png_error(int code) { return png_error(spng_strerror(code)); }

// Depends on the channel count alone, because PNG states the bit depth in a separate header field;
// three channels take the default branch.
uint8_t png_colour_type(PixelLayout layout) {
  switch (channel_count(layout)) {
    case 1:
      return SPNG_COLOR_TYPE_GRAYSCALE;
    case 2:
      return SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    case 4:
      return SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    default:
      return SPNG_COLOR_TYPE_TRUECOLOR;
  }
}

int set_resolution(spng_ctx* ctx, const std::optional<PrintResolution>& resolution) {
  // No resolution counts as success, and the file then gets no pHYs chunk.
  if (!resolution) return 0;
  const PngPixelsPerMetre per_metre = png_pixels_per_metre(*resolution);
  // Unit 1 is the metre in a pHYs chunk; 0 would leave the unit unknown and state only the aspect
  // ratio.
  spng_phys phys{.ppu_x = per_metre.x, .ppu_y = per_metre.y, .unit_specifier = 1};
  return spng_set_phys(ctx, &phys);
}

std::expected<std::vector<uint8_t>, EngineError> encode_integer_image(const DecodedImage& image,
                                                                      const std::optional<PrintResolution>& resolution) {
  SpngEncoder ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return std::unexpected(png_error("无法创建 libspng 编码器"));
  spng_ihdr header{};
  header.width = image.width;
  header.height = image.height;
  header.bit_depth = sample_type(image.layout) == SampleType::U16 ? 16 : 8;
  header.color_type = png_colour_type(image.layout);
  int rc = spng_set_ihdr(ctx.get(), &header);
  // Makes libspng collect the output in its own buffer, which spng_get_png_buffer needs below; it
  // has to be set before encoding starts.
  if (rc == 0) rc = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  if (rc == 0) rc = spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, kFastCompressionLevel);
  if (rc == 0) rc = spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_ALL);
  if (rc == 0) rc = set_resolution(ctx.get(), resolution);
  if (rc != 0) return std::unexpected(png_error(rc));

  const void* samples = nullptr;
  size_t length = 0;
  std::visit(
      [&](const auto& values) {
        // Only a pointer is borrowed, and the image outlives the encode call. The length is in
        // bytes, not samples: a 10 × 10 RGB16 image has 300 samples and 600 bytes.
        samples = values.data();
        length = values.size() * sizeof(values[0]);
      },
      image.pixels);
  // Samples are host-endian, as SPNG_FMT_PNG expects of 16-bit images.
  rc = spng_encode_image(ctx.get(), samples, length, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (rc != 0) return std::unexpected(png_error(rc));

  size_t png_size = 0;
  // libspng hands ownership of this buffer to the caller, to be released with free. Holding it in
  // a unique_ptr frees it even if building the vector throws.
  const std::unique_ptr<void, void (*)(void*)> png(spng_get_png_buffer(ctx.get(), &png_size, &rc), std::free);
  if (!png) return std::unexpected(png_error(rc));
  const auto* bytes = static_cast<const uint8_t*>(png.get());
  return std::vector<uint8_t>(bytes, bytes + png_size);
}

}  // namespace

std::expected<std::vector<uint8_t>, EngineError> encode_png(const DecodedImage& image,
                                                            const std::optional<PrintResolution>& resolution) {
  // Comes first because both branches below read the pixels according to the stated size and
  // layout.
  if (!image.is_consistent()) return std::unexpected(png_error("像素数据与图像尺寸不一致"));
  if (sample_type(image.layout) == SampleType::F32)
    return encode_integer_image(to_decoded_image(to_rgb8(image)), resolution);
  return encode_integer_image(image, resolution);
}

}  // namespace engine
