/*
 * Makes image files in memory for the decoder tests, from pixel patterns whose values can be
 * computed again in the checks. Codec libraries encode where they can write the wanted variant;
 * PNG and BMP files, JPEG segments, EXIF blocks and the extended WebP layout are put together byte
 * by byte, so that headers can state what a test needs. TIFF goes through a file in a temporary
 * folder and is read back. Most builders return the bytes, and TempFolder gives tests a place to
 * store them.
 */
#include "support/image_fixtures.h"

#include <ImfRgbaFile.h>
#include <avif/avif.h>
#include <gif_lib.h>
#include <lcms2.h>
#include <stdlib.h>
#include <tiffio.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "support/byte_writer.h"

namespace engine::testing {
namespace {

// A file that cannot be opened gives empty bytes, not an error.
Bytes read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A path for a library that only writes to files; the file is removed with the scratch folder.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view name) : path_((dir_.path() / name).string()) {}
  const std::string& path() const { return path_; }

 private:
  // Declared before path_, which the constructor builds from it; members are initialised in this
  // order.
  TempFolder dir_;
  std::string path_;
};

// Lets a unique_ptr own the untyped TurboJPEG handle, so it is released on the throwing paths too.
struct TjFree {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// Takes over the profile and closes it after saving; callers must not use the handle again. The
// first save call has no buffer and only reports the size, the second fills the bytes.
Bytes save_profile(cmsHPROFILE profile) {
  if (profile == nullptr) throw std::runtime_error("LittleCMS could not make the profile");
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  Bytes out(size);
  cmsSaveProfileToMem(profile, out.data(), &size);
  cmsCloseProfile(profile);
  return out;
}

// One gamma 2.2 curve serves all three channels, so it is freed once, after the profile has been
// saved and closed.
Bytes rgb_profile(const cmsCIExyYTRIPLE& primaries) {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {curve, curve, curve};
  const cmsCIExyY white{0.3127, 0.329, 1.0};
  Bytes out = save_profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return out;
}

}  // namespace

TempFolder::TempFolder() {
  std::string name = (std::filesystem::temp_directory_path() / "vexilo_image_XXXXXX").string();
  // mkdtemp replaces the X characters in place, so `name` must be a writable string and holds the
  // real folder name only afterwards.
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + name);
  path_ = name;
}

TempFolder::~TempFolder() {
  // The overload with an error code does not throw on a failed removal, which in a destructor
  // would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Replaces a file of the same name. The returned path is good only while the folder object lives.
std::string TempFolder::write(std::string_view name, std::span<const uint8_t> bytes) const {
  const std::string file = (path_ / name).string();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

// Green tells the row and blue the column, so swapped, shifted or flipped pixels show: the pixel
// at x 3, y 2 is (32, 102, 197). Values wrap at 256; red at x 26, y 0 is 260 - 256 = 4.
Rgb8Image numbered_rgb8(uint32_t width, uint32_t height) {
  Rgb8Image image{width, height, Bytes(size_t{width} * height * 3)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = image.pixels.data() + (size_t{y} * width + x) * 3;
      p[0] = static_cast<uint8_t>(10 * x + y);
      p[1] = static_cast<uint8_t>(100 + y);
      p[2] = static_cast<uint8_t>(200 - x);
    }
  }
  return image;
}

Rgb8Image smooth_rgb8(uint32_t width, uint32_t height) {
  Rgb8Image image{width, height, Bytes(size_t{width} * height * 3)};
  // At least 1 each, so an image one pixel wide or high does not divide by zero. Red and green run
  // from 40 to 200, blue from 220 down to 60, without wrapping.
  const uint32_t across = std::max(width, 2u) - 1, down = std::max(height, 2u) - 1;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t* p = image.pixels.data() + (size_t{y} * width + x) * 3;
      p[0] = static_cast<uint8_t>(40 + 160 * x / across);
      p[1] = static_cast<uint8_t>(40 + 160 * y / down);
      p[2] = static_cast<uint8_t>(220 - 160 * (x + y) / (across + down));
    }
  }
  return image;
}

