/*
 * Makes packed RGB images in memory, encodes them as JPEG or PNG, edits the encoded bytes and
 * compares decoded pixels. Pixels take three bytes each with no padding between rows, and the
 * encoders and comparisons rely on that layout. noise_image builds on gradient_image, while
 * with_exif_orientation takes finished JPEG bytes such as tj_encode returns. tj_encode and
 * write_bytes throw on failure, whereas tj_decode and max_sample_difference record a test failure
 * and still return a value.
 */
#include "support/jpeg_test_images.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "support/byte_writer.h"

namespace engine::testing {
namespace {

// The JPEG paths' debug lines are part of what the tests check; a filter set by the caller wins.
const bool kImageUtilsDebugLog = [] {
  ::setenv("VEXILO_LOG", "vexilo_ai_native::common::image_utils=debug", 0);
  // The value is there to initialise a constant, which makes setenv run during start-up instead of
  // waiting for a call.
  return true;
}();

// Appends length, type, data and CRC. The length counts the data alone, but the CRC covers type
// and data, so those two are joined first. `type` must hold at least four characters.
void put_png_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put_be32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_be32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Offset just past the JFIF APP0 segment, or 2 (after SOI) when the JPEG has none.
size_t after_jfif(const std::vector<uint8_t>& jpeg) {
  // The segment length counts its own two bytes but not the marker, so the end is 2 (SOI) + 2
  // (marker) + length: a length of 16 gives offset 20.
  if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) return 4 + ((jpeg[4] << 8) | jpeg[5]);
  return 2;
}

}  // namespace

Rgb8Image gradient_image(uint32_t width, uint32_t height) {
  Rgb8Image image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  size_t i = 0;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Integer ramp from 0 to 255: a width of 5 gives 0, 63, 127, 191, 255. The divisor is at
      // least 1, so a one-pixel side gives 0 instead of dividing by zero.
      image.pixels[i++] = static_cast<uint8_t>(255u * x / std::max<uint32_t>(width - 1, 1));
      image.pixels[i++] = static_cast<uint8_t>(255u * y / std::max<uint32_t>(height - 1, 1));
      image.pixels[i++] = static_cast<uint8_t>((x + y) % 256);
    }
  }
  return image;
}

// Repeatable for a given seed. The seed's lowest bit is forced on because xorshift never leaves a
// zero state, so seeds 2 and 3 give the same image.
Rgb8Image noise_image(uint32_t width, uint32_t height, uint32_t seed) {
  Rgb8Image image = gradient_image(width, height);
  // xorshift32: four noise bytes a step keeps large fixtures quick to make.
  uint32_t state = seed | 1;
  uint32_t bits = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    if (i % 4 == 0) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      bits = state;
    }
    // Half the gradient is at most 127 and the noise at most 127, so the sum stops at 254 and
    // cannot wrap.
    image.pixels[i] = static_cast<uint8_t>(image.pixels[i] / 2 + (bits & 0x7F));
    bits >>= 8;
  }
  return image;
}

// Builds one row and repeats it for the height. An odd width gives the extra column to the right:
// 5 pixels split into 2 and 3.
Rgb8Image halves_image(uint32_t width, uint32_t height, Rgb left, Rgb right) {
  std::vector<uint8_t> row;
  row.reserve(static_cast<size_t>(width) * 3);
  for (uint32_t x = 0; x < width; ++x) {
    const Rgb c = x < width / 2 ? left : right;
    row.insert(row.end(), {c.r, c.g, c.b});
  }
  Rgb8Image image{width, height, {}};
  image.pixels.reserve(row.size() * height);
  for (uint32_t y = 0; y < height; ++y) image.pixels.insert(image.pixels.end(), row.begin(), row.end());
  return image;
}

std::vector<uint8_t> tj_encode(const Rgb8Image& image, int subsampling, int quality, bool progressive) {
  const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The pitch of 0 tells TurboJPEG that rows are packed. With `out` null and no TJFLAG_NOREALLOC,
  // the library allocates the output itself.
  const int rc = tjCompress2(handle.get(), image.pixels.data(), static_cast<int>(image.width), 0,
                             static_cast<int>(image.height), TJPF_RGB, &out, &size, subsampling, quality,
                             progressive ? TJFLAG_PROGRESSIVE : 0);
  // Takes ownership before the result is checked, so the buffer is freed on the throw as well as
  // after the return has copied it.
  const std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(out, tjFree);
  if (rc != 0) throw std::runtime_error(std::string("fixture encode failed: ") + tjGetErrorStr2(handle.get()));
  return {out, out + size};
}

