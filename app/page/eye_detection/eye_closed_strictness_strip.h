// The strictness strip: the caption "闭眼判定" over a band with a thin track and the three strictness values,
// "宽松" at the left, "适中" centred and "严格" at the right, each a dot over its label; the chosen dot is larger,
// green and glowing. A click on a value chooses it.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"
#include "page/eye_detection/eye_detection_photo.h"

class APP_EXPORT EyeClosedStrictnessStrip final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBandHeight = 50;
  static constexpr unsigned kChosenGreen = 0xFF00E64B;

  EyeClosedStrictnessStrip(std::function<void(EyeClosedStrictness)> onChoose, QWidget* parent = nullptr);

  void setChosen(EyeClosedStrictness strictness);
  EyeClosedStrictness chosen() const { return _chosen; }
  // The centre of a value's dot, in the strip's coordinates.
  QPoint dotCentre(EyeClosedStrictness strictness) const;
  QSize sizeHint() const override { return {260, kBandHeight + 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::optional<EyeClosedStrictness> _valueAt(QPoint at) const;

  std::function<void(EyeClosedStrictness)> _onChoose;
  EyeClosedStrictness _chosen = EyeClosedStrictness::Medium;
  std::optional<EyeClosedStrictness> _hovered;
};
