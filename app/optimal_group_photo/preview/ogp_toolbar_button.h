// A 26 × 26 button of the preview's toolbar showing one symbol (a toolbar glyph or an icon of the app's
// set): dimmed and inert when disabled, brighter when hovered, optionally outlined (a toggle that is on) or
// on a background that changes with hover and press. Its tooltip shows 100 ms after the pointer enters.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QTimer>

#include <variant>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_toolbar_glyphs.h"
#include "page/component/icon_font/icon_names.h"

struct OgpToolbarButtonLook {
  std::variant<OgpGlyph, IconNames> symbol = OgpGlyph::close;
  double symbolSize = 14;
  QColor colour = QColor(0xCC, 0xCC, 0xCC);
  QColor hoveredColour = QColor(0xCC, 0xCC, 0xCC);
  QColor background = Qt::transparent;
  QColor hoveredBackground = Qt::transparent;
  QColor pressedBackground = Qt::transparent;
  bool outlined = false;  // a 1-unit white border at 50 %
};

class APP_EXPORT OgpToolbarButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSide = 26;
  static constexpr int kToolTipDelayMs = 100;

  explicit OgpToolbarButton(OgpToolbarButtonLook look, QWidget* parent = nullptr);

  void setLook(OgpToolbarButtonLook look);
  const OgpToolbarButtonLook& look() const { return _look; }
  bool hovered() const { return _hovered; }
  // The symbol's colour now (disabled, hovered or plain).
  QColor symbolColour() const;
  QSize sizeHint() const override { return {kSide, kSide}; }

 Q_SIGNALS:
  void hoverChanged(bool hovered);

 protected:
  bool event(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  OgpToolbarButtonLook _look;
  bool _hovered = false;
  QTimer* _toolTipDelay = nullptr;
};
