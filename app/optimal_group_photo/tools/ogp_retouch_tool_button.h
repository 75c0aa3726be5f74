// One square button of the retouch tool strip: an icon of the app's set or the gradient "Ai" mark, with a
// white veil that shows hover and selection. The button is always enabled; the strip decides what a click does.
#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

#include "app_export.h"
#include "optimal_group_photo/tools/ogp_hover_button.h"
#include "page/component/icon_font/icon_names.h"

// The veil's opacity: 16 % hovered and selected, 6 % hovered only, 12 % selected only, else none.
APP_EXPORT double ogpToolButtonVeilOpacity(bool hovered, bool selected);
// The icon's colour: white when selected or hovered, else grey.
APP_EXPORT QColor ogpToolButtonGlyphColour(bool hovered, bool selected);

class APP_EXPORT OgpRetouchToolButton : public OgpHoverButton {
  Q_OBJECT

 public:
  static constexpr int kSide = 40;

  // No icon: the button shows the "Ai" mark.
  OgpRetouchToolButton(std::optional<IconNames> icon, const QString& tooltip, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool selected() const { return _selected; }
  std::optional<IconNames> icon() const { return _icon; }
  double veilOpacity() const { return ogpToolButtonVeilOpacity(hovered(), _selected); }
  QColor glyphColour() const { return ogpToolButtonGlyphColour(hovered(), _selected); }
  QSize sizeHint() const override { return {kSide, kSide}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _paintAiMark(QPainter& painter) const;

  std::optional<IconNames> _icon;
  bool _selected = false;
};
