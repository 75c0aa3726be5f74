// One window button: a 32 × 30 area with an 11-pixel symbol, fully opaque while the pointer is over it
// and half transparent otherwise.
#pragma once

#include <QAbstractButton>

#include "app_export.h"

enum class WindowSymbol { Minimise, Maximise, Restore, Close };

class APP_EXPORT WindowButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr QSize kArea{32, 30};
  static constexpr int kSymbolSize = 11;

  explicit WindowButton(WindowSymbol symbol, QWidget* parent = nullptr);

  WindowSymbol symbol() const { return _symbol; }
  void setSymbol(WindowSymbol symbol);
  bool hovered() const { return _hovered; }
  double symbolOpacity() const { return _hovered ? 1.0 : 0.5; }

  QSize sizeHint() const override { return kArea; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setHovered(bool hovered);

  WindowSymbol _symbol;
  bool _hovered = false;
};
