/*
 * Turns EXIF fields into a TIFF block, wraps it in an APP1 segment and puts that into JPEG bytes
 * held in memory. Fields on orientation, colour space and, on request, size are dropped and
 * written anew, so the block declares upright sRGB pixels whatever the source said.
 * embed_exif_in_jpeg chains the steps, while build_exif_block and splice_exif_segment also work
 * one by one. A block too large for a segment is an error when splicing but only a logged skip
 * when embedding.
 */
#include "image/exif/exif_jpeg_segment.h"

#include <cstring>

#include <fmt/format.h>

#include "image/exif/exif_tiff_writer.h"
#include "image/jpeg/jpeg_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr uint16_t kImageWidth = 256;
constexpr uint16_t kImageLength = 257;
constexpr uint16_t kOrientation = 274;
constexpr uint16_t kColorSpace = 40961;
constexpr uint16_t kPixelXDimension = 40962;
constexpr uint16_t kPixelYDimension = 40963;
constexpr uint16_t kSrgb = 1;
constexpr uint16_t kUpright = 1;

// Picks the fields that build_exif_block writes itself; keeping the old ones would put the same
// tag into the block twice. The directory is not compared, so a thumbnail's orientation in IFD1
// goes too, while the new fields are written to directory 0 only.
bool replaced(const ExifField& field, bool dimensions) {
  if (field.context == ExifContext::Tiff) {
    return field.tag == kOrientation || (dimensions && (field.tag == kImageWidth || field.tag == kImageLength));
  }
  if (field.context == ExifContext::Exif) {
    return field.tag == kColorSpace || (dimensions && (field.tag == kPixelXDimension || field.tag == kPixelYDimension));
  }
  return false;
}

// The length is big-endian and counts its own two bytes but not the marker: 0x00 0x10 gives 16, so
// the segment spans 18 bytes from i. The caller must make sure that i + 3 lies inside the data.
uint16_t segment_length(std::span<const uint8_t> jpeg, size_t i) {
  return static_cast<uint16_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
}

// Where the new segment goes: the first leading APP1 to replace (its start and end), else none.
struct Replacement {
  size_t begin;
  size_t end;
};

// Walks over the start marker and APP0 segments and gives up at the first other marker, so an APP1
// further back is not found and stays where it is.
std::expected<std::optional<Replacement>, EngineError> find_leading_app1(std::span<const uint8_t> jpeg) {
  const size_t n = jpeg.size();
  size_t i = 0;
  while (i + 1 < n) {
    if (jpeg[i] != 0xFF) {
      ++i;
      continue;
    }
    const uint8_t marker = jpeg[i + 1];
    if (marker == 0xD8) {
      i += 2;
    } else if (marker == 0xE0) {
      // An APP0 header cut off by the end of the data moves on by one byte instead of reading past
      // it. A length that points beyond the data ends the loop with no match.
      i += i + 3 < n ? 2 + static_cast<size_t>(segment_length(jpeg, i)) : 1;
    } else if (marker == 0xE1) {
      if (i + 3 >= n) {
        ++i;
        continue;
      }
      const size_t length = segment_length(jpeg, i);
      // A length below 2 would not cover its own two bytes, and the end has to lie within the data
      // because splice_exif_segment uses it as a copy bound.
      if (length < 2 || i + 2 + length > n) {
        return std::unexpected(EngineError{fmt::format("JPEG 中 APP1 段长度无效: {}", length), {}});
      }
      return Replacement{i, i + 2 + length};
    } else {
      break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<std::vector<uint8_t>, EngineError> build_exif_block(const ExifBlock& exif, std::optional<uint32_t> width,
                                                                  std::optional<uint32_t> height) {
  // One dimension alone counts as none: the source's size fields then stay as they are.
  const bool dimensions = width.has_value() && height.has_value();
  ExifBlock fields;
  fields.reserve(exif.size() + 6);
  for (const ExifField& field : exif) {
    if (!replaced(field, dimensions)) fields.push_back(field);
  }
  fields.push_back(exif_short_field(kOrientation, ExifContext::Tiff, kUpright));
  fields.push_back(exif_short_field(kColorSpace, ExifContext::Exif, kSrgb));
  if (dimensions) {
    fields.push_back(exif_long_field(kImageWidth, ExifContext::Tiff, *width));
    fields.push_back(exif_long_field(kImageLength, ExifContext::Tiff, *height));
    fields.push_back(exif_long_field(kPixelXDimension, ExifContext::Exif, *width));
    fields.push_back(exif_long_field(kPixelYDimension, ExifContext::Exif, *height));
  }
  auto block = write_exif_tiff(fields);
  if (!block) return std::unexpected(EngineError{std::move(block.error()), {}});
  return std::move(*block);
}

std::vector<uint8_t> exif_app1_segment(std::span<const uint8_t> block) {
  // The 8 stands for the two length bytes and the six identifier bytes "Exif", 0, 0. A block of
  // 100 bytes gives 108, written as 0x00 0x6C, and the segment takes 110 bytes with its marker.
  // The field has 16 bits, so a block above 65527 bytes would wrap; splice_exif_segment checks the
  // size before calling.
  const size_t length = block.size() + 8;
  const uint8_t header[] = {
      0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 'E', 'x', 'i', 'f', 0, 0};
  // Copied by hand: GCC 12 at -O3 reports false bounds errors for vector inserts here.
  std::vector<uint8_t> segment(sizeof(header) + block.size());
  std::memcpy(segment.data(), header, sizeof(header));
  // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
  if (!block.empty()) std::memcpy(segment.data() + sizeof(header), block.data(), block.size());
  return segment;
}

std::expected<std::vector<uint8_t>, EngineError> splice_exif_segment(std::vector<uint8_t> jpeg,
                                                                     std::span<const uint8_t> block) {
  if (jpeg.size() < 2) return std::unexpected(EngineError{"JPEG 数据过短，无法写入 EXIF", {}});
  if (block.size() > kMaxExifBlockBytes) {
    return std::unexpected(EngineError{fmt::format("EXIF 数据过大，APP1 段放不下: {} 字节", block.size()), {}});
  }
  const auto found = find_leading_app1(jpeg);
  if (!found) return std::unexpected(found.error());
  // With nothing to replace, the cut {2, 2} is empty: no byte is removed and the segment goes in
  // right behind the first two bytes, the place of the JPEG start marker. The size check at the
  // top guarantees that this offset exists.
  const Replacement cut = found->value_or(Replacement{2, 2});
  const std::vector<uint8_t> segment = exif_app1_segment(block);
  std::vector<uint8_t> out;
  out.reserve(jpeg.size() - (cut.end - cut.begin) + segment.size());
  out.insert(out.end(), jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(cut.begin));
  out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), jpeg.begin() + static_cast<ptrdiff_t>(cut.end), jpeg.end());
  return out;
}

std::expected<std::vector<uint8_t>, EngineError> embed_exif_in_jpeg(std::vector<uint8_t> jpeg, const ExifBlock& exif,
                                                                    uint32_t width, uint32_t height) {
  const auto block = build_exif_block(exif, width, height);
  if (!block) return std::unexpected(block.error());
  // Tested before splicing so that the picture survives without its EXIF instead of the whole call
  // failing.
  if (block->size() > kMaxExifBlockBytes) {
    log_warn(kImageUtilsLogModule, "[EXIF] EXIF 块 {} 字节超出 APP1 上限，输出不带 EXIF", block->size());
    return jpeg;
  }
  return splice_exif_segment(std::move(jpeg), *block);
}

}  // namespace engine
