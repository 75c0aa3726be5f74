// TIFF through libtiff. Striped grey and RGB images of 8 or 16 bits (or RGB floats), with or without
// alpha, keep their samples; every other flavour (palette, CMYK, YCbCr, bilevel, tiles, separate
// planes) goes through libtiff's RGBA reader and comes back as 8-bit RGB or RGBA.
#include <tiffio.h>

#include <cstdarg>
#include <cstring>

#include "image/codec/decoder_support.h"
#include "image/codec/decoders.h"

namespace engine::codec {
namespace {

// Serves libtiff both as the file handle of the callbacks and as the user data of the error
// handler. libtiff's return values carry no text, so the latest message is kept here for the
// decoder to report.
struct TiffStream {
  ByteSource* source;
  uint64_t position = 0;
  std::string last_error;
};

// Unlike the PNG callback, this may return fewer bytes than asked for; libtiff compares the count
// itself. The size is signed, so it is tested before the cast to size_t.
tmsize_t tiff_read(thandle_t handle, void* out, tmsize_t size) {
  auto* stream = static_cast<TiffStream*>(handle);
  if (size <= 0) return 0;
  auto got = stream->source->read_at(stream->position, std::span(static_cast<uint8_t*>(out), static_cast<size_t>(size)));
  if (!got) {
    stream->last_error = got.error();
    return -1;
  }
  stream->position += *got;
  return static_cast<tmsize_t>(*got);
}

tmsize_t tiff_write(thandle_t, void*, tmsize_t) { return -1; }

// toff_t is unsigned, so a negative offset arrives wrapped around, and the unsigned addition wraps
// it back: from position 100, an offset of -20 gives 80.
toff_t tiff_seek(thandle_t handle, toff_t offset, int whence) {
  auto* stream = static_cast<TiffStream*>(handle);
  switch (whence) {
    case SEEK_SET: stream->position = offset; break;
    case SEEK_CUR: stream->position += offset; break;
    case SEEK_END: stream->position = stream->source->size() + offset; break;
    default: return static_cast<toff_t>(-1);
  }
  return stream->position;
}

// TIFFClose calls this, but the source is only borrowed, so there is nothing to release.
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t handle) { return static_cast<TiffStream*>(handle)->source->size(); }
// Returning 0 tells libtiff that no mapping is available.
int tiff_map(thandle_t, void**, toff_t*) { return 0; }
void tiff_unmap(thandle_t, void*, toff_t) {}

// Formats the message at once, because the argument list is valid only during the call. Text
// beyond 511 characters is cut off, and a later error replaces an earlier one. Returning 1 marks
// the error as handled, so libtiff does not pass it on to its global handler.
int keep_error(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* stream = static_cast<TiffStream*>(user);
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  stream->last_error = module != nullptr ? fmt::format("{}: {}", module, text) : std::string(text);
  return 1;
}

// Returning 1 keeps the warning from libtiff's global handler, which would print it.
int ignore_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// The options are needed only while opening; libtiff copies the settings into the handle, so they
// can be freed when the factory returns.
struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The initial values are the ones TIFF assumes for absent tags. Width and height have no such
// default and stay 0, which the factory refuses.
struct TiffShape {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t samples = 1;
  uint16_t bits = 1;
  uint16_t format = SAMPLEFORMAT_UINT;
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t planar = PLANARCONFIG_CONTIG;
  uint16_t extra = 0;
  bool tiled = false;
};

// The layout of a directly readable image, or none when the RGBA reader must serve.
std::optional<PixelLayout> native_layout(const TiffShape& s) {
  // Scanline reading works on strips only, and separate planes would arrive one channel at a time
  // instead of interleaved.
  if (s.tiled || s.planar != PLANARCONFIG_CONTIG) return std::nullopt;
  // Only grey where 0 is black qualifies. Grey stored the other way round goes to the RGBA reader,
  // which turns it the right way.
  const bool grey = s.photometric == PHOTOMETRIC_MINISBLACK && (s.samples == 1 || s.samples == 2);
  const bool rgb = s.photometric == PHOTOMETRIC_RGB && (s.samples == 3 || s.samples == 4);
  const bool alpha = s.samples == 2 || s.samples == 4;
  if (s.format == SAMPLEFORMAT_UINT && s.bits == 8) {
    if (grey) return alpha ? PixelLayout::LA8 : PixelLayout::L8;
    if (rgb) return alpha ? PixelLayout::RGBA8 : PixelLayout::RGB8;
  }
  if (s.format == SAMPLEFORMAT_UINT && s.bits == 16) {
    if (grey) return alpha ? PixelLayout::LA16 : PixelLayout::L16;
    if (rgb) return alpha ? PixelLayout::RGBA16 : PixelLayout::RGB16;
  }
  // Floats are taken directly for RGB only; a grey float image falls through to the RGBA reader.
  if (s.format == SAMPLEFORMAT_IEEEFP && s.bits == 32 && rgb) return alpha ? PixelLayout::RGBA32F : PixelLayout::RGB32F;
  return std::nullopt;
}

class TiffDecoder final : public ImageDecoder {
 public:
  // The choice between direct and RGBA reading is made once from the shape, so layout() and
  // decode() cannot disagree about it.
  TiffDecoder(std::unique_ptr<TiffStream> stream, TiffHandle tiff, CodecLimits limits, TiffShape shape)
      : stream_(std::move(stream)), tiff_(std::move(tiff)), limits_(limits), shape_(shape), native_(native_layout(shape)) {}

