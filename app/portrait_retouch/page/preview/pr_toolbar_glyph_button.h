// A button of the preview toolbar: a glyph at the centre, full white on a white 10 % background while
// hovered or highlighted, dimmed to 60 % otherwise.
#pragma once

#include <QAbstractButton>

#include "app_export.h"
#include "portrait_retouch/page/painters/pr_toolbar_glyph_painter.h"

class APP_EXPORT PrToolbarGlyphButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr double kGlyphSize = 18;

  PrToolbarGlyphButton(PrToolbarGlyph glyph, QString toolTip, QWidget* parent = nullptr);

  void setHighlighted(bool highlighted);
  bool highlighted() const { return _highlighted; }
  // Drawn as hovered or highlighted.
  bool lit() const { return _highlighted || underMouse(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  PrToolbarGlyph _glyph;
  bool _highlighted = false;
};