Rgb8Image tj_decode(const std::vector<uint8_t>& jpeg) {
  const std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  // An error code alone does not end the decode: once a width was read, the full decode is tried
  // and its own result checked. Without a width there is no size to allocate for, so an empty
  // image is returned.
  if (tjDecompressHeader3(handle.get(), jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace) != 0 &&
      width <= 0) {
    ADD_FAILURE() << "reference decode: " << tjGetErrorStr2(handle.get());
    return {};
  }
  Rgb8Image image{static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                  std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  if (tjDecompress2(handle.get(), jpeg.data(), jpeg.size(), image.pixels.data(), width, 0, height, TJPF_RGB, 0) != 0) {
    ADD_FAILURE() << "reference decode: " << tjGetErrorStr2(handle.get());
  }
  return image;
}

// Builds a big-endian TIFF block by hand and splices it in behind the JFIF segment, which has to
// stay first after SOI. Orientation is not range-checked, so values outside 1 to 8 can be written
// too.
std::vector<uint8_t> with_exif_orientation(const std::vector<uint8_t>& jpeg, uint16_t orientation) {
  std::vector<uint8_t> segment = {0xFF, 0xE1};
  // 2 for the length, 6 for the identifier, 8 for the TIFF header, 2 for the entry count, 12 for
  // the entry and 4 for the next-IFD offset make 34.
  put_be16(segment, 34);  // length: itself, "Exif\0\0", TIFF header, one-entry IFD
  segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42});
  put_be32(segment, 8);       // first IFD right after the header
  put_be16(segment, 1);       // one entry
  put_be16(segment, 0x0112);  // Orientation
  put_be16(segment, 3);       // SHORT
  put_be32(segment, 1);       // one value
  // A SHORT fills only the first two bytes of the four-byte value field, hence the padding after
  // it.
  put_be16(segment, orientation);
  put_be16(segment, 0);  // value padding
  put_be32(segment, 0);  // no next IFD
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(after_jfif(jpeg)));
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + static_cast<ptrdiff_t>(after_jfif(jpeg)), jpeg.end());
  return out;
}

std::vector<uint8_t> encode_441_jpeg(const Rgb8Image& image) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  // The error handler must be set before jpeg_create_compress, which may already report through
  // it. The standard handler exits the process on a fatal error.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Reads in_color_space, so that is set before, and resets quality and sampling, so those are set
  // after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  info.comp_info[0].h_samp_factor = 1;
  info.comp_info[0].v_samp_factor = 4;
  for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row =
        const_cast<uint8_t*>(image.pixels.data()) + static_cast<size_t>(info.next_scanline) * image.width * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  // jpeg_mem_dest allocated this buffer with malloc and jpeg_destroy_compress does not release it,
  // so it is freed here once copied.
  std::free(out);
  return bytes;
}

std::vector<uint8_t> lossless_jpeg_header(uint16_t width, uint16_t height) {
  std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xC3};
  // Length 2, precision 1, height 2, width 2, component count 1 and one 3-byte component make 11.
  // JPEG stores height before width.
  put_be16(out, 11);
  out.push_back(8);  // precision
  put_be16(out, height);
  put_be16(out, width);
  out.insert(out.end(), {1, 1, 0x11, 0});                       // one component, 1 × 1, table 0
  out.insert(out.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 1, 0, 0});  // scan: predictor 1
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

std::vector<uint8_t> encode_png(const Rgb8Image& image, bool stray_marker) {
  std::vector<uint8_t> raw;
  raw.reserve((static_cast<size_t>(image.width) * 3 + 1) * image.height);
  for (uint32_t y = 0; y < image.height; ++y) {
    raw.push_back(0);  // filter: none
    const auto row = image.pixels.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * image.width * 3);
    raw.insert(raw.end(), row, row + static_cast<ptrdiff_t>(image.width) * 3);
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  // packed_size goes in as the buffer's capacity and comes back as the compressed length, to which
  // the buffer is then cut.
  compress(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packed_size);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  put_be32(header, image.width);
  put_be32(header, image.height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  put_png_chunk(png, "IHDR", header);
  // The lower-case first letter of the type marks the chunk as ancillary, so PNG decoders that do
  // not know it skip it.
  if (stray_marker) put_png_chunk(png, "vxJp", {0x00, 0xFF, 0xD8, 0x01, 0x02, 0x03});
  put_png_chunk(png, "IDAT", packed);
  put_png_chunk(png, "IEND", {});
  return png;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this check reports that as well as a
  // failed write.
  if (!out) throw std::runtime_error("cannot write fixture " + path);
}

int max_sample_difference(const Rgb8Image& a, const Rgb8Image& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  // 256 is more than two 8-bit samples can differ, so a size mismatch exceeds any sensible limit,
  // and the loop never reads past the shorter buffer.
  if (a.pixels.size() != b.pixels.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
  return worst;
}

// The bound is inclusive: a tolerance of 0 accepts only the exact colour.
bool near_colour(Rgb pixel, Rgb colour, int tolerance) {
  return std::abs(pixel.r - colour.r) <= tolerance && std::abs(pixel.g - colour.g) <= tolerance &&
         std::abs(pixel.b - colour.b) <= tolerance;
}

}  // namespace engine::testing
