// An on/off switch: a pill-shaped track, accent green when on, with a knob that slides to the on side.
// Clicking it or pressing Space toggles it.
#pragma once

#include <QAbstractButton>

#include "app_export.h"

class QVariantAnimation;

class APP_EXPORT ToggleSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // Draws the whole switch at `scale` times its usual size (1 unless set).
  void setScale(qreal scale);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal _knobPosition = 0;  // 0 off … 1 on
  qreal _scale = 1;
  QVariantAnimation* _slide = nullptr;
};