  uint32_t width() const override { return shape_.width; }
  uint32_t height() const override { return shape_.height; }
  PixelLayout layout() const override {
    if (native_) return *native_;
    return shape_.extra > 0 ? PixelLayout::RGBA8 : PixelLayout::RGB8;
  }

  std::expected<uint32_t, std::string> orientation() override {
    uint16_t orientation = ORIENTATION_TOPLEFT;
    // The defaulted lookup fills in top-left, code 1, when the tag is absent.
    if (TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_ORIENTATION, &orientation) != 1) return 1u;
    return uint32_t{orientation};
  }

  std::expected<DecodedImage, std::string> decode() override { return native_ ? decode_native() : decode_rgba(); }

 private:
  std::string error(std::string_view fallback) const {
    return "TIFF: " + (stream_->last_error.empty() ? std::string(fallback) : stream_->last_error);
  }

  std::expected<DecodedImage, std::string> decode_native() {
    auto image = allocate_within("TIFF", shape_.width, shape_.height, *native_, limits_);
    if (!image) return std::unexpected(image.error());
    // The row size is worked out twice, by libtiff from the tags and below from the allocated
    // buffer. For RGB16 at width 100 both should be 100 * 3 * 2 = 600 bytes.
    const uint64_t line_size = TIFFScanlineSize64(tiff_.get());
    size_t row_bytes = 0;
    std::visit([&](auto& samples) { row_bytes = samples.size() * sizeof(samples[0]) / shape_.height; }, image->pixels);
    // TIFFReadScanline writes a full line of its own size, so with a larger line_size the last row
    // would run past the buffer.
    if (line_size != row_bytes) return std::unexpected(error("unexpected scanline size"));
    auto* base = std::visit([](auto& samples) { return reinterpret_cast<uint8_t*>(samples.data()); }, image->pixels);
    // Rows are read in ascending order because a compressed strip is decoded from its start; going
    // back would mean decoding it again. One failed row fails the whole image.
    for (uint32_t row = 0; row < shape_.height; ++row) {
      if (TIFFReadScanline(tiff_.get(), base + size_t{row} * row_bytes, row, 0) < 0) {
        return std::unexpected(error("cannot read a scanline"));
      }
    }
    return std::move(*image);
  }

