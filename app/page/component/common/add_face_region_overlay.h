// The add-face mode over a zoomable photo: the photo is dimmed, every drag draws a box, and a box large
// enough is handed to the host in image pixels. While it is shown the photo neither pans nor zooms.
#pragma once

#include "app_export.h"
#include "page/component/common/add_face_drag_surface.h"

class QPushButton;

class APP_EXPORT AddFaceRegionOverlay : public AddFaceDragSurface {
  Q_OBJECT

 public:
  explicit AddFaceRegionOverlay(QWidget* parent = nullptr);
  QPushButton* cancelButton() const { return _cancel; }

 Q_SIGNALS:
  // The cancel button: the host leaves the mode without a box.
  void cancelled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QPushButton* _cancel = nullptr;
};
