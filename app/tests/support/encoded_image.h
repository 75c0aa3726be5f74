// Encoded pictures for tests: a JPEG or a PNG of one colour, as bytes in memory.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace test_support {

inline QByteArray encodedOf(QSize size, QColor colour, const char* format, int quality = -1) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

inline QByteArray jpegOf(QSize size, QColor colour, int quality = 90) { return encodedOf(size, colour, "JPG", quality); }

inline QByteArray pngOf(QSize size, QColor colour) { return encodedOf(size, colour, "PNG"); }

}  // namespace test_support
