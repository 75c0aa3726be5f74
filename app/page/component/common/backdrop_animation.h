// The backdrop of the splash screen and the sign-in page: "assets/images/login_bg.jpg" filling the area
// with the given fit and alignment (the animation runtime is not available, see animation_runtime.h).
#pragma once

#include <QPixmap>
#include <QWidget>

#include "app_export.h"
#include "page/component/common/image_fit.h"

class APP_EXPORT BackdropAnimation : public QWidget {
  Q_OBJECT

 public:
  BackdropAnimation(ImageFit fit, Qt::Alignment alignment, QWidget* parent = nullptr);
  bool hasStill() const { return !_still.isNull(); }
  // Where the still is drawn in the current size.
  QRectF stillRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ImageFit _fit;
  Qt::Alignment _alignment;
  QPixmap _still;
};
