/*
 * Walks the marker segments of a JPEG up to the first scan, collects the pieces of its ICC
 * profile, sorts them by sequence number and joins them. A malformed segment or a gap in the
 * numbers gives no profile. A separate function applies such a profile to a decoded picture.
 */
#include "utils/jpeg_embedded_profile.h"

#include <QColorSpace>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The explicit length keeps the closing zero byte, which is part of the signature and would be cut
// off without it.
const QByteArray kIccSignature("ICC_PROFILE\0", 12);
constexpr qsizetype kChunkHeader = 14;  // signature, sequence number, chunk count

struct IccChunk {
  int sequence;
  QByteArray data;
};

std::uint8_t byteAt(const QByteArray& bytes, qsizetype index) { return static_cast<std::uint8_t>(bytes.at(index)); }

// The ICC chunks of the marker segments before the first scan; none when a segment runs past the file.
std::optional<std::vector<IccChunk>> iccChunks(const QByteArray& jpeg) {
  std::vector<IccChunk> chunks;
  qsizetype at = 2;
  while (at + 4 <= jpeg.size()) {
    if (byteAt(jpeg, at) != 0xFF) return std::nullopt;
    const std::uint8_t marker = byteAt(jpeg, at + 1);
    // Extra 0xFF bytes may pad the space before a marker, so the walk moves on by one byte only.
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // Entropy-coded data follows a scan header and cannot be walked by segment lengths.
    if (marker == 0xDA || marker == 0xD9) break;
    // The big-endian length counts its own two bytes but not the marker: 00 10 means 16, so the
    // payload has 14 bytes and the next marker lies 18 bytes on.
    const qsizetype length = (qsizetype(byteAt(jpeg, at + 2)) << 8) | byteAt(jpeg, at + 3);
    if (length < 2 || at + 2 + length > jpeg.size()) return std::nullopt;
    const QByteArray payload = jpeg.mid(at + 4, length - 2);
    if (marker == 0xE2 && payload.size() > kChunkHeader && payload.startsWith(kIccSignature)) {
      chunks.push_back({byteAt(payload, 12), payload.mid(kChunkHeader)});
    }
    at += 2 + length;
  }
  return chunks;
}

}  // namespace

std::optional<QByteArray> jpegEmbeddedProfile(const QByteArray& jpeg) {
  if (jpeg.size() < 4 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8) return std::nullopt;
  std::optional<std::vector<IccChunk>> chunks = iccChunks(jpeg);
  if (!chunks || chunks->empty()) return std::nullopt;
  std::sort(chunks->begin(), chunks->end(), [](const IccChunk& a, const IccChunk& b) { return a.sequence < b.sequence; });
  QByteArray profile;
  for (std::size_t k = 0; k < chunks->size(); ++k) {
    // Numbers start at 1 and may neither skip nor repeat: 1, 2, 2 fails at the third chunk.
    if ((*chunks)[k].sequence != static_cast<int>(k) + 1) return std::nullopt;
    profile += (*chunks)[k].data;
  }
  return profile;
}

QImage convertedToSrgb(QImage image, const QByteArray& profile) {
  const QColorSpace source = QColorSpace::fromIccProfile(profile);
  if (!source.isValid() || source == QColorSpace(QColorSpace::SRgb)) return image;
  // This only labels the pixels with their colour space; the conversion after it changes their
  // values and needs the label.
  image.setColorSpace(source);
  image.convertToColorSpace(QColorSpace::SRgb);
  return image;
}
