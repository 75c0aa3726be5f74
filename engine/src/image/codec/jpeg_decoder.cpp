// JPEG through TurboJPEG. The header and the EXIF block are found by walking the markers, so making a
// decoder reads only the segments before the first scan.
#include <turbojpeg.h>

#include <array>

#include "image/codec/decoder_support.h"
#include "image/codec/decoders.h"
#include "image/codec/exif_reader.h"
#include "image/jpeg/jpeg_markers.h"
#include "image/jpeg/jpeg_turbo_core.h"

namespace engine::codec {
namespace {

struct FrameHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t components = 0;
  bool progressive = false;
};

// Walks the segments from offset 2 until a frame header turns up. Each segment is skipped by its
// marker's two bytes plus its length: one at offset 2 with length 16 puts the next at 20. Every
// pass moves forward by at least one byte, so the loop ends in a header, a format error or a
// failed read.
std::expected<FrameHeader, std::string> read_jpeg_frame_header(ByteSource& source) {
  std::array<uint8_t, 2> soi{};
  if (auto read = source.read_exact(0, soi); !read) return std::unexpected("JPEG: " + read.error());
  if (soi[0] != 0xFF || soi[1] != 0xD8) return std::unexpected(std::string("JPEG: no start of image marker"));
  uint64_t position = 2;
  for (;;) {
    std::array<uint8_t, 4> head{};
    if (auto read = source.read_exact(position, head); !read) return std::unexpected("JPEG: " + read.error());
    if (head[0] != 0xFF) return std::unexpected(fmt::format("JPEG: expected a marker at offset {}", position));
    const uint8_t marker = head[1];
    // A marker may be preceded by any number of 0xFF fill bytes. Moving on by one byte makes the
    // second 0xFF the prefix of the next try.
    if (marker == 0xFF) {
      position += 1;
      continue;
    }
    // These markers stand alone with no length field; taking the next two bytes as a length would
    // throw the walk off.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      position += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::unexpected(std::string("JPEG: no frame header before the scan"));
    const uint16_t length = static_cast<uint16_t>(head[2] << 8 | head[3]);
    // The length counts its own two bytes, so a smaller value cannot be valid.
    if (length < 2) return std::unexpected(fmt::format("JPEG: bad segment length at offset {}", position));
    if (is_jpeg_start_of_frame(marker)) {
      std::array<uint8_t, 6> frame{};
      // Skips the marker and the length. frame[0] is the sample precision, which is not used; then
      // come height, width and component count, with height first and the high byte first. Bytes
      // 01 E0 02 80 give height 480 and width 640.
      if (auto read = source.read_exact(position + 4, frame); !read) return std::unexpected("JPEG: " + read.error());
      FrameHeader header;
      header.height = static_cast<uint32_t>(frame[1] << 8 | frame[2]);
      header.width = static_cast<uint32_t>(frame[3] << 8 | frame[4]);
      header.components = frame[5];
      header.progressive = is_jpeg_progressive_frame(marker);
      // These four are the lossless frame types.
      if (marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF) {
        return std::unexpected(std::string("JPEG: lossless JPEG is not supported"));
      }
      // JPEG allows a height of 0 when a later marker supplies the line count; such files are
      // refused here, so the decoder can rely on a non-zero size.
      if (header.width == 0 || header.height == 0) {
        return std::unexpected(fmt::format("JPEG: invalid frame size {}x{}", header.width, header.height));
      }
      if (header.components != 1 && header.components != 3 && header.components != 4) {
        return std::unexpected(fmt::format("JPEG: unsupported component count {}", header.components));
      }
      return header;
    }
    position += 2u + length;
  }
}

// Keeps a reference to the source, which must outlive the decoder: orientation() and decode() both
// go back to it. The header has been checked by then, so the component count is 1, 3 or 4.
class JpegDecoder final : public ImageDecoder {
 public:
  JpegDecoder(ByteSource& source, CodecLimits limits, FrameHeader header)
      : source_(source), limits_(limits), header_(header) {}

  uint32_t width() const override { return header_.width; }
  uint32_t height() const override { return header_.height; }
  // Four-component files also report RGB8, because decode() converts their CMYK samples before
  // returning.
  PixelLayout layout() const override { return header_.components == 1 ? PixelLayout::L8 : PixelLayout::RGB8; }

