// A row of five star buttons and flag buttons, as the pick screens draw them over photos, in the galleries'
// title bars and in the star filter bar. Star n is gold while the value is at least n, else an outline (white
// while hovered); a flag is white while it is the value or hovered, else grey. Clicking star n (or flag f)
// chooses 0 when it is the value already, else n (or f).
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app_export.h"
#include "page/component/icon_font/icon_names.h"

struct PpStarFlagLook {
  int starCount = 5;            // 0: the flags alone
  int starSize = 14;
  int starSpace = 0;             // on either side of every star
  double outlineOpacity = 0.6;   // of a star that is not reached
  bool divider = true;           // a 1 × 16 line between stars and flags; else a plain gap
  int dividerSpace = 12;         // on each side of the divider, or the gap
  int flagSize = 14;
  int flagSpace = 6;             // between two flags
  std::vector<std::pair<IconNames, int>> flags;  // glyph and value, left to right
};

class APP_EXPORT PpStarFlagButtons : public QWidget {
  Q_OBJECT

 public:
  PpStarFlagButtons(PpStarFlagLook look, int stars, int flag, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The button areas, for the painter and the pointer.
  QRect starRect(int n) const;
  QRect flagRect(int index) const;

 Q_SIGNALS:
  void starsChosen(int stars);
  void flagChosen(int flag);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int _starsWidth() const { return _look.starCount * (_look.starSize + 2 * _look.starSpace); }
  int _hitAt(QPoint point) const;  // 1..5 a star, -1-i flag i, 0 nothing

  PpStarFlagLook _look;
  int _stars;
  int _flag;
  int _hovered = 0;
};

// Draws a five-pointed star filling `box`, filled or as an outline.
APP_EXPORT void ppPaintStar(QPainter& painter, const QRectF& box, const QColor& colour, bool filled);
