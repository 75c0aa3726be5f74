#include "ogp_replaced_face_look.h"

#include <QColor>

#include <algorithm>
#include <cmath>

#include "shot_colours.h"

namespace {

// The middle of a face's box: skin, eyes, nose and mouth, away from the hair and the background the box's
// corners hold.
constexpr double kMiddleShare = 0.5;
// A face lit by another shot's light differs from its new surroundings by far more (a face in shadow at 0.55
// of the light differs by some 90 levels); harmonised, its mean stays within this of the face it replaces.
constexpr int kHarmonisedLevels = 20;
// Around another face, a box half as large again as its own, what is drawn stays within this mean
// difference (redrawing the preview resamples edges a little).
constexpr double kOtherFaceMargin = 1.5;
constexpr double kKeptMeanDifference = 4;
// Another shot's eyes, mouth and skin in place of the face's own differ from it by more than this.
constexpr double kChangedMeanDifference = 6;

QRect around(const QRectF& box, double scale, const QRect& bounds) {
  const QSizeF size = box.size() * scale;
  return QRectF(box.center() - QPointF(size.width(), size.height()) / 2, size).toAlignedRect() & bounds;
}

double meanDifference(const QImage& before, const QImage& after, const QRect& area) {
  double sum = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  }
  return sum / std::max<qsizetype>(1, 3 * qsizetype(area.width()) * area.height());
}

QString colourText(QColor c) { return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

}  // namespace

std::optional<QString> ogpReplacedFaceFault(const QImage& before, const QImage& after, const OgpReplacedFaceScene& scene) {
  if (before.size() != after.size()) return QStringLiteral("the screen changed size during the replacement");
  const QRect bounds = before.rect();
  const QRect middle = around(scene.replaced, kMiddleShare, bounds);
  const QColor was = meanColour(before, middle), now = meanColour(after, middle);
  if (std::max({std::abs(now.red() - was.red()), std::abs(now.green() - was.green()), std::abs(now.blue() - was.blue())}) >
      kHarmonisedLevels)
    return QStringLiteral("the replaced face's middle is drawn %1 where the face it replaces was %2: not harmonised")
        .arg(colourText(now), colourText(was));
  return ogpOtherFacesChanged(before, after, scene);
}

std::optional<QString> ogpOtherFacesChanged(const QImage& before, const QImage& after, const OgpReplacedFaceScene& scene) {
  if (before.size() != after.size()) return QStringLiteral("the screen changed size during the replacement");
  const QRect bounds = before.rect();
  for (const QRectF& other : scene.others) {
    const QRect area = around(other, kOtherFaceMargin, bounds);
    if (const double moved = meanDifference(before, after, area); moved > kKeptMeanDifference)
      return QStringLiteral("another face, drawn at (%1, %2), changed by %3 a sample on average")
          .arg(area.x()).arg(area.y()).arg(moved, 0, 'f', 1);
  }
  return std::nullopt;
}

std::optional<QString> ogpReplacedFaceUnchanged(const QImage& before, const QImage& after, const OgpReplacedFaceScene& scene) {
  if (before.size() != after.size()) return QStringLiteral("the screen changed size during the replacement");
  const QRect middle = around(scene.replaced, kMiddleShare, before.rect());
  if (const double changed = meanDifference(before, after, middle); changed < kChangedMeanDifference)
    return QStringLiteral("the replaced face's middle changed by only %1 a sample on average").arg(changed, 0, 'f', 1);
  return std::nullopt;
}
