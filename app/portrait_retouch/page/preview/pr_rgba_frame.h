// The engine's packed preview frame: width and height as little-endian 32-bit words, then the RGBA rows.
// The picture is a view over the reply's own bytes, so a 2000-pixel frame is never copied.
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

#include "app_export.h"

struct APP_EXPORT PrRgbaFrame {
  QByteArray bytes;  // the whole reply; the image reads its pixels in place
  QImage image;      // RGBA 8888 over bytes, header skipped
  int width = 0;
  int height = 0;

  const uchar* pixels() const { return reinterpret_cast<const uchar*>(bytes.constData()) + kHeaderBytes; }

  static constexpr qsizetype kHeaderBytes = 8;
};

// None for a reply shorter than the header, with a zero side, or whose length is not exactly the header
// and width × height × 4.
APP_EXPORT std::optional<PrRgbaFrame> prParseRgbaFrame(QByteArray bytes);
