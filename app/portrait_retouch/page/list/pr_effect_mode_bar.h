// The photo list's two-segment preview mode switch: "全效果", always the chosen segment (tapping it does
// nothing), and "实时调色" with its colour-wheel glyph, never chosen, whose tap only reports.
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"

class QAbstractButton;

class APP_EXPORT PrEffectModeBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 26;
  static constexpr int kSegmentWidth = 85;

  explicit PrEffectModeBar(std::function<void()> onRealtimeTap, QWidget* parent = nullptr);

  QAbstractButton* wholeEffectSegment() const { return _whole; }
  QAbstractButton* realtimeSegment() const { return _realtime; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> _onRealtimeTap;
  QAbstractButton* _whole = nullptr;
  QAbstractButton* _realtime = nullptr;
};
