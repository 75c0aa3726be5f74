// The watermark tool's custom-position overlay over the previewed photo: the text or picture unit, turned
// by the angle, placed at the controller's normalised position, drawn at its opacity; a drag anywhere moves
// it. The widget covers the photo; its size maps to the photo's pixels. The turned unit's bounding box is placed
// as the export places its raster (text by its inked pixels, at the engine's regular weight), so the preview
// shows where the file will have the watermark.
#pragma once

#include <QImage>
#include <QWidget>

#include "app_export.h"

class WatermarkToolController;

class APP_EXPORT PtWmCustomWatermarkOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit PtWmCustomWatermarkOverlay(WatermarkToolController& controller, QWidget* parent = nullptr);

  // The unit's box before turning, in photo pixels: its centre is the centre of the turned unit's bounding box.
  QRectF unitBoxInPhoto() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QSizeF photoSize() const;
  QSizeF unitSize() const;
  const QImage& picture();
  QFont textFont() const;

  WatermarkToolController& _controller;
  QPointF _lastDrag;
  QImage _picture;
  int _pictureEpoch = -1;
};
