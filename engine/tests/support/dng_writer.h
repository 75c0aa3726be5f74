// Small DNG files for the camera RAW tests and benchmarks: uncompressed 16-bit raw data of a smooth scene,
// optionally with an embedded JPEG preview (in a SubIFD) and a bitmap thumbnail (in IFD0).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine::testing {

enum class DngRawKind {
  cfa_rggb,    // one sample per site, an RGGB mosaic
  linear_rgb,  // three samples per pixel, already demosaiced
  monochrome,  // one sample per pixel, no mosaic
};

// An uncompressed RGB thumbnail; samples are interleaved R, G, B, row-major, 8 or 16 bits each.
struct DngThumbnail {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 8;
  std::vector<uint16_t> samples;  // width × height × 3 values, each below 2^bits
};

struct DngSpec {
  uint32_t width = 64;
  uint32_t height = 48;
  DngRawKind kind = DngRawKind::cfa_rggb;
  uint16_t white_level = 16383;
  std::optional<std::vector<uint8_t>> preview_jpeg{};  // the bytes of a complete JPEG file
  std::optional<DngThumbnail> thumbnail{};
};

// The JPEG with a minimal EXIF segment (an empty IFD) after its start marker, as camera previews carry one.
// LibRaw hands a JPEG thumbnail without EXIF back with a segment of its own inserted.
std::vector<uint8_t> with_exif_segment(const std::vector<uint8_t>& jpeg);

// A thumbnail of the given size and depth with a colour gradient in it.
DngThumbnail gradient_thumbnail(uint32_t width, uint32_t height, uint16_t bits);

// The file's bytes.
std::vector<uint8_t> dng_bytes(const DngSpec& spec);

// Writes the file; throws std::runtime_error when it cannot.
void write_dng(const std::filesystem::path& path, const DngSpec& spec);

}  // namespace engine::testing
