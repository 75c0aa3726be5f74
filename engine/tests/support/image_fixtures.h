// Image files for the image input tests, written here byte by byte or with the format libraries'
// encoders: JPEGs with EXIF and split ICC profiles, PNGs with chosen headers and chunks, and one small
// file of every other format the general codec reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/decoded_image.h"
#include "image/rgb8_image.h"

namespace engine::testing {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed with its contents when dropped.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes the bytes to name in the folder and returns the file's path.
  std::string write(std::string_view name, std::span<const uint8_t> bytes) const;

 private:
  std::filesystem::path path_;
};

// Every pixel different: R = 10·x + y, G = 100 + y, B = 200 − x (the image must stay below 20 × 20).
Rgb8Image numbered_rgb8(uint32_t width, uint32_t height);
Rgb8Image solid_rgb8(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b);
// Gentle ramps that a lossy codec keeps within a few levels: R rises 40 → 200 left to right, G 40 → 200 top to
// bottom, B falls 220 → 60 along the diagonal, so a flip, a shift or a swap of channels shows.
Rgb8Image smooth_rgb8(uint32_t width, uint32_t height);

// TurboJPEG encode (quality 100 by default) and a plain reference decode of the same bytes.
Bytes encode_jpeg(const Rgb8Image& image, int subsampling, int quality = 100);
Rgb8Image reference_jpeg_decode(std::span<const uint8_t> jpeg);

struct ExifFields {
  std::optional<uint16_t> orientation;  // IFD0 tag 0x0112
  std::optional<uint16_t> color_space;  // Exif IFD tag 0xA001
};
// A big-endian TIFF structure holding the fields (ColorSpace through an Exif IFD pointer).
Bytes exif_tiff_block(const ExifFields& fields);
// That structure without fields, followed by a 16 × 12 JPEG thumbnail as cameras keep one in it.
Bytes exif_with_jpeg_thumbnail();

// FF marker, big-endian length, payload.
Bytes jpeg_segment(uint8_t marker, std::span<const uint8_t> payload);
Bytes exif_app1(const ExifFields& fields);
// An APP2 "ICC_PROFILE" segment carrying one chunk.
Bytes icc_app2(uint8_t sequence, uint8_t count, std::span<const uint8_t> data);
// The JPEG with the segments inserted right after its start marker, in order.
Bytes with_segments(std::span<const uint8_t> jpeg, const std::vector<Bytes>& segments);
// The JPEG with a segment inserted right after its first start-of-scan segment header.
Bytes with_segment_after_scan_header(std::span<const uint8_t> jpeg, const Bytes& segment);
// The JPEG with its first frame header's first component sampled h × v.
Bytes with_luma_sampling(std::span<const uint8_t> jpeg, uint8_t h, uint8_t v);

// ICC profiles made with LittleCMS.
Bytes srgb_profile();
// sRGB with the red and blue primaries exchanged: a pure red pixel converts to a blue one.
Bytes swapped_primaries_profile();
Bytes grey_profile();
Bytes cmyk_profile();

// PNG written by hand: signature, IHDR, the extra chunks, one zlib IDAT of the rows (each row a filter
// byte 0 and the samples, 16-bit samples big-endian), IEND.
struct PngChunk {
  std::string type;
  Bytes data;
};
Bytes png_chunk(std::string_view type, std::span<const uint8_t> data);
Bytes png_file(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t colour_type, std::span<const uint8_t> rows,
               const std::vector<PngChunk>& extra = {});
// Only the header and a tiny data stream: the file claims the size but holds almost nothing.
Bytes png_claiming(uint32_t width, uint32_t height);
// Rows of 8-bit samples: filter byte 0 before each row of `row_bytes` samples.
Bytes png_rows(std::span<const uint8_t> samples, size_t row_bytes);
// Rows of 16-bit samples, big-endian.
Bytes png_rows16(std::span<const uint16_t> samples, size_t row_samples);

// Other formats, all lossless so the pixels can be compared exactly.
// LZW-compressed unless `compressed` is false (then the samples sit in the file as they are, at offset 8).
Bytes tiff_file(const DecodedImage& image, std::optional<uint16_t> orientation = std::nullopt, bool compressed = true);
Bytes tiff_palette_file(uint32_t width, uint32_t height, std::span<const uint8_t> indices,
                        std::span<const uint16_t> colour_map);  // 8-bit indices, 3 × 256 map entries
Bytes webp_lossless(const Rgb8Image& image, std::optional<ExifFields> exif = std::nullopt);
Bytes webp_lossless_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);
// One frame at (left, top) of a width × height screen; palette entries R, G, B; optional transparent
// index; interlaced when asked.
Bytes gif_file(uint16_t screen_width, uint16_t screen_height, uint16_t left, uint16_t top, uint16_t frame_width,
               uint16_t frame_height, std::span<const uint8_t> indices, std::span<const uint8_t> palette,
               std::optional<uint8_t> transparent, bool interlaced);
// Bottom-up 24-bit BMP, or top-down when height is negative.
Bytes bmp24(const Rgb8Image& image, bool top_down = false);
// 32-bit BMP with a version 5 header and bit masks including alpha.
Bytes bmp32_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);
// Palette BMP of 1, 4 or 8 bits per pixel; indices one per pixel, palette entries R, G, B.
Bytes bmp_palette(uint32_t width, uint32_t height, uint16_t bits, std::span<const uint8_t> indices,
                  std::span<const uint8_t> palette);
// None when this machine's libavif has no encoder.
std::optional<Bytes> avif_lossless(const Rgb8Image& image, std::optional<ExifFields> exif = std::nullopt);
// RGB or RGBA (when alpha is given) half-float EXR written to a file.
void write_exr(const std::string& path, uint32_t width, uint32_t height, std::span<const float> rgb,
               std::optional<std::span<const float>> alpha = std::nullopt);

}  // namespace engine::testing
