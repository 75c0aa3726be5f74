// How a tile of the closed-eye grid is drawn: the thumbnail covering the tile (grown while hovered), the red
// rectangles of the closed eyes over it, the ring while the photo is checked, the "闭眼" badge, the orange dot
// of a correction and the delete button while photos may be removed. The regions' place on a tile follows the
// same cover fit as the photo.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSizeF>

#include <vector>

#include "app_export.h"
#include "page/eye_detection/eye_detection_photo.h"

class QPainter;

inline constexpr unsigned kEyeClosedRed = 0xFFE81123;
inline constexpr unsigned kEyeCorrectionOrange = 0xFFF7630C;

// Each region of a photo of the size, on a canvas of the size that the photo covers, centred; none for a photo
// without a size.
APP_EXPORT std::vector<QRectF> eyeRegionsOnCanvas(const std::vector<bridge::ClosedEyeRegion>& regions, QSizeF photo,
                                                  QSizeF canvas);

struct EyeTileLook {
  const EyePhotoState* photo = nullptr;
  const QImage* thumbnail = nullptr;  // none while it decodes
  const QPixmap* prepared = nullptr;  // the thumbnail already covering the tile with its corners; used at scale 1
  double scale = 1.0;                 // 1.03 while hovered
  bool removable = false;             // the delete button shows
  bool deleteHovered = false;
  double ringAngle = 0;               // degrees, the spinning ring of a photo in work
  const QPixmap* badge = nullptr;     // the "闭眼" badge drawn once; none: drawn here
};

// The delete button's place on a tile.
APP_EXPORT QRect eyeTileDeleteRect(const QRect& tile);

APP_EXPORT void paintEyeTile(QPainter& painter, const QRect& tile, const EyeTileLook& look);
// The thumbnail covering a tile of the size on its ground, corners rounded, for repeated painting.
APP_EXPORT QPixmap prepareEyeTilePhoto(const QImage& thumbnail, QSize tile, qreal pixelRatio);
// The "闭眼" badge with its bottom right corner at `corner`.
APP_EXPORT void paintEyeClosedBadge(QPainter& painter, QPointF corner);
// The badge on its own, for repeated painting.
APP_EXPORT QPixmap prepareEyeClosedBadge(qreal pixelRatio);