Rgb8Image solid_rgb8(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b) {
  Rgb8Image image{width, height, Bytes(size_t{width} * height * 3)};
  for (size_t i = 0; i < image.pixels.size(); i += 3) {
    image.pixels[i] = r;
    image.pixels[i + 1] = g;
    image.pixels[i + 2] = b;
  }
  return image;
}

Bytes encode_jpeg(const Rgb8Image& image, int subsampling, int quality) {
  std::unique_ptr<void, TjFree> handle(tjInitCompress());
  // A null buffer makes TurboJPEG allocate one, which has to go back through tjFree once the bytes
  // are copied. The zero after the width means rows without padding.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjCompress2(handle.get(), image.pixels.data(), static_cast<int>(image.width), 0, static_cast<int>(image.height),
                  TJPF_RGB, &out, &size, subsampling, quality, 0) != 0) {
    throw std::runtime_error(tjGetErrorStr2(handle.get()));
  }
  Bytes bytes(out, out + size);
  tjFree(out);
  return bytes;
}

// Decodes with TurboJPEG directly, to have pixels to compare with. The header is read first
// because the buffer needs the size; broken data throws with the library's message.
Rgb8Image reference_jpeg_decode(std::span<const uint8_t> jpeg) {
  std::unique_ptr<void, TjFree> handle(tjInitDecompress());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace) != 0) {
    throw std::runtime_error(tjGetErrorStr2(handle.get()));
  }
  Rgb8Image image{static_cast<uint32_t>(width), static_cast<uint32_t>(height), Bytes(size_t(width) * height * 3)};
  if (tjDecompress2(handle.get(), jpeg.data(), jpeg.size(), image.pixels.data(), width, 0, height, TJPF_RGB, 0) != 0) {
    throw std::runtime_error(tjGetErrorStr2(handle.get()));
  }
  return image;
}

// Big-endian block with up to two fields: orientation goes into IFD0, colour space into an Exif
// directory that IFD0 points to. Without either, IFD0 is written with zero entries.
Bytes exif_tiff_block(const ExifFields& fields) {
  Bytes out;
  put_text(out, "MM");
  put_be16(out, 42);
  put_be32(out, 8);
  const uint16_t ifd0_entries = (fields.orientation ? 1 : 0) + (fields.color_space ? 1 : 0);
  put_be16(out, ifd0_entries);
  // The Exif directory follows IFD0 directly: after the header (8), the count (2), the entries and
  // the next offset (4). That is 26 with the pointer alone and 38 with orientation as well.
  const uint32_t exif_ifd_offset = 8 + 2 + 12u * ifd0_entries + 4;
  if (fields.orientation) {
    put_be16(out, 0x0112);
    put_be16(out, 3);
    put_be32(out, 1);
    // A 16-bit value fills the first half of the four-byte field; the zeros after it are padding.
    // Written as one 32-bit number it would land in the wrong half.
    put_be16(out, *fields.orientation);
    put_be16(out, 0);
  }
  if (fields.color_space) {
    put_be16(out, 0x8769);
    put_be16(out, 4);
    put_be32(out, 1);
    put_be32(out, exif_ifd_offset);
  }
  put_be32(out, 0);
  if (fields.color_space) {
    put_be16(out, 1);
    put_be16(out, 0xA001);
    put_be16(out, 3);
    put_be32(out, 1);
    put_be16(out, *fields.color_space);
    put_be16(out, 0);
    put_be32(out, 0);
  }
  return out;
}

// The JPEG simply follows the block: no directory entry gives its offset or length, and IFD0's
// next offset stays zero.
Bytes exif_with_jpeg_thumbnail() {
  Bytes exif = exif_tiff_block({1, {}});
  const Bytes thumbnail = encode_jpeg(solid_rgb8(16, 12, 200, 100, 50), TJSAMP_444);
  exif.insert(exif.end(), thumbnail.begin(), thumbnail.end());
  return exif;
}

