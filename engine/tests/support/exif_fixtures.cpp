/*
 * Builds little-endian TIFF blocks for EXIF and takes JPEG files apart again. The le_ helpers turn
 * values into directory entries; little_endian_exif lays the directories out one after another and
 * works out their offsets before it writes a byte, so the size calculation and the writer must
 * agree exactly. The block then goes into a JPEG as an APP1 segment, and the reading half walks
 * the segments to get it back or has Exiv2 decode it.
 */
#include "support/exif_fixtures.h"

#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <stdexcept>

#include "support/byte_writer.h"

namespace engine::testing {
namespace {

// Must match what write_directory emits: entry count, 12 bytes an entry, next offset, then the
// values over four bytes, padded to even length. Two entries, one with a five-byte value, take 2 +
// 24 + 4 + 6 = 36 bytes.
size_t directory_size(const std::vector<TiffEntry>& entries) {
  size_t size = 2 + 12 * entries.size() + 4;
  for (const TiffEntry& e : entries) {
    if (e.value.size() > 4) size += e.value.size() + (e.value.size() & 1);
  }
  return size;
}

void write_directory(Bytes& out, std::vector<TiffEntry> entries, uint32_t next) {
  std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  // Offsets count from the start of the block, so `out` must already hold everything before this
  // directory, the 8-byte header included.
  uint32_t data = static_cast<uint32_t>(out.size() + 2 + 12 * entries.size() + 4);
  put_le16(out, static_cast<uint16_t>(entries.size()));
  for (const TiffEntry& e : entries) {
    put_le16(out, e.tag);
    put_le16(out, e.type);
    put_le32(out, e.count);
    if (e.value.size() > 4) {
      put_le32(out, data);
      data += static_cast<uint32_t>(e.value.size() + (e.value.size() & 1));
    } else {
      Bytes inline_value = e.value;
      // Short values sit in the offset field itself, first byte first, with zeros filling it up.
      inline_value.resize(4, 0);
      out.insert(out.end(), inline_value.begin(), inline_value.end());
    }
  }
  put_le32(out, next);
  // Same order and same padding as in the loop above, or the offsets already written would point
  // at the wrong values.
  for (const TiffEntry& e : entries) {
    if (e.value.size() <= 4) continue;
    out.insert(out.end(), e.value.begin(), e.value.end());
    if (e.value.size() & 1) out.push_back(0);
  }
}

}  // namespace

TiffEntry le_short(uint16_t tag, uint16_t value) {
  Bytes bytes;
  put_le16(bytes, value);
  return {tag, 3, 1, bytes};
}

TiffEntry le_long(uint16_t tag, uint32_t value) {
  Bytes bytes;
  put_le32(bytes, value);
  return {tag, 4, 1, bytes};
}

TiffEntry le_ascii(uint16_t tag, const std::string& text) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return {tag, 2, static_cast<uint32_t>(bytes.size()), bytes};
}

TiffEntry le_rationals(uint16_t tag, const std::vector<std::pair<uint32_t, uint32_t>>& values) {
  Bytes bytes;
  for (const auto& [numerator, denominator] : values) {
    put_le32(bytes, numerator);
    put_le32(bytes, denominator);
  }
  return {tag, 5, static_cast<uint32_t>(values.size()), bytes};
}

TiffEntry le_undefined(uint16_t tag, const Bytes& bytes) {
  return {tag, 7, static_cast<uint32_t>(bytes.size()), bytes};
}

