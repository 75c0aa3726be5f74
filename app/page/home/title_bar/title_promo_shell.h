// The frame of a title-bar promotion: a rounded border and a diagonal tint in the accent colour, brighter
// while hovered, and optionally a light band sweeping across it every 2.6 s.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include "app_export.h"

class QHBoxLayout;
class QVariantAnimation;

class APP_EXPORT TitlePromoShell : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSweepPeriodMs = 2600;

  TitlePromoShell(QColor accent, bool sweep, QWidget* parent = nullptr);

  QHBoxLayout* contentLayout() const { return _content; }
  bool hovered() const { return _hovered; }
  bool sweeps() const { return _sweep != nullptr; }
  double sweepProgress() const { return _progress; }

 Q_SIGNALS:
  void hoveredChanged(bool hovered);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setHovered(bool hovered);

  QColor _accent;
  QHBoxLayout* _content = nullptr;
  QVariantAnimation* _sweep = nullptr;  // a child: stops and goes with the shell
  double _progress = 0;
  bool _hovered = false;
};
