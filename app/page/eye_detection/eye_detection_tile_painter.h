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

// What a tile at rest shows over its photo: the closed eyes' rectangles (only when the photo shows them), the
// badge, the correction dot and the notice of a photo that cannot be read. A tile drawn ahead is drawn again once these differ from the photo's.
struct APP_EXPORT EyeTileMarks {
  std::vector<bridge::ClosedEyeRegion> regions;
  QSizeF photoSize;
  bool badge = false;
  bool corrected = false;
  bool unreadable = false;  // "无法读取此文件" across the tile

  static EyeTileMarks of(const EyePhotoState& photo);
  bool matches(const EyePhotoState& photo) const;
};

struct EyeTileLook {
  const EyePhotoState* photo = nullptr;
  const QImage* thumbnail = nullptr;  // none while it decodes
  const QPixmap* prepared = nullptr;  // the tile at rest drawn ahead (photo and marks); used at scale 1
  double scale = 1.0;                 // 1.03 while hovered
  bool removable = false;             // the delete button shows
  bool deleteHovered = false;
  double ringAngle = 0;               // degrees, the spinning ring of a photo in work
  const QPixmap* badge = nullptr;     // the "闭眼" badge drawn once; none: drawn here
};

// The delete button's place on a tile.
APP_EXPORT QRect eyeTileDeleteRect(const QRect& tile);

APP_EXPORT void paintEyeTile(QPainter& painter, const QRect& tile, const EyeTileLook& look);
// The rounded corners of a tile drawn ahead, at a pixel ratio: each corner's antialiased quarter, drawn once
// and mirrored for the other three, clears what lies outside the 4-pixel radius.
struct APP_EXPORT EyeTileCorners {
  qreal pixelRatio = 1;
  int side = 0;  // device pixels a quarter
  QImage topLeft, topRight, bottomLeft, bottomRight;

  static EyeTileCorners of(qreal pixelRatio);
  // Clears the picture's corners (device pixels); a picture narrower or lower than two quarters keeps them.
  void cut(QImage& picture) const;
};

// A tile of the size at rest, drawn ahead for repeated painting: the thumbnail covering it on its ground,
// corners rounded, with the marks over it. Without a badge or corners of the pixel ratio, they are drawn here.
APP_EXPORT QPixmap prepareEyeTile(const QImage& thumbnail, const EyeTileMarks& marks, QSize tile, qreal pixelRatio,
                                  const QPixmap* badge, const EyeTileCorners* corners = nullptr);
// The "闭眼" badge with its bottom right corner at `corner`.
APP_EXPORT void paintEyeClosedBadge(QPainter& painter, QPointF corner);
// The badge on its own, for repeated painting.
APP_EXPORT QPixmap prepareEyeClosedBadge(qreal pixelRatio);
