// AVIF through libavif, the first image; samples deeper than 8 bits come back as 16-bit.
#include <avif/avif.h>

#include "image/codec/decoder_support.h"
#include "image/codec/decoders.h"
#include "image/codec/exif_reader.h"

namespace engine::codec {
namespace {

// The decoder holds a pointer to `io` and finds this struct through io.data; it outlives the decoder
// (see AvifDecoder's member order).
struct SourceIo {
  avifIO io{};
  ByteSource* source = nullptr;
  // Backs the bytes handed to libavif and is overwritten by the next read.
  std::vector<uint8_t> buffer;
  // Keeps the source's own message, because the callback can return just a result code.
  std::string error;
};

// Serves libavif's reads. A request past the end is shortened: 4096 bytes at offset 900 of a
// 1000-byte source yields 100. An offset equal to the size gives an empty read, while a larger one
// is an error.
avifResult read_source(avifIO* io, uint32_t flags, uint64_t offset, size_t size, avifROData* out) {
  auto* self = static_cast<SourceIo*>(io->data);
  if (flags != 0) return AVIF_RESULT_IO_ERROR;
  if (offset > self->source->size()) return AVIF_RESULT_IO_ERROR;
  const uint64_t available = self->source->size() - offset;
  // Limiting the size before the resize keeps a huge request from allocating more than the source
  // holds.
  self->buffer.resize(static_cast<size_t>(std::min<uint64_t>(size, available)));
  auto got = self->source->read_at(offset, self->buffer);
  if (!got) {
    self->error = got.error();
    return AVIF_RESULT_IO_ERROR;
  }
  out->data = self->buffer.data();
  out->size = *got;
  return AVIF_RESULT_OK;
}

// Does nothing because the avifIO is part of SourceIo, whose unique_ptr frees it.
void keep_io(avifIO*) {}

struct AvifDecoderFree {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};

// Picks the most specific text available: the source's read error, then libavif's diagnostic, then
// the bare result name.
std::string avif_error(avifResult result, const avifDecoder* decoder, const SourceIo& io) {
  if (!io.error.empty()) return "AVIF: " + io.error;
  if (decoder != nullptr && decoder->diag.error[0] != '\0') {
    return fmt::format("AVIF: {}: {}", avifResultToString(result), decoder->diag.error);
  }
  return fmt::format("AVIF: {}", avifResultToString(result));
}

// Expects a decoder that has already been parsed, so size, layout and orientation can be read
// before decode(). Each decode() call advances libavif to the next image, so the first call gives
// the first image.
class AvifDecoder final : public ImageDecoder {
 public:
  AvifDecoder(std::unique_ptr<SourceIo> io, std::unique_ptr<avifDecoder, AvifDecoderFree> decoder, CodecLimits limits)
      : io_(std::move(io)), decoder_(std::move(decoder)), limits_(limits) {}

  uint32_t width() const override { return decoder_->image->width; }
  uint32_t height() const override { return decoder_->image->height; }
  PixelLayout layout() const override {
    const bool wide = decoder_->image->depth > 8;
    if (decoder_->alphaPresent) return wide ? PixelLayout::RGBA16 : PixelLayout::RGBA8;
    return wide ? PixelLayout::RGB16 : PixelLayout::RGB8;
  }

  // Missing Exif data and an unreadable orientation both count as 1, upright.
  std::expected<uint32_t, std::string> orientation() override {
    const avifRWData& exif = decoder_->image->exif;
    if (exif.size == 0) return 1u;
    return read_exif_orientation_code(std::span<const uint8_t>(exif.data, exif.size)).value_or(1);
  }

  std::expected<DecodedImage, std::string> decode() override {
    // Allocating first means that an image over the limits is refused before its pixels are
    // decoded.
    auto image = allocate_within("AVIF", width(), height(), layout(), limits_);
    if (!image) return std::unexpected(image.error());
    if (const avifResult result = avifDecoderNextImage(decoder_.get()); result != AVIF_RESULT_OK) {
      return std::unexpected(avif_error(result, decoder_.get(), *io_));
    }
    avifRGBImage rgb{};
    // The defaults copy the image's dimensions, so they must come before the format and depth
    // overrides below.
    avifRGBImageSetDefaults(&rgb, decoder_->image);
    const bool alpha = has_alpha(layout());
    rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
    rgb.depth = decoder_->image->depth > 8 ? 16 : 8;
    std::visit([&](auto& samples) { rgb.pixels = reinterpret_cast<uint8_t*>(samples.data()); }, image->pixels);
    // Rows are packed without padding: 100 RGBA pixels at 16 bits take 100 * 4 * 2 = 800 bytes.
    rgb.rowBytes = width() * image->channels() * (rgb.depth / 8);
    if (const avifResult result = avifImageYUVToRGB(decoder_->image, &rgb); result != AVIF_RESULT_OK) {
      return std::unexpected(avif_error(result, decoder_.get(), *io_));
    }
    return std::move(*image);
  }

 private:
  // Members are destroyed in reverse order, so decoder_ goes while the io_ it points to still
  // exists.
  std::unique_ptr<SourceIo> io_;
  std::unique_ptr<avifDecoder, AvifDecoderFree> decoder_;
  CodecLimits limits_;
};

}  // namespace

// The source is kept by pointer and read again during decode(), so it must outlive the returned
// decoder.
DecoderResult make_avif_decoder(ByteSource& source, CodecLimits limits) {
  // On the heap the struct keeps its address when the unique_ptr moves into AvifDecoder, so the
  // pointers to it stay valid.
  auto io = std::make_unique<SourceIo>();
  io->source = &source;
  io->io.destroy = keep_io;
  io->io.read = read_source;
  io->io.sizeHint = source.size();
  // Tells libavif that returned bytes do not last beyond the next read, as the buffer is reused.
  io->io.persistent = AVIF_FALSE;
  io->io.data = io.get();
  std::unique_ptr<avifDecoder, AvifDecoderFree> decoder(avifDecoderCreate());
  if (!decoder) return std::unexpected(std::string("AVIF: cannot create a decoder"));
  // The codec's planes take up to 8 bytes a pixel (16-bit samples with alpha).
  const uint64_t pixel_limit = std::min<uint64_t>(AVIF_DEFAULT_IMAGE_SIZE_LIMIT, limits.max_alloc / 8);
  // libavif rejects a limit of 0, hence the minimum of 1. A max_alloc of 80,000,000 allows
  // 10,000,000 pixels.
  decoder->imageSizeLimit = static_cast<uint32_t>(std::max<uint64_t>(pixel_limit, 1));
  avifDecoderSetIO(decoder.get(), &io->io);
  // Parsing reads the container's metadata, which fills the image fields that the getters use.
  if (const avifResult result = avifDecoderParse(decoder.get()); result != AVIF_RESULT_OK) {
    return std::unexpected(avif_error(result, decoder.get(), *io));
  }
  return std::make_unique<AvifDecoder>(std::move(io), std::move(decoder), limits);
}

}  // namespace engine::codec
