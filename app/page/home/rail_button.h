// One entry of the home frame's rail: a tile at most 64 pixels wide with an icon over a label of at most
// two lines. With both icon names it shows the selected or unselected icon in the icon's own colours;
// otherwise it draws its symbol in the label's colour. The optional "HOT" badge overlaps the tile's
// top-right corner.
#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

#include "app_export.h"
#include "page/component/icon_font/icon_names.h"

enum class RailSymbol { Apps };

struct RailButtonSpec {
  QString label;
  std::optional<IconNames> iconFontUnselected;
  std::optional<IconNames> iconFontSelected;
  RailSymbol fluentIcon = RailSymbol::Apps;
  bool showHotBadge = false;
};

class APP_EXPORT RailButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kTileMaxWidth = 64;
  static constexpr int kIconFontSize = 24;
  static constexpr int kSymbolSize = 21;
  static constexpr int kIconLabelGap = 7;
  static constexpr int kBadgeRise = 4;  // the badge sits this far above the tile

  explicit RailButton(RailButtonSpec spec, QWidget* parent = nullptr);

  const RailButtonSpec& spec() const { return _spec; }
  bool selected() const { return _selected; }
  void setSelected(bool selected);
  bool hovered() const { return _hovered; }
  bool usesIconFont() const { return _spec.iconFontUnselected && _spec.iconFontSelected; }
  // The icon shown now; none when the button draws its symbol.
  std::optional<IconNames> shownIcon() const;
  QColor labelColor() const;
  QColor tileFill() const;
  QRect tileRect() const;

  QSize sizeHint() const override;

 protected:
  bool hitButton(const QPoint& pos) const override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintSymbol(QPainter& painter, QRectF box) const;
  void paintHotBadge(QPainter& painter) const;

  RailButtonSpec _spec;
  bool _selected = false;
  bool _hovered = false;
};
