/*
 * Reads the compression code at the start of merged_data, decodes the needed planes one after
 * another and interleaves them into RGBA. planes_needed settles the number of planes once; on
 * success both decoders return exactly that many, and interleave tells from it whether an alpha
 * plane is present. Channels stored behind those are not decoded. Sizes are checked against the
 * allocation limit before any data is read.
 */
#include "psd_template/psd_merged_image.h"

#include <vector>

#include "psd_template/psd_allocation_limit.h"
#include "psd_template/psd_channel_decode.h"
#include "psd_template/psd_cursor.h"

namespace engine::psd {
namespace {

constexpr std::string_view kWhat = "合并图像";

uint32_t colour_planes(const PsdHeader& header) { return header.color_mode == ColorMode::Rgb ? 3 : 1; }

// Planes the merged image needs, in the file's channel order: the colour planes, then alpha when marked.
uint32_t planes_needed(const PsdDocument& document) {
  // An RGB file with 5 channels needs 4 planes when transparency is marked and 3 when it is not;
  // with only 3 channels it needs 3 either way.
  const uint32_t colour = colour_planes(document.header);
  return document.merged_has_transparency && document.header.channels > colour ? colour + 1 : colour;
}

std::expected<std::vector<std::vector<uint8_t>>, std::string> raw_planes(PsdCursor& cursor, const PlaneShape& shape,
                                                                         uint32_t count) {
  const uint64_t plane_size = row_bytes(shape) * shape.height;
  std::vector<std::vector<uint8_t>> planes;
  for (uint32_t p = 0; p < count; ++p) {
    auto stored = cursor.bytes(plane_size, kWhat);
    if (!stored) return std::unexpected(std::move(stored.error()));
    planes.push_back(to_8_bit({stored->begin(), stored->end()}, shape.depth));
  }
  return planes;
}

std::expected<std::vector<std::vector<uint8_t>>, std::string> rle_planes(PsdCursor& cursor, const PlaneShape& shape,
                                                                         uint32_t count, uint32_t stored_planes) {
  // The length table covers all stored planes, not just the wanted ones, and the packed rows start
  // behind the whole table. Four stored planes of 100 rows give 400 entries of 2 bytes, so the
  // rows start 800 bytes in even if only 3 planes are decoded.
  const uint64_t table_rows = uint64_t{stored_planes} * shape.height;
  if (table_rows * 2 > cursor.remaining()) return std::unexpected(truncated("合并图像的 RLE 行长度表"));
  std::vector<uint32_t> lengths;
  lengths.reserve(static_cast<size_t>(table_rows));
  // The size test above guarantees these bytes, so the reads are dereferenced without a check.
  for (uint64_t r = 0; r < table_rows; ++r) lengths.push_back(*cursor.u16(kWhat));
  const auto data = *cursor.bytes(cursor.remaining(), kWhat);
  std::vector<std::vector<uint8_t>> planes;
  size_t offset = 0;
  for (uint32_t p = 0; p < count; ++p) {
    const std::span<const uint32_t> rows(lengths.data() + size_t{p} * shape.height, shape.height);
    std::vector<uint8_t> stored;
    stored.reserve(static_cast<size_t>(row_bytes(shape) * shape.height));
    // The row lengths come from the file and may add up to more than the data holds; calling
    // subspan with an offset past the end would be undefined.
    if (offset > data.size()) return std::unexpected(truncated(kWhat));
    if (auto ok = unpack_rle_rows(data.subspan(offset), rows, row_bytes(shape), stored); !ok) {
      return std::unexpected(ok.error());
    }
    // Advances by the packed lengths, so the next plane starts right behind this one's last row.
    for (const uint32_t length : rows) offset += length;
    planes.push_back(to_8_bit(std::move(stored), shape.depth));
  }
  return planes;
}

DecodedImage interleave(const std::vector<std::vector<uint8_t>>& planes, const PsdHeader& header,
                        std::vector<uint8_t>&& rgba) {
  const size_t pixels = size_t{header.width} * header.height;
  const bool grey = header.color_mode != ColorMode::Rgb;
  for (size_t i = 0; i < pixels; ++i) {
    for (size_t c = 0; c < 3; ++c) rgba[i * 4 + c] = planes[grey ? 0 : c][i];
    // A plane beyond the colour planes is alpha and stands last: the second in greyscale, the
    // fourth in RGB.
    rgba[i * 4 + 3] = planes.size() > (grey ? 1u : 3u) ? planes.back()[i] : 255;
  }
  return DecodedImage{header.width, header.height, PixelLayout::RGBA8, std::move(rgba)};
}

}  // namespace

std::expected<DecodedImage, std::string> read_merged_image(const PsdDocument& document) {
  const PsdHeader& header = document.header;
  const PlaneShape shape{header.width, header.height, header.depth};
  const uint32_t count = planes_needed(document);
  if (auto ok = check_allocation(uint64_t{header.width} * header.height, 4, kWhat); !ok) {
    return std::unexpected(ok.error());
  }
  // The first limit covers the RGBA result, this one the planes at their stored depth, which can
  // be larger: RGB with alpha at 16 bits takes 8 bytes per pixel against 4 in the result.
  if (auto ok = check_allocation(row_bytes(shape) * header.height, count, kWhat); !ok) {
    return std::unexpected(ok.error());
  }
  PsdCursor cursor(document.merged_data);
  auto code = cursor.u16(kWhat);
  if (!code) return std::unexpected(std::move(code.error()));
  std::expected<std::vector<std::vector<uint8_t>>, std::string> planes;
  if (*code == static_cast<uint16_t>(Compression::Raw)) {
    planes = raw_planes(cursor, shape, count);
  } else if (*code == static_cast<uint16_t>(Compression::Rle)) {
    planes = rle_planes(cursor, shape, count, header.channels);
  } else {
    return std::unexpected(unsupported_compression(*code));
  }
  if (!planes) return std::unexpected(std::move(planes.error()));
  std::vector<uint8_t> rgba(size_t{header.width} * header.height * 4);
  return interleave(*planes, header, std::move(rgba));
}

}  // namespace engine::psd
