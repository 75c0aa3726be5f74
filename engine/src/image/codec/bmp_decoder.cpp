// BMP, our own reader: core and info headers (up to version 5), 1/4/8-bit palettes, 16/24/32-bit
// pixels with or without bit masks, bottom-up and top-down rows. RLE compression is refused.
#include <array>
#include <bit>
#include <cstdlib>

#include "image/codec/decoder_support.h"
#include "image/codec/decoders.h"

namespace engine::codec {
namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitfields = 3;
constexpr uint32_t kAlphaBitfields = 6;

// Assembled byte by byte, so the result is little-endian on any host and p needs no alignment. The
// caller must ensure that two bytes are there.
uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32_at(const uint8_t* p) {
  // Each byte is widened before its shift: promoted to int instead, a top byte of 0x80 or more
  // would not fit after the shift by 24.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

struct Mask {
  uint32_t bits = 0;
  int shift = 0;
  int width = 0;

  static Mask of(uint32_t bits) {
    Mask mask{bits, 0, 0};
    // countr_zero(0) is 32, and shifting a 32-bit value by 32 is undefined, so an empty mask keeps
    // shift and width at 0. A mask of 0x7C00 gives shift 10 and width 5.
    if (bits != 0) {
      mask.shift = std::countr_zero(bits);
      mask.width = std::popcount(bits >> mask.shift);
    }
    return mask;
  }

  // Scales the channel to 0..255; adding top / 2 before the division rounds to the nearest value.
  // With mask 0x7C00, top is 31: a field of 31 gives 7920 / 31 = 255 and a field of 16 gives 4095
  // / 31 = 132.
  uint8_t extract(uint32_t pixel) const {
    if (bits == 0) return 0;
    const uint64_t value = (pixel & bits) >> shift;
    // Needs 64 bits: a mask 32 bits wide would overflow both this shift and the multiplication by
    // 255 below.
    const uint64_t top = (uint64_t{1} << width) - 1;
    return static_cast<uint8_t>((value * 255 + top / 2) / top);
  }
};

struct BmpHeader {
  uint32_t pixel_offset = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool top_down = false;
  uint32_t bits_per_pixel = 0;
  std::array<Mask, 4> masks{};  // red, green, blue, alpha
  std::vector<std::array<uint8_t, 3>> palette;
};

std::expected<void, std::string> read_masks(ByteSource& source, uint32_t header_size, uint32_t compression,
                                            const std::vector<uint8_t>& info, BmpHeader& header) {
  std::array<uint32_t, 4> bits{};
  if (compression == kBitfields || compression == kAlphaBitfields) {
    if (header_size >= 52) {
      // info begins at the header's own size field, so the masks lie at 40, 44 and 48, and the
      // alpha mask at 52 exists only from a 56-byte header on.
      for (size_t i = 0; i < (header_size >= 56 ? 4u : 3u); ++i) bits[i] = u32_at(info.data() + 40 + i * 4);
    } else {
      // Plain info header: the masks follow it.
      std::array<uint8_t, 16> after{};
      const size_t count = compression == kAlphaBitfields ? 16 : 12;
      if (auto read = source.read_exact(14 + header_size, std::span(after.data(), count)); !read) {
        return std::unexpected("BMP: " + read.error());
      }
      for (size_t i = 0; i < count / 4; ++i) bits[i] = u32_at(after.data() + i * 4);
    }
  } else if (header.bits_per_pixel == 16) {
    // Without masks in the file, 16-bit pixels are five bits per channel and the top bit is
    // ignored.
    bits = {0x7C00, 0x03E0, 0x001F, 0};
  } else {
    bits = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    // Version 3 and later headers may name an alpha mask for 32-bit pixels.
    if (header.bits_per_pixel == 32 && header_size >= 56) bits[3] = u32_at(info.data() + 52);
  }
  // masks[3].bits stays 0 when there is no alpha; BmpDecoder::layout() picks three or four
  // channels by that.
  for (size_t i = 0; i < 4; ++i) header.masks[i] = Mask::of(bits[i]);
  return {};
}

// Runs only for 1, 4 and 8 bits per pixel, so the shift gives at most 256 entries. With 4 bits and
// colours_used 0 it asks for 16 entries, 64 bytes after an info header or 48 after a core header.
std::expected<void, std::string> read_palette(ByteSource& source, uint32_t header_size, uint32_t colours_used,
                                              BmpHeader& header) {
  const bool core = header_size == 12;
  const uint32_t entries = colours_used != 0 ? std::min<uint32_t>(colours_used, 256) : 1u << header.bits_per_pixel;
  const size_t entry_size = core ? 3 : 4;
  // read_vector may return less than asked at the end of the data; the loop then takes the
  // complete entries, and put_pixel draws indices beyond them as black.
  auto table = source.read_vector(14 + header_size, entries * entry_size);
  if (!table) return std::unexpected("BMP: " + table.error());
  for (size_t i = 0; i + entry_size <= table->size(); i += entry_size) {
    // Entries are stored blue, green, red; the palette keeps them as red, green, blue.
    header.palette.push_back({(*table)[i + 2], (*table)[i + 1], (*table)[i]});
  }
  return {};
}

std::expected<BmpHeader, std::string> read_bmp_header(ByteSource& source) {
  // 14 bytes of file header plus the first field of the next header, its size, which decides how
  // the rest is laid out.
  std::array<uint8_t, 18> head{};
  if (auto read = source.read_exact(0, head); !read) return std::unexpected("BMP: " + read.error());
  if (head[0] != 'B' || head[1] != 'M') return std::unexpected(std::string("BMP: no BM signature"));
  BmpHeader header;
  header.pixel_offset = u32_at(head.data() + 10);
  const uint32_t header_size = u32_at(head.data() + 14);
  if (header_size != 12 && (header_size < 40 || header_size > 124)) {
    return std::unexpected(fmt::format("BMP: unsupported header size {}", header_size));
  }
  // Read again from offset 14, size field included, so the offsets into info count from the start
  // of that header. The size check above bounds this allocation at 124 bytes.
  std::vector<uint8_t> info(header_size);
  if (auto read = source.read_exact(14, info); !read) return std::unexpected("BMP: " + read.error());
  uint32_t compression = kRgb;
  uint32_t colours_used = 0;
  int64_t width = 0;
  int64_t height = 0;
  if (header_size == 12) {
    width = u16_at(info.data() + 4);
    height = u16_at(info.data() + 6);
    header.bits_per_pixel = u16_at(info.data() + 10);
  } else {
    width = static_cast<int32_t>(u32_at(info.data() + 4));
    height = static_cast<int32_t>(u32_at(info.data() + 8));
    header.bits_per_pixel = u16_at(info.data() + 14);
    compression = u32_at(info.data() + 16);
    colours_used = u32_at(info.data() + 32);
  }
  if (width <= 0 || height == 0) return std::unexpected(fmt::format("BMP: invalid size {}x{}", width, height));
  header.width = static_cast<uint32_t>(width);
  header.top_down = height < 0;
  // A negative height marks rows stored top first. It is held in 64 bits because the magnitude of
  // the lowest int32_t does not fit in an int32_t.
  header.height = static_cast<uint32_t>(std::llabs(height));
  const uint32_t bpp = header.bits_per_pixel;
  if (compression != kRgb && compression != kBitfields && compression != kAlphaBitfields) {
    return std::unexpected(fmt::format("BMP: unsupported compression {}", compression));
  }
  if (bpp == 1 || bpp == 4 || bpp == 8) {
    if (compression != kRgb) return std::unexpected(std::string("BMP: bit masks on a palette image"));
    if (auto read = read_palette(source, header_size, colours_used, header); !read) return std::unexpected(read.error());
  } else if (bpp == 16 || bpp == 24 || bpp == 32) {
    if (bpp == 24 && compression != kRgb) return std::unexpected(std::string("BMP: bit masks on 24-bit pixels"));
    if (auto read = read_masks(source, header_size, compression, info, header); !read) return std::unexpected(read.error());
  } else {
    return std::unexpected(fmt::format("BMP: unsupported bit depth {}", bpp));
  }
  return header;
}

// Keeps a reference to the source, which must therefore outlive the decoder; pixels are read only
// in decode().
class BmpDecoder final : public ImageDecoder {
 public:
  BmpDecoder(ByteSource& source, CodecLimits limits, BmpHeader header)
      : source_(source), limits_(limits), header_(std::move(header)) {}

  uint32_t width() const override { return header_.width; }
  uint32_t height() const override { return header_.height; }
  PixelLayout layout() const override {
    // Palette images never pass through read_masks, so their masks are empty and they come out as
    // RGB8.
    return header_.masks[3].bits != 0 ? PixelLayout::RGBA8 : PixelLayout::RGB8;
  }
  std::expected<uint32_t, std::string> orientation() override { return 1u; }

  std::expected<DecodedImage, std::string> decode() override {
    // The size comes straight from the header, so it has to pass the allocation limit before the
    // row buffer is made from the same width.
    auto image = allocate_within("BMP", width(), height(), layout(), limits_);
    if (!image) return std::unexpected(image.error());
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
    // * 4 = 12 bytes. Computed in 64 bits so that a wide row cannot wrap.
    const uint64_t stride = (uint64_t{header_.width} * header_.bits_per_pixel + 31) / 32 * 4;
    std::vector<uint8_t> row(static_cast<size_t>(stride));
    const uint32_t channels = image->channels();
    for (uint32_t stored = 0; stored < header_.height; ++stored) {
      if (auto read = source_.read_exact(header_.pixel_offset + stored * stride, row); !read) {
        return std::unexpected("BMP: " + read.error());
      }
      // In a bottom-up file the first stored row is the last one of the image.
      const uint32_t y = header_.top_down ? stored : header_.height - 1 - stored;
      uint8_t* out = image->u8().data() + size_t{y} * header_.width * channels;
      for (uint32_t x = 0; x < header_.width; ++x) put_pixel(row.data(), x, out + size_t{x} * channels, channels);
    }
    return std::move(*image);
  }

 private:
  void put_pixel(const uint8_t* row, uint32_t x, uint8_t* out, uint32_t channels) const {
    const uint32_t bpp = header_.bits_per_pixel;
    if (bpp <= 8) {
      const uint32_t bit = x * bpp;
      // The leftmost pixel is in the highest bits of a byte. At 4 bits, x = 3 starts at bit 12:
      // byte 1, shifted by 8 - 4 - 4 = 0, which is the low half.
      const uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
      const auto colour = index < header_.palette.size() ? header_.palette[index] : std::array<uint8_t, 3>{};
      out[0] = colour[0];
      out[1] = colour[1];
      out[2] = colour[2];
      return;
    }
    if (bpp == 24) {
      out[0] = row[x * 3 + 2];
      out[1] = row[x * 3 + 1];
      out[2] = row[x * 3];
      return;
    }
    const uint32_t pixel = bpp == 16 ? u16_at(row + x * 2) : u32_at(row + x * 4);
    // masks is ordered like the output channels, so three channels simply stop before the alpha
    // mask.
    for (uint32_t c = 0; c < channels; ++c) out[c] = header_.masks[c].extract(pixel);
  }

  ByteSource& source_;
  CodecLimits limits_;
  BmpHeader header_;
};

}  // namespace

DecoderResult make_bmp_decoder(ByteSource& source, CodecLimits limits) {
  auto header = read_bmp_header(source);
  if (!header) return std::unexpected(header.error());
  return std::make_unique<BmpDecoder>(source, limits, std::move(*header));
}

}  // namespace engine::codec