Bytes jpeg_segment(uint8_t marker, std::span<const uint8_t> payload) {
  Bytes out{0xFF, marker};
  // The length includes its own two bytes but not the marker, so an empty payload gives 2 and the
  // largest possible one has 65533 bytes.
  put_be16(out, static_cast<uint16_t>(payload.size() + 2));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes exif_app1(const ExifFields& fields) {
  Bytes payload{'E', 'x', 'i', 'f', 0, 0};
  const Bytes block = exif_tiff_block(fields);
  payload.insert(payload.end(), block.begin(), block.end());
  return jpeg_segment(0xE1, payload);
}

// Sequence and count are written as given and not compared, so a profile can be split over several
// segments and also numbered inconsistently.
Bytes icc_app2(uint8_t sequence, uint8_t count, std::span<const uint8_t> data) {
  Bytes payload;
  put_text(payload, "ICC_PROFILE");
  payload.push_back(0);
  payload.push_back(sequence);
  payload.push_back(count);
  payload.insert(payload.end(), data.begin(), data.end());
  return jpeg_segment(0xE2, payload);
}

// The new segments go right after the two-byte start marker, in the given order and ahead of those
// the file already has.
Bytes with_segments(std::span<const uint8_t> jpeg, const std::vector<Bytes>& segments) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  for (const Bytes& segment : segments) out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

Bytes with_segment_after_scan_header(std::span<const uint8_t> jpeg, const Bytes& segment) {
  size_t pos = 2;
  while (pos + 4 <= jpeg.size()) {
    const uint8_t marker = jpeg[pos + 1];
    const size_t length = size_t{jpeg[pos + 2]} << 8 | jpeg[pos + 3];
    // Moves past the segment before the marker is tested, so at the start of scan `pos` is already
    // at the first byte of coded data. A scan header at 600 with length 12 puts the insertion at
    // 614.
    pos += 2 + length;
    if (marker == 0xDA) {
      Bytes out(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(pos));
      out.insert(out.end(), segment.begin(), segment.end());
      out.insert(out.end(), jpeg.begin() + static_cast<ptrdiff_t>(pos), jpeg.end());
      return out;
    }
  }
  throw std::runtime_error("no start of scan");
}

Bytes with_luma_sampling(std::span<const uint8_t> jpeg, uint8_t h, uint8_t v) {
  Bytes out(jpeg.begin(), jpeg.end());
  size_t pos = 2;
  while (pos + 4 <= out.size()) {
    const uint8_t marker = out[pos + 1];
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      // Sampling factors of the first component: after marker (2), length (2), precision (1),
      // height (2), width (2), component count (1) and component id (1). 2 and 1 are stored as
      // 0x21. The coded data stays as it was, so only the header's claim changes.
      out[pos + 11] = static_cast<uint8_t>(h << 4 | v);
      return out;
    }
    pos += 2 + (size_t{out[pos + 2]} << 8 | out[pos + 3]);
  }
  throw std::runtime_error("no frame header");
}

Bytes srgb_profile() { return save_profile(cmsCreate_sRGBProfile()); }

// The red and blue primaries have changed places, so a decoder that applies the profile turns red
// into blue, and one that ignores it is easy to tell.
Bytes swapped_primaries_profile() {
  return rgb_profile(cmsCIExyYTRIPLE{{0.15, 0.06, 1.0}, {0.30, 0.60, 1.0}, {0.64, 0.33, 1.0}});
}

Bytes grey_profile() {
  cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
  Bytes out = save_profile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsFreeToneCurve(curve);
  return out;
}

// Only the header fields are set: the profile states CMYK as its colour space but has no tables to
// convert with.
Bytes cmyk_profile() {
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  return save_profile(profile);
}

Bytes png_chunk(std::string_view type, std::span<const uint8_t> data) {
  Bytes out;
  put_be32(out, static_cast<uint32_t>(data.size()));
  const size_t crc_start = out.size();
  put_text(out, type);
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers the type and the data but not the length, hence the start after the first
  // four bytes.
  const uLong crc = crc32(0, out.data() + crc_start, static_cast<uInt>(out.size() - crc_start));
  put_be32(out, static_cast<uint32_t>(crc));
  return out;
}

