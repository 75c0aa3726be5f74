// The face of the pick screens' drop-downs: a text (rich text allowed) with a chevron at its right; a press
// opens the menu.
#pragma once

#include <QLabel>

#include <functional>

#include "app_export.h"

class APP_EXPORT PpChevronFace : public QLabel {
  Q_OBJECT

 public:
  PpChevronFace(const QString& text, double points, int height, std::function<void()> open, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<void()> _open;
};
