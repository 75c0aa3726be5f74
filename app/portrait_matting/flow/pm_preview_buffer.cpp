/*
 * Converts between the engine's byte layout and a width, height and pixel buffer, checking the
 * sizes only when reading.
 */
#include "portrait_matting/flow/pm_preview_buffer.h"

#include <QtEndian>

std::optional<PmPreviewPixels> pmParsePreviewBytes(const QByteArray& bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  const quint32 width = qFromLittleEndian<quint32>(data);
  const quint32 height = qFromLittleEndian<quint32>(data + 4);
  // The cap of 32768 per side is tested before the product is formed and keeps the later casts to
  // int in range. A 2 × 1 image must be exactly 16 bytes.
  if (width == 0 || height == 0 || width > 1u << 15 || height > 1u << 15) return std::nullopt;
  if (bytes.size() != qsizetype(width) * height * 4 + 8) return std::nullopt;
  return PmPreviewPixels{.width = int(width), .height = int(height), .rgba = bytes.mid(8)};
}

QByteArray pmPreviewBytes(const PmPreviewPixels& pixels) {
  QByteArray bytes(8, '\0');
  qToLittleEndian<quint32>(quint32(pixels.width), bytes.data());
  qToLittleEndian<quint32>(quint32(pixels.height), bytes.data() + 4);
  return bytes + pixels.rgba;
}