  std::expected<uint32_t, std::string> orientation() override {
    // A file without an EXIF block, or with one that yields no orientation, counts as code 1, so
    // this never returns an error.
    const auto block = find_jpeg_exif_block(source_);
    if (!block) return 1u;
    return read_exif_orientation_code(*block).value_or(1);
  }

  std::expected<DecodedImage, std::string> decode() override {
    // The factor below is bytes per pixel. A 4000x3000 image with three components is checked as
    // 36,000,000 bytes when baseline and as 72,000,000 when progressive.
    const uint64_t pixels = uint64_t{header_.width} * header_.height;
    // The whole-image coefficient buffers of a progressive stream take two bytes per sample.
    if (!fits_limit(pixels, header_.components * (header_.progressive ? 2u : 1u), limits_)) {
      return std::unexpected(limit_error("JPEG", header_.width, header_.height, limits_));
    }
    auto bytes = source_.read_all(limits_.max_alloc);
    if (!bytes) return std::unexpected("JPEG: " + bytes.error());
    const bool cmyk = header_.components == 4;
    // TurboJPEG writes CMYK as four bytes a pixel, so the buffer needs a four-channel layout here
    // even though layout() says RGB8. RGBA8 only serves as the carrier for C, M, Y and K.
    auto image = allocate_within("JPEG", header_.width, header_.height, cmyk ? PixelLayout::RGBA8 : layout(), limits_);
    if (!image) return std::unexpected(image.error());
    auto handle = TjHandle::decompressor();
    if (!handle) return std::unexpected("JPEG: " + handle.error());
    // Taken before a marker is appended, so that it still describes the stored data when
    // decode_ended_early uses it after decoding.
    const JpegDataEnd end = find_jpeg_data_end(*bytes);
    // libjpeg would put in the missing end marker itself, with the warning it gives for a scan cut short;
    // given the marker, a whole last scan decodes without a warning.
    if (end == JpegDataEnd::after_last_scan) bytes->insert(bytes->end(), {kJpegMarkerPrefix, kJpegEndOfImage});
    const int format = header_.components == 1 ? TJPF_GRAY : (cmyk ? TJPF_CMYK : TJPF_RGB);
    // Bytes per row with no padding, since the image buffer holds its rows back to back.
    const int pitch = static_cast<int>(header_.width * tjPixelSize[format]);
    const int status = tjDecompress2(handle->get(), bytes->data(), static_cast<unsigned long>(bytes->size()),
                                     image->u8().data(), static_cast<int>(header_.width), pitch,
                                     static_cast<int>(header_.height), format, 0);
    // A warning (a truncated or slightly damaged scan) leaves a usable image; only fatal errors fail.
    if (status != 0 && tjGetErrorCode(handle->get()) != TJERR_WARNING) {
      return std::unexpected("JPEG: " + handle->error_text());
    }
    // Fatal errors have already returned, so a non-zero status can only mean a warning at this
    // point.
    const bool truncated = decode_ended_early(*handle, status != 0, end);
    DecodedImage decoded = cmyk ? cmyk_to_rgb(std::move(*image)) : std::move(*image);
    decoded.truncated = truncated;
    return decoded;
  }

 private:
  // TurboJPEG hands out CMYK as stored; files with the Adobe marker store it inverted, which is what
  // photo software writes.
  static DecodedImage cmyk_to_rgb(DecodedImage cmyk) {
    const auto& in = cmyk.u8();
    std::vector<uint8_t> rgb(size_t{cmyk.width} * cmyk.height * 3);
    for (size_t i = 0, count = size_t{cmyk.width} * cmyk.height; i < count; ++i) {
      const uint32_t k = in[i * 4 + 3];
      // In inverted storage 255 means no ink, so colour times k over 255 is already the RGB value.
      // Adding 127 rounds to the nearest: 201 with k 128 gives 25728, about 100.9, which is stored
      // as 101.
      for (size_t c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<uint8_t>((in[i * 4 + c] * k + 127) / 255);
    }
    return DecodedImage{cmyk.width, cmyk.height, PixelLayout::RGB8, std::move(rgb)};
  }

  ByteSource& source_;
  CodecLimits limits_;
  FrameHeader header_;
};

}  // namespace

DecoderResult make_jpeg_decoder(ByteSource& source, CodecLimits limits) {
  // All header checks happen here, before a decoder exists, so a bad file fails at creation and
  // not on the first decode().
  auto header = read_jpeg_frame_header(source);
  if (!header) return std::unexpected(header.error());
  return std::make_unique<JpegDecoder>(source, limits, *header);
}

}  // namespace engine::codec