// `rows` must already have the filter byte in front of each row, as png_rows and png_rows16 put
// it. Its length is not compared with the stated size, which png_claiming relies on. Extra chunks
// go between IHDR and IDAT, in the given order.
Bytes png_file(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t colour_type, std::span<const uint8_t> rows,
               const std::vector<PngChunk>& extra) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put_be32(ihdr, width);
  put_be32(ihdr, height);
  ihdr.insert(ihdr.end(), {bit_depth, colour_type, 0, 0, 0});
  auto append = [&out](const Bytes& chunk) { out.insert(out.end(), chunk.begin(), chunk.end()); };
  append(png_chunk("IHDR", ihdr));
  for (const PngChunk& chunk : extra) append(png_chunk(chunk.type, chunk.data));
  // Room for the worst case; compress2 then sets the real size, and the buffer is cut to it.
  uLongf compressed_size = compressBound(static_cast<uLong>(rows.size()));
  Bytes compressed(compressed_size);
  compress2(compressed.data(), &compressed_size, rows.data(), static_cast<uLong>(rows.size()), 9);
  compressed.resize(compressed_size);
  append(png_chunk("IDAT", compressed));
  append(png_chunk("IEND", {}));
  return out;
}

// The header states any size, but the data holds just 16 bytes. At 100 × 100, 8-bit RGB needs 100
// × 301 = 30100, so the file stays tiny however large the claim.
Bytes png_claiming(uint32_t width, uint32_t height) {
  const Bytes row(16, 0);
  return png_file(width, height, 8, 2, row);
}

// Puts filter type 0 (none) before each row: 12 bytes in rows of 6 become 14. The samples must be
// a whole number of rows, and `row_bytes` must not be zero.
Bytes png_rows(std::span<const uint8_t> samples, size_t row_bytes) {
  Bytes out;
  for (size_t i = 0; i < samples.size(); i += row_bytes) {
    out.push_back(0);
    out.insert(out.end(), samples.begin() + static_cast<ptrdiff_t>(i),
               samples.begin() + static_cast<ptrdiff_t>(i + row_bytes));
  }
  return out;
}

// The row length counts samples here, not bytes. PNG stores 16-bit samples high byte first, so a
// row of 3 samples becomes 1 + 6 bytes.
Bytes png_rows16(std::span<const uint16_t> samples, size_t row_samples) {
  Bytes out;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (i % row_samples == 0) out.push_back(0);
    put_be16(out, samples[i]);
  }
  return out;
}

