// The galleries' selection control: a round 17 × 17 mark (green with a check mark when selected) and
// "已选" or "选择"; in the picked gallery's elimination mode a 50 × 26 chip "删除" instead.
#pragma once

#include <QAbstractButton>

#include "app_export.h"

class APP_EXPORT PpGallerySelectControl : public QAbstractButton {
  Q_OBJECT

 public:
  PpGallerySelectControl(bool selected, bool deleteChip, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QRect markRect() const { return {0, (height() - 17) / 2, 17, 17}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _selected;
  bool _deleteChip;
};
