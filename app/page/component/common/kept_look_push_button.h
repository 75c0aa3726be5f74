// A push button that keeps its painted look between paints. A pane that repaints its header with every frame
// (a wall of cards scrolling under it) would otherwise have the style lay the same text out and draw the same
// face again each time. Whenever anything the look is drawn from may have changed (the button's state: hover,
// press, focus, checked, enabled, default; its text, icon, size, palette, font, style sheet, style or device
// pixel ratio), the button is drawn by its style as any push button is, and its look is kept again right after
// by rendering it as the window would.
#pragma once

#include <QImage>
#include <QPushButton>
#include <QString>

#include "app_export.h"

class APP_EXPORT KeptLookPushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

  // How often the style drew the button.
  int looksDrawn() const { return _looksDrawn; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // What the style draws the look from, besides the style sheet, whose changes come as events.
  struct LookKey {
    int state = 0;
    int features = 0;
    QString text;
    qint64 icon = 0;
    QSize iconSize;
    QSize size;
    qint64 palette = 0;
    QString font;
    int direction = 0;
    qreal ratio = 0;
    const void* style = nullptr;
    bool operator==(const LookKey&) const = default;
  };

  LookKey _keyNow() const;
  void _keepLookSoon();
  void _keepLook();

  QImage _look;
  LookKey _lookKey;
  bool _lookStale = true;
  bool _keeping = false;
  bool _keepQueued = false;
  int _looksDrawn = 0;
};
