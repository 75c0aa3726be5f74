// The preview of one image of the images-to-PDF list: its file name with a close button over the image fitted
// whole onto a black area, or "无法加载图片".
#pragma once

#include <QFrame>
#include <QImage>
#include <QString>

#include "app_export.h"

class QLabel;
class QPushButton;

class APP_EXPORT PtImagePreview : public QFrame {
  Q_OBJECT

 public:
  // `context` sizes it: 90 % of its window, clamped to 520..980 wide and 420..860 high.
  PtImagePreview(const QString& path, const QWidget* context, QWidget* parent = nullptr);

  QSize sizeHint() const override { return _size; }
  QPushButton* closeButton() const { return _close; }
  QLabel* area() const { return _area; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  QSize _size;
  QImage _image;
  QLabel* _area = nullptr;
  QPushButton* _close = nullptr;
};
