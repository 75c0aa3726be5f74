// The closed-eye viewer's photo: the photo laid out in a box of its checked pixel size, fitted into the view
// and centred, the closed-eye rectangles drawn in photo pixels, under a transform of zoom and pan. The wheel
// zooms about the pointer between 0.8 and 6 times, a drag pans, a double click zooms three times about the
// clicked point or returns to the whole photo; zoom changes animate over 260 ms, ease-out.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>

#include "app_export.h"
#include "page/eye_detection/eye_detection_photo.h"

class QVariantAnimation;

// A point q shows at scale · q + offset.
struct EyeGalleryTransform {
  double scale = 1.0;
  QPointF offset;
  bool isIdentity() const { return scale == 1.0 && offset.isNull(); }
  bool operator==(const EyeGalleryTransform&) const = default;
};

class APP_EXPORT EyeGalleryViewer final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMinScale = 0.8;
  static constexpr double kMaxScale = 6.0;
  static constexpr int kAnimationMs = 260;
  static constexpr double kWheelFactor = 500.0;

  explicit EyeGalleryViewer(QWidget* parent = nullptr);

  // The photo's record (kept by the page) and its decoded pixels (none while they decode).
  void setPhoto(const EyePhotoState* photo, const QImage* image);
  const EyeGalleryTransform& transform() const { return _transform; }
  // At once, no animation.
  void setTransform(EyeGalleryTransform transform);
  void animateTo(EyeGalleryTransform target);
  QVariantAnimation* animation() const { return _animation; }
  // Where the photo's box lies without zoom, in the viewer's coordinates.
  QRectF photoBox() const;
  // Told whenever the transform changes.
  void setOnTransformed(std::function<void()> onTransformed) { _onTransformed = std::move(onTransformed); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  const EyePhotoState* _photo = nullptr;
  const QImage* _image = nullptr;
  EyeGalleryTransform _transform;
  EyeGalleryTransform _from;
  EyeGalleryTransform _to;
  QVariantAnimation* _animation = nullptr;
  std::function<void()> _onTransformed;
  std::optional<QPointF> _dragFrom;
};
