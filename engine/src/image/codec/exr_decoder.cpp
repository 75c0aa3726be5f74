// OpenEXR through its RGBA interface: half samples widened to 32-bit floats, alpha kept when present.
#include <ImfArray.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include <exception>

#include "image/codec/decoder_support.h"
#include "image/codec/decoders.h"

namespace engine::codec {
namespace {

// Lets OpenEXR read from a ByteSource. The position is kept here because the source itself is
// addressed by offset.
class SourceStream final : public Imf::IStream {
 public:
  explicit SourceStream(ByteSource& source) : Imf::IStream("image"), source_(source) {}

  bool read(char c[], int n) override {
    auto got = source_.read_exact(position_, std::span(reinterpret_cast<uint8_t*>(c), static_cast<size_t>(n)));
    // OpenEXR expects a failed read as an exception; the catch blocks in make_exr_decoder and
    // decode() turn it into an error string.
    if (!got) throw std::runtime_error(got.error());
    position_ += static_cast<uint64_t>(n);
    // False tells the library that the end has been reached, although this read succeeded.
    return position_ < source_.size();
  }
  uint64_t tellg() override { return position_; }
  void seekg(uint64_t position) override { position_ = position; }

 private:
  ByteSource& source_;
  uint64_t position_ = 0;
};

class ExrDecoder final : public ImageDecoder {
 public:
  ExrDecoder(std::unique_ptr<SourceStream> stream, std::unique_ptr<Imf::RgbaInputFile> file, CodecLimits limits,
             uint32_t width, uint32_t height)
      : stream_(std::move(stream)), file_(std::move(file)), limits_(limits), width_(width), height_(height) {}

  uint32_t width() const override { return width_; }
  uint32_t height() const override { return height_; }
  PixelLayout layout() const override {
    return (file_->channels() & Imf::WRITE_A) != 0 ? PixelLayout::RGBA32F : PixelLayout::RGB32F;
  }
  std::expected<uint32_t, std::string> orientation() override { return 1u; }

  std::expected<DecodedImage, std::string> decode() override {
    // The intermediate buffer of half pixels takes 8 bytes each, so a 1000x1000 image needs
    // 8,000,000 bytes for it. allocate_within covers only the final image, hence this separate
    // check.
    if (!fits_limit(uint64_t{width_} * height_, sizeof(Imf::Rgba), limits_)) {
      return std::unexpected(limit_error("OpenEXR", width_, height_, limits_));
    }
    auto image = allocate_within("OpenEXR", width_, height_, layout(), limits_);
    if (!image) return std::unexpected(image.error());
    try {
      std::vector<Imf::Rgba> halves(size_t{width_} * height_);
      const Imath::Box2i window = file_->dataWindow();
      // The frame buffer is addressed in data-window coordinates.
      Imf::Rgba* origin = halves.data() - ptrdiff_t{window.min.x} - ptrdiff_t{window.min.y} * ptrdiff_t{width_};
      // With the window starting at (10, 20) and a width of 100, origin lies 2010 pixels before
      // the data, so the library's address for (10, 20), origin + 10 + 20 * 100, is element 0.
      file_->setFrameBuffer(origin, 1, width_);
      // Both bounds are inclusive, which makes exactly height_ rows.
      file_->readPixels(window.min.y, window.max.y);
      copy_out(halves, *image);
    } catch (const std::exception& error) {
      return std::unexpected(fmt::format("OpenEXR: {}", error.what()));
    }
    return std::move(*image);
  }

 private:
  static void copy_out(const std::vector<Imf::Rgba>& halves, DecodedImage& image) {
    auto& out = image.f32();
    const uint32_t channels = image.channels();
    for (size_t i = 0; i < halves.size(); ++i) {
      // Assigning a half to a float widens it without loss; values outside 0..1 are kept.
      out[i * channels] = halves[i].r;
      out[i * channels + 1] = halves[i].g;
      out[i * channels + 2] = halves[i].b;
      if (channels == 4) out[i * channels + 3] = halves[i].a;
    }
  }

  // Declared before file_ so that it is destroyed after it: the file reads through this stream.
  // Being on the heap, the stream also keeps its address when ownership moves into the decoder.
  std::unique_ptr<SourceStream> stream_;
  std::unique_ptr<Imf::RgbaInputFile> file_;
  CodecLimits limits_;
  uint32_t width_;
  uint32_t height_;
};

}  // namespace

DecoderResult make_exr_decoder(ByteSource& source, CodecLimits limits) {
  auto stream = std::make_unique<SourceStream>(source);
  try {
    // No worker threads: the engine's callers decide the parallelism.
    auto file = std::make_unique<Imf::RgbaInputFile>(*stream, 0);
    const Imath::Box2i window = file->dataWindow();
    // The window's corners are inclusive, so -5 to 4 is 10 pixels. The full int range gives
    // 4294967296, which needs 64 bits and is then refused as one more than UINT32_MAX.
    const int64_t width = int64_t{window.max.x} - window.min.x + 1;
    const int64_t height = int64_t{window.max.y} - window.min.y + 1;
    if (width <= 0 || height <= 0 || width > UINT32_MAX || height > UINT32_MAX) {
      return std::unexpected(fmt::format("OpenEXR: invalid data window {}x{}", width, height));
    }
    return std::make_unique<ExrDecoder>(std::move(stream), std::move(file), limits, static_cast<uint32_t>(width),
                                        static_cast<uint32_t>(height));
  } catch (const std::exception& error) {
    return std::unexpected(fmt::format("OpenEXR: {}", error.what()));
  }
}

}  // namespace engine::codec
