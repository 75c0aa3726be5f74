// GIF through giflib, record by record: only the first frame is decoded, composed onto the logical
// screen as RGBA (uncovered and transparent pixels are transparent black). The whole-file reader of
// giflib is avoided because it sizes buffers from the frame headers before reading any data.
#include <gif_lib.h>

#include <algorithm>

#include "image/codec/decoder_support.h"
#include "image/codec/decoders.h"

namespace engine::codec {
namespace {

// The read position for giflib, which keeps a pointer to this struct in UserData; it lives on the
// heap so that the pointer survives moves.
struct GifStream {
  ByteSource* source;
  uint64_t offset = 0;
};

// giflib takes a count below length as a failed read, so a source error and the end of the data
// both end as giflib's own error code.
int read_gif(GifFileType* gif, GifByteType* out, int length) {
  auto* stream = static_cast<GifStream*>(gif->UserData);
  if (length <= 0) return 0;
  auto got = stream->source->read_at(stream->offset, std::span(out, static_cast<size_t>(length)));
  if (!got) return 0;
  stream->offset += *got;
  return static_cast<int>(*got);
}

struct GifClose {
  void operator()(GifFileType* gif) const {
    // The close result is dropped, since a deleter has nowhere to report it.
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifClose>;

std::string gif_error(int code) {
  // GifErrorString returns null for codes it does not know.
  const char* text = GifErrorString(code);
  return fmt::format("GIF: {}", text != nullptr ? text : "unknown error");
}

class GifDecoder final : public ImageDecoder {
 public:
  GifDecoder(std::unique_ptr<GifStream> stream, GifHandle gif, CodecLimits limits)
      : stream_(std::move(stream)), gif_(std::move(gif)), limits_(limits) {}

  uint32_t width() const override { return static_cast<uint32_t>(gif_->SWidth); }
  uint32_t height() const override { return static_cast<uint32_t>(gif_->SHeight); }
  PixelLayout layout() const override { return PixelLayout::RGBA8; }
  std::expected<uint32_t, std::string> orientation() override { return 1u; }

  // Walks the records in file order up to the first image. giflib only moves forward, so a decoder
  // can deliver that frame once.
  std::expected<DecodedImage, std::string> decode() override {
    auto image = allocate_within("GIF", width(), height(), PixelLayout::RGBA8, limits_);
    if (!image) return std::unexpected(image.error());
    // Carried across records: a graphics control extension comes before the frame it applies to.
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
      GifRecordType record = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_.get(), &record) == GIF_ERROR) return std::unexpected(gif_error(gif_->Error));
      if (record == TERMINATE_RECORD_TYPE) return std::unexpected(std::string("GIF: no image in the file"));
      if (record == EXTENSION_RECORD_TYPE) {
        if (auto read = read_extension(transparent); !read) return std::unexpected(read.error());
        continue;
      }
      if (record != IMAGE_DESC_RECORD_TYPE) continue;
      if (auto drawn = draw_first_frame(*image, transparent); !drawn) return std::unexpected(drawn.error());
      return std::move(*image);
    }
  }

 private:
  std::expected<void, std::string> read_extension(int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR) return std::unexpected(gif_error(gif_->Error));
    // All sub-blocks must be read, whatever the code, or the next record would be looked for in
    // the middle of the extension.
    while (block != nullptr) {
      if (code == GRAPHICS_EXT_FUNC_CODE) {
        GraphicsControlBlock control{};
        // block[0] is the sub-block's length and the data follows it. Without a transparent index
        // the library stores NO_TRANSPARENT_COLOR, so a later control block also cancels an
        // earlier one.
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
      }
      if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR) return std::unexpected(gif_error(gif_->Error));
    }
    return {};
  }

  std::expected<void, std::string> draw_first_frame(DecodedImage& image, int transparent) {
    if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) return std::unexpected(gif_error(gif_->Error));
    const GifImageDesc& frame = gif_->Image;
    // The frame's own colour table takes precedence over the one shared by the file.
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif_->SColorMap;
    if (colours == nullptr) return std::unexpected(std::string("GIF: the frame has no colour table"));
    if (frame.Width <= 0 || frame.Height <= 0) return std::unexpected(std::string("GIF: empty frame"));
    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    for (int pass_row = 0; pass_row < frame.Height; ++pass_row) {
      // Each line is decoded even if put_row then drops it, because the compressed data can only
      // be read in sequence.
      if (DGifGetLine(gif_.get(), line.data(), frame.Width) == GIF_ERROR) return std::unexpected(gif_error(gif_->Error));
      const int row = frame.Interlace ? interlaced_row(pass_row, frame.Height) : pass_row;
      put_row(image, frame, row, line, *colours, transparent);
    }
    return {};
  }

  // The row that the n-th stored line of an interlaced frame belongs to (passes of 8, 8, 4, 2).
  static int interlaced_row(int n, int height) {
    const int pass1 = (height + 7) / 8;
    const int pass2 = (height + 3) / 8;
    const int pass3 = (height + 1) / 4;
    if (n < pass1) return n * 8;
    n -= pass1;
    if (n < pass2) return n * 8 + 4;
    n -= pass2;
    if (n < pass3) return n * 4 + 2;
    n -= pass3;
    return n * 2 + 1;
  }

  static void put_row(DecodedImage& image, const GifImageDesc& frame, int row, const std::vector<GifPixelType>& line,
                      const ColorMapObject& colours, int transparent) {
    // A frame may reach beyond the logical screen; rows and pixels outside it are clipped.
    const int y = frame.Top + row;
    if (y < 0 || y >= static_cast<int>(image.height)) return;
    auto& pixels = image.u8();
    for (int i = 0; i < frame.Width; ++i) {
      const int x = frame.Left + i;
      if (x < 0 || x >= static_cast<int>(image.width)) continue;
      const int index = line[static_cast<size_t>(i)];
      // Skipped pixels keep the zero fill of the new image, so they stay transparent black.
      // NO_TRANSPARENT_COLOR is -1 and matches no index.
      if (index == transparent || index >= colours.ColorCount) continue;
      const GifColorType& colour = colours.Colors[index];
      uint8_t* out = pixels.data() + (size_t{static_cast<uint32_t>(y)} * image.width + static_cast<uint32_t>(x)) * 4;
      out[0] = colour.Red;
      out[1] = colour.Green;
      out[2] = colour.Blue;
      out[3] = 255;
    }
  }

  // Must stay before gif_: members are destroyed in reverse order, so giflib is closed while its
  // UserData is still valid.
  std::unique_ptr<GifStream> stream_;
  GifHandle gif_;
  CodecLimits limits_;
};

}  // namespace

DecoderResult make_gif_decoder(ByteSource& source, CodecLimits limits) {
  auto stream = std::make_unique<GifStream>(GifStream{&source, 0});
  int error = 0;
  // Opening already reads the signature and the screen descriptor through read_gif, so the stream
  // has to be complete by now and the screen size is known afterwards.
  GifHandle gif(DGifOpen(stream.get(), read_gif, &error));
  if (!gif) return std::unexpected(gif_error(error));
  if (gif->SWidth <= 0 || gif->SHeight <= 0) {
    return std::unexpected(fmt::format("GIF: invalid screen size {}x{}", gif->SWidth, gif->SHeight));
  }
  return std::make_unique<GifDecoder>(std::move(stream), std::move(gif), limits);
}

}  // namespace engine::codec
