/*
 * Walks a JPEG's marker segments from just after the start marker to the first scan, without
 * decoding the image. Finding the scan comes first: that pass also checks the segment lengths, and
 * the stripping and EXIF lookup then work within the bounds it gives. Results are new byte arrays;
 * the input is left untouched.
 */
#include "photo_tools/service/split_jpeg_segments.h"

namespace {

// Plain char may be signed, so without the cast a 0xFF byte would compare as -1.
uint8_t at(const QByteArray& bytes, qsizetype index) { return static_cast<uint8_t>(bytes.at(index)); }

// Big-endian, counting its own two bytes but not the marker's. The next segment therefore starts
// at marker + 2 + length.
qsizetype segmentLength(const QByteArray& bytes, qsizetype marker) {
  return (qsizetype(at(bytes, marker + 2)) << 8) | at(bytes, marker + 3);
}

// These markers stand alone, with no length field after them.
bool isRestartOrStart(uint8_t code) { return code >= 0xD0 && code <= 0xD8; }

}  // namespace

std::optional<qsizetype> splitJpegFirstSosIndex(const QByteArray& bytes) {
  const qsizetype size = bytes.size();
  if (size <= 3) return std::nullopt;
  qsizetype index = 2;
  while (index < size - 1) {
    if (at(bytes, index) != 0xFF) {
      ++index;
      continue;
    }
    const uint8_t code = at(bytes, index + 1);
    if (isRestartOrStart(code)) {
      index += 2;
      continue;
    }
    // The image ends before a scan has begun.
    if (code == 0xD9) return std::nullopt;
    if (code == 0xDA) return index;
    if (index + 3 >= size) return std::nullopt;
    const qsizetype length = segmentLength(bytes, index);
    // A length below 2 cannot even cover its own field.
    if (length < 2) return std::nullopt;
    index += 2 + length;
    if (index > size) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QByteArray> splitJpegStripAppSegmentsBeforeSos(const QByteArray& bytes, uint8_t code) {
  if (bytes.size() <= 3 || at(bytes, 0) != 0xFF || at(bytes, 1) != 0xD8) return std::nullopt;
  const std::optional<qsizetype> sos = splitJpegFirstSosIndex(bytes);
  if (!sos || *sos <= 1) return std::nullopt;
  QByteArray out("\xFF\xD8", 2);
  qsizetype index = 2;
  while (index < *sos) {
    // Stray bytes between segments are skipped and so do not reach the output.
    if (at(bytes, index) != 0xFF) {
      ++index;
      continue;
    }
    const uint8_t marker = at(bytes, index + 1);
    if (marker >= 0xD0 && marker <= 0xD7) {
      out.append(bytes.mid(index, 2));
      index += 2;
      continue;
    }
    if (marker == 0xD8) {
      index += 2;
      continue;
    }
    if (index + 3 > *sos) return std::nullopt;
    const qsizetype length = segmentLength(bytes, index);
    if (length < 2 || index + 2 + length > *sos) return std::nullopt;
    // Segments with another code are copied whole, marker and length included, in their original
    // order.
    if (marker != code) out.append(bytes.mid(index, 2 + length));
    index += 2 + length;
  }
  // From the scan on, everything is copied as it is; the compressed data is not searched for
  // markers.
  out.append(bytes.mid(*sos));
  return out;
}

std::optional<QByteArray> splitJpegBytesWithoutExifLikeSegments(const QByteArray& bytes) {
  // APP1 comes first and decides: if it fails there is no result, while a failure on APP2 still
  // leaves the copy without APP1.
  std::optional<QByteArray> withoutApp1 = splitJpegStripAppSegmentsBeforeSos(bytes, 0xE1);
  if (!withoutApp1) return std::nullopt;
  if (std::optional<QByteArray> withoutApp2 = splitJpegStripAppSegmentsBeforeSos(*withoutApp1, 0xE2)) return withoutApp2;
  return withoutApp1;
}

std::optional<QByteArray> splitJpegExifPayload(const QByteArray& bytes) {
  static const QByteArray header("Exif\0\0", 6);
  const std::optional<qsizetype> sos = splitJpegFirstSosIndex(bytes);
  if (!sos || bytes.size() < 4 || at(bytes, 0) != 0xFF || at(bytes, 1) != 0xD8) return std::nullopt;
  qsizetype index = 2;
  while (index + 3 < *sos) {
    const uint8_t code = at(bytes, index + 1);
    if (at(bytes, index) != 0xFF || isRestartOrStart(code)) {
      index += at(bytes, index) == 0xFF ? 2 : 1;
      continue;
    }
    // The search for the scan took these same steps and rejected lengths below 2, so the index
    // advances each time.
    const qsizetype length = segmentLength(bytes, index);
    const QByteArray payload = bytes.mid(index + 4, length - 2);
    // APP1 may also hold XMP, so the header decides; such a segment is passed over and the walk
    // goes on.
    if (code == 0xE1 && payload.startsWith(header)) return payload.mid(header.size());
    index += 2 + length;
  }
  return std::nullopt;
}
