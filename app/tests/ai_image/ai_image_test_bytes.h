// Small image heads for the AI image tests: enough bytes for the type and size readers.
#pragma once

#include <QByteArray>

namespace ai_image_test {

// A JPEG head: SOI, an APP0 segment, then a frame header with the given marker, or a scan first.
inline QByteArray jpegHead(quint8 frameMarker, int width, int height, bool scanFirst = false) {
  QByteArray bytes("\xFF\xD8", 2);
  bytes += QByteArray("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  if (scanFirst) bytes += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
  const char frame[] = {'\xFF', char(frameMarker), 0, 17, 8, char(height >> 8), char(height & 0xFF), char(width >> 8),
                        char(width & 0xFF), 3};
  bytes += QByteArray(frame, sizeof frame);
  bytes += QByteArray(15, '\0');
  return bytes + QByteArray("\xFF\xD9", 2);
}

inline QByteArray pngHead(quint32 width, quint32 height) {
  QByteArray bytes("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16);
  for (const quint32 value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(char((value >> shift) & 0xFF));
  }
  return bytes + QByteArray("\x08\x02\x00\x00\x00", 5);
}

}  // namespace ai_image_test
