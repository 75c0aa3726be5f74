// Encoded pictures for tests: a JPEG of one colour, as bytes in memory.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace test_support {

inline QByteArray jpegOf(QSize size, QColor colour, int quality = 90) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", quality);
  return bytes;
}

}  // namespace test_support