  std::expected<DecodedImage, std::string> decode_rgba() {
    // The limit applies to each buffer separately. At 1000x1000 the raster takes 4,000,000 bytes
    // and the RGBA image another 4,000,000 at the same time.
    if (!fits_limit(uint64_t{shape_.width} * shape_.height, 4, limits_)) {
      return std::unexpected(limit_error("TIFF", shape_.width, shape_.height, limits_));
    }
    auto rgba = allocate_within("TIFF", shape_.width, shape_.height, PixelLayout::RGBA8, limits_);
    if (!rgba) return std::unexpected(rgba.error());
    // Asking for the file's own orientation keeps the stored order; the caller applies the orientation.
    uint16_t stored = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff_.get(), TIFFTAG_ORIENTATION, &stored);
    static_assert(sizeof(uint32_t) == 4);
    std::vector<uint32_t> raster(size_t{shape_.width} * shape_.height);
    // The final 0 asks libtiff to carry on past read errors where it can, so a damaged image may
    // still succeed.
    if (TIFFReadRGBAImageOriented(tiff_.get(), shape_.width, shape_.height, raster.data(), stored, 0) != 1) {
      return std::unexpected(error("cannot read the image"));
    }
    auto& out = rgba->u8();
    // libtiff packs each pixel into one 32-bit value with red in the lowest byte. The macros take
    // the channels out by value, so the result does not depend on the host's byte order:
    // 0xFF0000C8 gives 200, 0, 0, 255.
    for (size_t i = 0; i < raster.size(); ++i) {
      out[i * 4] = static_cast<uint8_t>(TIFFGetR(raster[i]));
      out[i * 4 + 1] = static_cast<uint8_t>(TIFFGetG(raster[i]));
      out[i * 4 + 2] = static_cast<uint8_t>(TIFFGetB(raster[i]));
      out[i * 4 + 3] = static_cast<uint8_t>(TIFFGetA(raster[i]));
    }
    // Without extra samples the file has no alpha, and layout() has promised RGB8, so the fourth
    // byte is dropped below.
    if (layout() == PixelLayout::RGBA8) return std::move(*rgba);
    std::vector<uint8_t> rgb(raster.size() * 3);
    for (size_t i = 0; i < raster.size(); ++i) std::memcpy(rgb.data() + i * 3, out.data() + i * 4, 3);
    return DecodedImage{shape_.width, shape_.height, PixelLayout::RGB8, std::move(rgb)};
  }

  // Declared before tiff_ and so destroyed after it: the libtiff handle holds a raw pointer to the
  // stream until it is closed.
  std::unique_ptr<TiffStream> stream_;
  TiffHandle tiff_;
  CodecLimits limits_;
  TiffShape shape_;
  std::optional<PixelLayout> native_;
};

TiffShape read_shape(TIFF* tiff) {
  TiffShape shape;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &shape.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &shape.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &shape.samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &shape.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &shape.format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &shape.planar);
  // The photometric tag has no default in libtiff, so a missing one is guessed from the sample
  // count, which must have been read by now. Three or more samples count as RGB, fewer as grey.
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &shape.photometric) != 1) {
    shape.photometric = shape.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  }
  uint16_t* extra_kinds = nullptr;
  // The tag yields a count and a pointer, and the variadic call needs room for both. Only the
  // count is used; the array belongs to libtiff and must not be freed.
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &shape.extra, &extra_kinds);
  shape.tiled = TIFFIsTiled(tiff) != 0;
  return shape;
}

}  // namespace

DecoderResult make_tiff_decoder(ByteSource& source, CodecLimits limits) {
  auto stream = std::make_unique<TiffStream>(TiffStream{&source, 0, {}});
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return std::unexpected(std::string("TIFF: cannot allocate options"));
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(limits.max_alloc));
  // The handlers go in through the open options so that errors while the header is parsed are
  // caught as well.
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keep_error, stream.get());
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignore_warning, nullptr);
  // "m": no memory mapping, every read goes through the source.
  TiffHandle tiff(TIFFClientOpenExt("image", "rm", stream.get(), tiff_read, tiff_write, tiff_seek, tiff_close,
                                    tiff_size, tiff_map, tiff_unmap, options.get()));
  if (!tiff) return std::unexpected("TIFF: " + (stream->last_error.empty() ? "cannot read the header" : stream->last_error));
  const TiffShape shape = read_shape(tiff.get());
  // decode_native() divides by the height, so a zero must not get past this point.
  if (shape.width == 0 || shape.height == 0) {
    return std::unexpected(fmt::format("TIFF: invalid size {}x{}", shape.width, shape.height));
  }
  // Moving the unique_ptr does not move the stream itself, so the pointer libtiff was given stays
  // valid.
  return std::make_unique<TiffDecoder>(std::move(stream), std::move(tiff), limits, shape);
}

}  // namespace engine::codec