Bytes tiff_file(const DecodedImage& image, std::optional<uint16_t> orientation, bool compressed) {
  ScratchFile file("image.tif");
  TIFF* tiff = TIFFOpen(file.path().c_str(), "w");
  if (tiff == nullptr) throw std::runtime_error("TIFFOpen failed");
  const uint16_t channels = static_cast<uint16_t>(image.channels());
  const SampleType type = sample_type(image.layout);
  const uint16_t bits = type == SampleType::U8 ? 8 : (type == SampleType::U16 ? 16 : 32);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, type == SampleType::F32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, is_grey(image.layout) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // The whole image is one strip.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, image.height);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compressed ? COMPRESSION_LZW : COMPRESSION_NONE);
  // The fourth or second channel has to be declared as an extra sample; this kind says the colours
  // are not multiplied by alpha.
  if (has_alpha(image.layout)) {
    const uint16_t kinds[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kinds);
  }
  if (orientation) TIFFSetField(tiff, TIFFTAG_ORIENTATION, *orientation);
  // Five RGB pixels of 16 bits take 5 × 3 × 16 / 8 = 30 bytes.
  const size_t row_bytes = size_t{image.width} * channels * bits / 8;
  const uint8_t* base = std::visit([](const auto& s) { return reinterpret_cast<const uint8_t*>(s.data()); }, image.pixels);
  // libtiff takes a non-const buffer for a scanline, so each row is copied and the caller's image
  // cannot be altered.
  Bytes row(row_bytes);
  for (uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(row.data(), base + y * row_bytes, row_bytes);
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  // Must come before the read: closing writes the remaining data and the directory. The folder is
  // removed only after the bytes have been read.
  TIFFClose(tiff);
  return read_whole(file.path());
}

// `colour_map` holds 768 values, 256 reds, then the greens, then the blues, each 16 bits wide;
// `indices` has one byte a pixel in rows without padding.
Bytes tiff_palette_file(uint32_t width, uint32_t height, std::span<const uint8_t> indices,
                        std::span<const uint16_t> colour_map) {
  ScratchFile file("palette.tif");
  TIFF* tiff = TIFFOpen(file.path().c_str(), "w");
  if (tiff == nullptr) throw std::runtime_error("TIFFOpen failed");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  std::vector<uint16_t> map(colour_map.begin(), colour_map.end());
  TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
  Bytes row(width);
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(row.data(), indices.data() + size_t{y} * width, width);
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  TIFFClose(tiff);
  return read_whole(file.path());
}

// Without EXIF the encoder's simple file is returned as it is; otherwise its image chunk is moved
// into the extended layout.
Bytes webp_lossless(const Rgb8Image& image, std::optional<ExifFields> exif) {
  uint8_t* encoded = nullptr;
  const size_t size = WebPEncodeLosslessRGB(image.pixels.data(), static_cast<int>(image.width),
                                            static_cast<int>(image.height), static_cast<int>(image.width * 3), &encoded);
  if (size == 0) throw std::runtime_error("WebP encoding failed");
  Bytes simple(encoded, encoded + size);
  WebPFree(encoded);
  if (!exif) return simple;
  // The extended layout: VP8X announcing EXIF, the image chunk, the EXIF chunk.
  Bytes body;
  put_text(body, "WEBP");
  put_text(body, "VP8X");
  put_le32(body, 10);
  body.insert(body.end(), {0x08, 0, 0, 0});
  // The canvas size is stored less one, in three bytes, low byte first: a width of 300 gives 299,
  // stored as 2B 01 00. With the four flag bytes this makes the 10 bytes announced above.
  for (uint32_t v : {image.width - 1, image.height - 1}) {
    body.insert(body.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)});
  }
  // Skips the simple file's own RIFF header: "RIFF", the size and "WEBP", four bytes each.
  body.insert(body.end(), simple.begin() + 12, simple.end());
  const Bytes block = exif_tiff_block(*exif);
  put_text(body, "EXIF");
  put_le32(body, static_cast<uint32_t>(block.size()));
  body.insert(body.end(), block.begin(), block.end());
  // Chunks start at even offsets. The padding byte is left out of the chunk's own length but
  // counts in the RIFF size below.
  if (block.size() % 2 == 1) body.push_back(0);
  Bytes out;
  put_text(out, "RIFF");
  put_le32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The encoder's default settings may change the colour of fully transparent pixels, so only their
// alpha can be compared exactly.
Bytes webp_lossless_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  uint8_t* encoded = nullptr;
  const size_t size = WebPEncodeLosslessRGBA(rgba.data(), static_cast<int>(width), static_cast<int>(height),
                                             static_cast<int>(width * 4), &encoded);
  if (size == 0) throw std::runtime_error("WebP encoding failed");
  Bytes out(encoded, encoded + size);
  WebPFree(encoded);
  return out;
}

namespace {

// giflib's output callback: `UserData` is the vector given to EGifOpen. Any result other than
// `length` counts as a failed write.
int write_gif(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Stored line order of an interlaced frame: rows 0, 8, …; 4, 12, …; 2, 6, …; 1, 3, ….
std::vector<int> interlaced_order(int height) {
  std::vector<int> order;
  // The passes together cover each row once: height 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int row = start; row < height; row += step) order.push_back(row);
  }
  return order;
}

}  // namespace

