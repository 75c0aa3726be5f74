// The soft round brush of the retouch strokes: its coverage, and stamps of it as images that every dab of a
// stroke draws, cached per radius and hardness.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <mutex>

#include "app_export.h"

// From this hardness on the brush has no soft edge.
inline constexpr double kOgpHardBrush = 0.99;

// Coverage 0..1 at a distance from the centre: full inside hardness × radius, falling linearly to none at the
// radius. Hardness is limited to 0..1; from 0.99 on the brush is hard.
APP_EXPORT double ogpPsBrushCoverage(double distance, double radius, double hardness);
// The side of a stamp of the radius: 2 × ⌈radius⌉ + 1, within 3..8191.
APP_EXPORT int ogpBrushStampSide(double radius);
// The stamp as straight RGBA bytes, rows top to bottom: white, with the coverage at each pixel centre as alpha.
APP_EXPORT QByteArray ogpBrushStampPixels(double radius, double hardness);
// The stamp as a premultiplied image.
APP_EXPORT QImage ogpDecodeBrushStamp(double radius, double hardness);
// The cache key: the radius with two decimals and the hardness with four, "12.00_0.5000".
APP_EXPORT QString ogpBrushStampKey(double radius, double hardness);

// Stamps made once per key and kept while the cache lives; shared by the UI thread and the renders of
// committed strokes that run beside it.
class APP_EXPORT OgpBrushStampCache {
 public:
  QImage get(double radius, double hardness);
  int size() const;

 private:
  mutable std::mutex _mutex;
  QHash<QString, QImage> _stamps;
};
