// Small generated pictures for the stroke drawing tests, and pixel comparisons on them.
#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>

// Every pixel distinct: red from x, green from y, blue fixed.
inline QImage ogpTestGradient(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb((x * 5) % 256, (y * 7) % 256, 90));
  return image;
}

inline QImage ogpTestSolid(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromRgba(colour));
  return image;
}

// Squares of `cell` pixels in black and white: blur changes it everywhere near an edge.
inline QImage ogpTestChecker(int width, int height, int cell) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, ((x / cell + y / cell) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  return image;
}

// The largest difference of one channel between two pixels.
inline int ogpTestPixelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                   std::abs(qAlpha(a) - qAlpha(b))});
}

// The largest channel difference over two images of one size.
inline int ogpTestImageDistance(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) worst = std::max(worst, ogpTestPixelDistance(a.pixel(x, y), b.pixel(x, y)));
  return worst;
}
