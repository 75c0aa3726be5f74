// Comparing drawn pictures in tests: the largest difference of any channel between two images of one size,
// compared as straight (not premultiplied) colours.
#pragma once

#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace test_support {

inline int largestChannelDifference(const QImage& a, const QImage& b) {
  const QImage left = a.convertToFormat(QImage::Format_ARGB32);
  const QImage right = b.convertToFormat(QImage::Format_ARGB32);
  int largest = left.size() == right.size() ? 0 : 255;
  for (int y = 0; y < std::min(left.height(), right.height()); ++y) {
    for (int x = 0; x < std::min(left.width(), right.width()); ++x) {
      const QRgb p = left.pixel(x, y), q = right.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return largest;
}

}  // namespace test_support