Bytes little_endian_exif(const TiffDirectories& d) {
  std::vector<TiffEntry> ifd0 = d.ifd0;
  std::vector<TiffEntry> ifd1 = d.ifd1;
  // Placeholders first, so that the sizes are right; the offsets are set below.
  if (!d.exif.empty()) ifd0.push_back(le_long(0x8769, 0));
  if (!d.gps.empty()) ifd0.push_back(le_long(0x8825, 0));
  if (d.thumbnail) {
    ifd1.push_back(le_long(0x0201, 0));
    ifd1.push_back(le_long(0x0202, static_cast<uint32_t>(d.thumbnail->size())));
  }
  // An empty sub-directory takes no space. With two short entries in IFD0 the Exif directory
  // starts at 8 + 30 = 38; if it has one short entry (18 bytes), GPS starts at 56.
  const uint32_t exif_at = static_cast<uint32_t>(8 + directory_size(ifd0));
  const uint32_t gps_at = static_cast<uint32_t>(exif_at + (d.exif.empty() ? 0 : directory_size(d.exif)));
  const uint32_t ifd1_at = static_cast<uint32_t>(gps_at + (d.gps.empty() ? 0 : directory_size(d.gps)));
  const uint32_t thumbnail_at = static_cast<uint32_t>(ifd1_at + (ifd1.empty() ? 0 : directory_size(ifd1)));
  for (TiffEntry& e : ifd0) {
    if (e.tag == 0x8769) e = le_long(0x8769, exif_at);
    if (e.tag == 0x8825) e = le_long(0x8825, gps_at);
  }
  for (TiffEntry& e : ifd1) {
    if (e.tag == 0x0201) e = le_long(0x0201, thumbnail_at);
  }

  Bytes out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  write_directory(out, ifd0, ifd1.empty() ? 0 : ifd1_at);
  if (!d.exif.empty()) write_directory(out, d.exif, 0);
  if (!d.gps.empty()) write_directory(out, d.gps, 0);
  if (!ifd1.empty()) write_directory(out, ifd1, 0);
  if (d.thumbnail) out.insert(out.end(), d.thumbnail->begin(), d.thumbnail->end());
  return out;
}

Bytes jpeg_with_exif(std::span<const uint8_t> jpeg, std::span<const uint8_t> block) {
  // The length counts its own two bytes, the six of the identifier and the block, but not the
  // marker: 300 bytes give 308, stored as 01 34. The field has 16 bits, so a block can have at
  // most 65527 bytes.
  const size_t length = block.size() + 8;
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(),
             {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 'E', 'x', 'i', 'f', 0, 0});
  out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

std::map<std::string, std::string> exif_values(std::span<const uint8_t> tiff_block) {
  Exiv2::ExifData data;
  Exiv2::ExifParser::decode(data, tiff_block.data(), static_cast<uint32_t>(tiff_block.size()));
  std::map<std::string, std::string> values;
  // When a key occurs twice, the later field's text replaces the earlier one.
  for (const Exiv2::Exifdatum& datum : data) values[datum.key()] = datum.value().toString();
  return values;
}

std::vector<JpegSegment> jpeg_segments(std::span<const uint8_t> jpeg) {
  std::vector<JpegSegment> segments;
  size_t pos = 2;
  // A byte other than FF where a marker is due ends the walk without an error; only a length that
  // is too small or runs past the data throws.
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xDA) {
    const size_t length = size_t{jpeg[pos + 2]} << 8 | jpeg[pos + 3];
    if (length < 2 || pos + 2 + length > jpeg.size()) throw std::runtime_error("broken JPEG segment");
    segments.push_back({jpeg[pos + 1], pos,
                        Bytes(jpeg.begin() + static_cast<ptrdiff_t>(pos + 4),
                              jpeg.begin() + static_cast<ptrdiff_t>(pos + 2 + length))});
    pos += 2 + length;
  }
  return segments;
}

std::optional<Bytes> exif_block_of(std::span<const uint8_t> jpeg) {
  static constexpr uint8_t kId[] = {'E', 'x', 'i', 'f', 0, 0};
  for (const JpegSegment& s : jpeg_segments(jpeg)) {
    // Other metadata, XMP for one, uses APP1 too, so the identifier decides. The size test comes
    // first because the comparison reads six bytes.
    if (s.marker == 0xE1 && s.payload.size() >= 6 && std::equal(kId, kId + 6, s.payload.begin())) {
      return Bytes(s.payload.begin() + 6, s.payload.end());
    }
  }
  return std::nullopt;
}

}  // namespace engine::testing
