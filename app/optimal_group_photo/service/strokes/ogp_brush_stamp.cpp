/*
 * Turns a radius and hardness into a round brush image. The coverage function gives the falloff,
 * the pixel builder samples it at pixel centres as alpha over white, and the decoder makes a
 * premultiplied image of those bytes. The cache runs that chain on a miss and keeps the result
 * under a text key, with its map touched only under the mutex.
 */
#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOgpNarrowestSoftBand = 1e-6;
constexpr int kOgpSmallestStampSide = 3;
constexpr int kOgpLargestStampSide = 8191;

}  // namespace

// With radius 12 and hardness 0.5 the core reaches 6 and the soft band is 6 wide, so distance 9
// gives (12 − 9) / 6 = 0.5.
double ogpPsBrushCoverage(double distance, double radius, double hardness) {
  // The negated test also turns a NaN radius into no coverage.
  if (!(radius > 0) || distance >= radius) return 0;
  const double h = std::min(1.0, std::max(0.0, hardness));
  if (h >= kOgpHardBrush || distance <= h * radius) return 1;
  const double softBand = radius - h * radius;
  // Keeps the division below away from a band of almost no width, which a tiny radius can leave
  // even at low hardness.
  if (!(softBand > kOgpNarrowestSoftBand)) return 1;
  return std::min(1.0, std::max(0.0, (radius - distance) / softBand));
}

int ogpBrushStampSide(double radius) {
  // Compared as doubles first: a huge radius would overflow the integer.
  const double side = 2 * std::ceil(std::max(0.0, radius)) + 1;
  if (!(side < kOgpLargestStampSide)) return kOgpLargestStampSide;
  return std::max(kOgpSmallestStampSide, static_cast<int>(side));
}

QByteArray ogpBrushStampPixels(double radius, double hardness) {
  const int side = ogpBrushStampSide(radius);
  // Filling with 0xff makes the colour white at once, so the loop writes the alpha byte alone.
  QByteArray pixels(qsizetype(side) * side * 4, '\xff');
  const double centre = side / 2.0;
  auto* byte = reinterpret_cast<unsigned char*>(pixels.data());
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column, byte += 4) {
      // The side is odd, so the middle pixel's centre falls on the stamp's: radius 12 gives side
      // 25, centre 12.5, and column 12 sits at distance 0.
      const double distance = std::hypot(column + 0.5 - centre, row + 0.5 - centre);
      const double alpha = std::round(ogpPsBrushCoverage(distance, radius, hardness) * 255);
      byte[3] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, alpha)));
    }
  }
  return pixels;
}

QImage ogpDecodeBrushStamp(double radius, double hardness) {
  const int side = ogpBrushStampSide(radius);
  const QByteArray pixels = ogpBrushStampPixels(radius, hardness);
  const QImage straight(reinterpret_cast<const uchar*>(pixels.constData()), side, side, side * 4,
                        QImage::Format_RGBA8888);
  // `straight` only borrows the bytes of `pixels`; the change of format gives the returned image
  // pixels of its own.
  return straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString ogpBrushStampKey(double radius, double hardness) {
  // Radii that round alike share a stamp: 12.001 and 12.004 both become "12.00", and whichever is
  // stored serves both.
  return QString::number(radius, 'f', 2) + QLatin1Char('_') + QString::number(hardness, 'f', 4);
}

QImage OgpBrushStampCache::get(double radius, double hardness) {
  const QString key = ogpBrushStampKey(radius, hardness);
  {
    const std::lock_guard lock(_mutex);
    if (const auto found = _stamps.constFind(key); found != _stamps.cend()) return *found;
  }
  // Made outside the lock: a large stamp takes a while, and two threads making the same one agree.
  QImage stamp = ogpDecodeBrushStamp(radius, hardness);
  const std::lock_guard lock(_mutex);
  return *_stamps.insert(key, std::move(stamp));
}

int OgpBrushStampCache::size() const {
  const std::lock_guard lock(_mutex);
  return int(_stamps.size());
}
