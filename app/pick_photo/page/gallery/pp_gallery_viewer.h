// The pick galleries' single-photo viewer: the photo fitted whole into the viewer, with an overlay drawn over
// the rectangle it occupies, zoomed by the wheel, a double click and the zoom buttons, panned by dragging.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

#include "app_export.h"
#include "pick_photo/page/gallery/pp_gallery_zoom.h"

class QVariantAnimation;

class APP_EXPORT PpGalleryViewer : public QWidget {
  Q_OBJECT

 public:
  // Draws over the photo's rectangle (in the viewer's unzoomed coordinates).
  using OverlayPainter = std::function<void(QPainter&, const QRectF& photoRect)>;

  explicit PpGalleryViewer(QWidget* parent = nullptr);

  // The photo and its stored pixel size (a side of 0: the overlay covers the whole viewer).
  void setPhoto(const QImage& image, QSizeF storedSize);
  void setOverlay(OverlayPainter overlay);
  const PpGalleryZoom& zoom() const { return _zoom; }
  // A button step about the middle of a window of that size, animated.
  void zoomStep(bool zoomIn, QSizeF windowSize);
  // Back to the identity at once.
  void resetZoom();
  // Where the photo is drawn, before the zoom.
  QRectF photoRect() const;
  QRectF overlayRect() const;

 Q_SIGNALS:
  void zoomChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void _animate();

  QImage _image;
  QSizeF _storedSize;
  OverlayPainter _overlay;
  PpGalleryZoom _zoom;
  QVariantAnimation* _animation;
  std::optional<QPointF> _dragFrom;
};
