#include "shot_colours.h"

#include <QImage>
#include <QSet>

int distinctColours(const QImage& image, int enough) {
  constexpr int kStep = 7;
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < enough; y += kStep) {
    for (int x = 0; x < image.width() && colours.size() < enough; x += kStep) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}
