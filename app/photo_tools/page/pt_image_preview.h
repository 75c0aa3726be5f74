// The preview of one image of the images-to-PDF list: its file name with a close button over the image,
// fitted whole onto a black area at first, then zoomed (0.12 to 6 times the fit) and panned, or
// "无法加载图片".
#pragma once

#include <QFrame>
#include <QString>

#include "app_export.h"

class QLabel;
class QPushButton;
class ZoomableViewport;

inline constexpr double kPtPreviewMinZoom = 0.12;
inline constexpr double kPtPreviewMaxZoom = 6;
inline constexpr double kPtPreviewPanMargin = 80;

class APP_EXPORT PtImagePreview : public QFrame {
  Q_OBJECT

 public:
  // `context` sizes it: 90 % of its window, clamped to 520..980 wide and 420..860 high.
  PtImagePreview(const QString& path, const QWidget* context, QWidget* parent = nullptr);

  QSize sizeHint() const override { return _size; }
  QPushButton* closeButton() const { return _close; }
  // The text shown in place of an image that cannot be loaded; hidden otherwise.
  QLabel* area() const { return _area; }
  // The image's view; hidden when it cannot be loaded.
  ZoomableViewport* viewport() const { return _viewport; }

 private:
  QSize _size;
  QLabel* _area = nullptr;
  ZoomableViewport* _viewport = nullptr;
  QPushButton* _close = nullptr;
};