Bytes gif_file(uint16_t screen_width, uint16_t screen_height, uint16_t left, uint16_t top, uint16_t frame_width,
               uint16_t frame_height, std::span<const uint8_t> indices, std::span<const uint8_t> palette,
               std::optional<uint8_t> transparent, bool interlaced) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_gif, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  // A shorter palette is filled up with black, since the map always has 256 entries; colours
  // beyond those are ignored.
  std::vector<GifColorType> colours(256);
  for (size_t i = 0; i * 3 + 2 < palette.size() && i < 256; ++i) {
    colours[i] = GifColorType{palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  // Transparency needs the GIF89a signature, and it is written together with the screen
  // descriptor, so the version must be set before that.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, screen_width, screen_height, 8, 0, map);
  if (transparent) {
    // The flag in the first byte makes the last one count as the transparent index. The extension
    // applies to the image after it and so precedes the image descriptor.
    const GifByteType control[4] = {0x01, 0, 0, *transparent};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  }
  EGifPutImageDesc(gif, left, top, frame_width, frame_height, interlaced, nullptr);
  std::vector<int> rows(frame_height);
  for (int i = 0; i < frame_height; ++i) rows[static_cast<size_t>(i)] = i;
  // giflib only marks the frame as interlaced and stores lines in the order it gets them, so the
  // reordering has to happen here. `indices` stays top to bottom in both cases.
  if (interlaced) rows = interlaced_order(frame_height);
  std::vector<GifPixelType> line(frame_width);
  for (const int row : rows) {
    std::memcpy(line.data(), indices.data() + static_cast<size_t>(row) * frame_width, frame_width);
    EGifPutLine(gif, line.data(), frame_width);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

namespace {

// Writes 54 bytes, the file header and the first 40 of the info header, whatever `info_size` says;
// a caller with a larger header adds the rest itself. The pixel offset already counts the full
// header and the palette.
Bytes bmp_headers(uint32_t info_size, int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                  uint32_t palette_bytes, uint32_t image_bytes) {
  Bytes out;
  put_text(out, "BM");
  put_le32(out, 14 + info_size + palette_bytes + image_bytes);
  put_le32(out, 0);
  put_le32(out, 14 + info_size + palette_bytes);
  put_le32(out, info_size);
  put_le32(out, static_cast<uint32_t>(width));
  put_le32(out, static_cast<uint32_t>(height));
  put_le16(out, 1);
  put_le16(out, bits);
  put_le32(out, compression);
  put_le32(out, image_bytes);
  put_le32(out, 2835);
  put_le32(out, 2835);
  put_le32(out, 0);
  put_le32(out, 0);
  return out;
}

// Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 9 bytes, and (72 + 31) / 32
// × 4 = 12.
uint32_t bmp_stride(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

}  // namespace

Bytes bmp24(const Rgb8Image& image, bool top_down) {
  const uint32_t stride = bmp_stride(image.width, 24);
  // A negative height marks rows stored from the top; otherwise the bottom row comes first, and
  // the loop below picks its source row accordingly.
  const int32_t height = top_down ? -static_cast<int32_t>(image.height) : static_cast<int32_t>(image.height);
  Bytes out = bmp_headers(40, static_cast<int32_t>(image.width), height, 24, 0, 0, stride * image.height);
  for (uint32_t stored = 0; stored < image.height; ++stored) {
    const uint32_t y = top_down ? stored : image.height - 1 - stored;
    Bytes row(stride, 0);
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.pixels.data() + (size_t{y} * image.width + x) * 3;
      row[x * 3] = p[2];
      row[x * 3 + 1] = p[1];
      row[x * 3 + 2] = p[0];
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

Bytes bmp32_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  Bytes out = bmp_headers(124, static_cast<int32_t>(width), static_cast<int32_t>(height), 32, 3, 0, width * height * 4);
  // The masks describe the B, G, R, A bytes written below, read as one little-endian number: red
  // is the third byte, hence 0x00FF0000. Pixels of four bytes need no row padding.
  for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) put_le32(out, mask);
  out.resize(14 + 124, 0);  // colour space fields of the version 5 header, unused here
  for (uint32_t stored = 0; stored < height; ++stored) {
    const uint32_t y = height - 1 - stored;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = rgba.data() + (size_t{y} * width + x) * 4;
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  return out;
}

// `bits` must divide 8, and each index must be below 2^bits, or its upper bits spill into the
// neighbouring pixel.
Bytes bmp_palette(uint32_t width, uint32_t height, uint16_t bits, std::span<const uint8_t> indices,
                  std::span<const uint8_t> palette) {
  const uint32_t entries = static_cast<uint32_t>(palette.size() / 3);
  const uint32_t stride = bmp_stride(width, bits);
  Bytes out = bmp_headers(40, static_cast<int32_t>(width), static_cast<int32_t>(height), bits, 0, entries * 4,
                          stride * height);
  // Colours used: the palette's own length.
  out[14 + 32] = static_cast<uint8_t>(entries);
  out[14 + 33] = static_cast<uint8_t>(entries >> 8);
  // Palette entries are four bytes, blue first, with a zero at the end.
  for (uint32_t i = 0; i < entries; ++i) out.insert(out.end(), {palette[i * 3 + 2], palette[i * 3 + 1], palette[i * 3], 0});
  for (uint32_t stored = 0; stored < height; ++stored) {
    const uint32_t y = height - 1 - stored;
    Bytes row(stride, 0);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t bit = x * bits;
      // The leftmost pixel takes the highest bits. At 4 bits, x 0 is shifted by 4 and x 1 by 0 in
      // the same byte; at 1 bit, x 10 goes into byte 1, shifted by 5.
      row[bit / 8] |= static_cast<uint8_t>(indices[size_t{y} * width + x] << (8 - bits - bit % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Returns none when the library has no encoder built in or encoding fails, so a caller must handle
// a missing file.
std::optional<Bytes> avif_lossless(const Rgb8Image& image, std::optional<ExifFields> exif) {
  if (avifCodecName(AVIF_CODEC_CHOICE_AUTO, AVIF_CODEC_FLAG_CAN_ENCODE) == nullptr) return std::nullopt;
  avifImage* avif = avifImageCreate(image.width, image.height, 8, AVIF_PIXEL_FORMAT_YUV444);
  // The identity matrix stores the colour channels themselves as planes. With full range and no
  // chroma subsampling nothing is rounded, which lossless needs besides the quantizer setting.
  avif->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
  avif->yuvRange = AVIF_RANGE_FULL;
  avifRGBImage rgb{};
  avifRGBImageSetDefaults(&rgb, avif);
  rgb.format = AVIF_RGB_FORMAT_RGB;
  // The cast is only for the struct's field type; the conversion to planes reads these pixels.
  rgb.pixels = const_cast<uint8_t*>(image.pixels.data());
  rgb.rowBytes = image.width * 3;
  avifImageRGBToYUV(avif, &rgb);
  if (exif) {
    const Bytes block = exif_tiff_block(*exif);
    avifImageSetMetadataExif(avif, block.data(), block.size());
  }
  avifEncoder* encoder = avifEncoderCreate();
  encoder->minQuantizer = encoder->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
  encoder->speed = AVIF_SPEED_FASTEST;
  avifRWData out = AVIF_DATA_EMPTY;
  const avifResult result = avifEncoderWrite(encoder, avif, &out);
  avifEncoderDestroy(encoder);
  avifImageDestroy(avif);
  if (result != AVIF_RESULT_OK) {
    avifRWDataFree(&out);
    return std::nullopt;
  }
  Bytes bytes(out.data, out.data + out.size);
  avifRWDataFree(&out);
  return bytes;
}

void write_exr(const std::string& path, uint32_t width, uint32_t height, std::span<const float> rgb,
               std::optional<std::span<const float>> alpha) {
  std::vector<Imf::Rgba> pixels(size_t{width} * height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Imf::Rgba holds half floats, so values are rounded to about three significant digits and
    // those beyond the half range become infinite. Without alpha the 1 fills the struct only;
    // WRITE_RGB leaves the channel out.
    pixels[i] = Imf::Rgba(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], alpha ? (*alpha)[i] : 1.0f);
  }
  Imf::RgbaOutputFile file(path.c_str(), static_cast<int>(width), static_cast<int>(height),
                           alpha ? Imf::WRITE_RGBA : Imf::WRITE_RGB);
  // Strides count pixels, not bytes: 1 to the next column, `width` to the next row.
  file.setFrameBuffer(pixels.data(), 1, width);
  file.writePixels(static_cast<int>(height));
}

}  // namespace engine::testing
