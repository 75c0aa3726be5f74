// The small badges of the preview: the star rating of a photo (yellow stars on a dark box) and the corner
// mark of a replaced face (a white pencil on a dark square).
#pragma once

#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_toolbar_glyphs.h"

inline constexpr double kOgpStarBadgeDefaultIconSize = 9;
inline constexpr double kOgpFaceCornerBadgeSide = 18;

// The star badge's size; empty for a rating below 1.
APP_EXPORT QSizeF ogpStarCornerBadgeSize(int rating, double iconSize);
APP_EXPORT void ogpPaintStarCornerBadge(QPainter& painter, QPointF topLeft, int rating, double iconSize);
// The 18 × 18 face badge with `glyph` in white.
APP_EXPORT void ogpPaintFaceCornerBadge(QPainter& painter, QPointF topLeft, OgpGlyph glyph);

// The star badge as a view of its own (the photo strip's thumbnails).
class APP_EXPORT OgpStarCornerBadge : public QWidget {
  Q_OBJECT

 public:
  explicit OgpStarCornerBadge(int rating, double iconSize = kOgpStarBadgeDefaultIconSize, QWidget* parent = nullptr);
  void setRating(int rating);
  int rating() const { return _rating; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _rating;
  double _iconSize;
};
