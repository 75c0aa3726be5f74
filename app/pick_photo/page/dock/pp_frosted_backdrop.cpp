/*
 * Shrinks the picture, smooths it with repeated row and column averages, then stretches it back to
 * its exact size. Each average comes from running sums that gain one pixel and drop one per step,
 * so a larger radius hardly adds work.
 */
#include "pick_photo/page/dock/pp_frosted_backdrop.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kScale = 4;

// One box pass of the radius along rows (horizontal) or columns, edges repeated.
void boxPass(QImage& image, int radius, bool horizontal) {
  const int lines = horizontal ? image.height() : image.width();
  const int length = horizontal ? image.width() : image.height();
  std::vector<QRgb> line(static_cast<std::size_t>(length));
  const auto at = [&](int lineIndex, int position) -> QRgb& {
    const int x = horizontal ? position : lineIndex;
    const int y = horizontal ? lineIndex : position;
    return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
  };
  const int window = 2 * radius + 1;
  for (int index = 0; index < lines; ++index) {
    // The line is copied first because the results overwrite pixels that later sums still need.
    for (int position = 0; position < length; ++position) line[static_cast<std::size_t>(position)] = at(index, position);
    int sums[4] = {0, 0, 0, 0};
    const auto add = [&](int position, int sign) {
      const QRgb pixel = line[static_cast<std::size_t>(std::clamp(position, 0, length - 1))];
      sums[0] += sign * qAlpha(pixel);
      sums[1] += sign * qRed(pixel);
      sums[2] += sign * qGreen(pixel);
      sums[3] += sign * qBlue(pixel);
    };
    // The window of position 0: with radius 4 on a long line, pixel 0 counts five times and pixels
    // 1 to 4 once each.
    for (int offset = -radius; offset <= radius; ++offset) add(offset, 1);
    for (int position = 0; position < length; ++position) {
      // The channels are premultiplied, so they can be averaged separately and no colour ends up
      // above its alpha.
      at(index, position) = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
      add(position + radius + 1, 1);
      add(position - radius, -1);
    }
  }
}

}  // namespace

QImage ppFrostedBackdrop(const QImage& beneath, double sigma) {
  if (beneath.isNull()) return {};
  // Rounded up, so a 3 px side becomes 1 and not 0, which would leave boxPass no pixel to clamp
  // to.
  const QSize small((beneath.width() + kScale - 1) / kScale, (beneath.height() + kScale - 1) / kScale);
  QImage image = beneath.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Three box passes of width w give a Gaussian of sigma² = (w² − 1) / 4.
  const double scaled = sigma / kScale;
  // Sigma 16 is 4 at this scale: (√65 − 1) / 2 ≈ 3.53 rounds to radius 4, a window of 9.
  const int radius = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * scaled * scaled + 1) - 1) / 2)));
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(image, radius, true);
    boxPass(image, radius, false);
  }
  return image.scaled(beneath.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
