// A circular progress ring: a faint track and the app's accent green for the done part, value 0 … 100;
// without a value it turns endlessly.
#pragma once

#include <QWidget>

#include <optional>

#include "app_export.h"

class QAbstractButton;
class QVariantAnimation;

class APP_EXPORT ProgressRing : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressRing(QWidget* parent = nullptr);

  // none: endless; otherwise clamped to 0 … 100.
  void setValue(std::optional<double> value);
  std::optional<double> value() const { return _value; }
  void setStrokeWidth(qreal width);
  qreal strokeWidth() const { return _strokeWidth; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void _updateSpin();

  std::optional<double> _value;
  qreal _strokeWidth = 5;
  qreal _spinDegrees = 0;
  QVariantAnimation* _spin = nullptr;
};

// A ring of `side` pixels laid over `button` just before its centred text (`textGap`: the room the text
// takes), hidden until the caller shows it while the button's work runs.
APP_EXPORT ProgressRing* addRingBeforeButtonText(QAbstractButton* button, int side, int textGap);
