// The soft shadow under the project page's title bar: a strip that fades from translucent black to nothing,
// laid over the top edge of the widget below the bar and following it as it moves and resizes. It takes no
// pointer input, so the cells it lies over still get their hovers and clicks.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app_export.h"

class APP_EXPORT SpTitleBarShadow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDepth = 8;
  static constexpr int kTopAlpha = 90;  // about 35 % black at the bar's edge

  // A child of `below`'s parent, kept over `below`'s top edge.
  explicit SpTitleBarShadow(QWidget* below);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _follow();

  QPointer<QWidget> _below;
};
