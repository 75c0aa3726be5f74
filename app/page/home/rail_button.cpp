/*
 * Paints a clickable tile from a spec, with two flags, selected and hovered, choosing its colours
 * and icon. The pointer events and setSelected() change a flag and ask for a repaint; paintEvent()
 * then draws everything afresh through the const getters, so what these return is what the screen
 * shows. tileRect() is the shared measure: the ground, icon, label, badge and click test all start
 * from it.
 */
#include "page/home/rail_button.h"

#include <QLinearGradient>
#include <QPainter>

#include "page/component/icon_font/icon_font.h"
#include "page/home/home_theme.h"

namespace {
constexpr int kTilePadding = 8;
constexpr int kLabelPointSize = 11;
constexpr int kTileHeight = 64;

// The label broken after as many characters as fit, the rest on a second line cut with an ellipsis.
QString twoLineLabel(const QFontMetricsF& metrics, const QString& label, double width) {
  if (metrics.horizontalAdvance(label) <= width) return label;
  // Starts from the whole label and drops one character at a time, stopping at one, so the first
  // line keeps a character even when a single glyph is too wide. With room for four of six
  // characters the lines hold four and two; the second is cut only if it is still too wide.
  qsizetype split = label.size();
  while (split > 1 && metrics.horizontalAdvance(label.left(split)) > width) --split;
  return label.left(split) + QLatin1Char('\n') + metrics.elidedText(label.mid(split), Qt::ElideRight, width);
}

QFont labelFont(const QFont& base) {
  QFont font = base;
  font.setPointSize(kLabelPointSize);
  return font;
}
}  // namespace

RailButton::RailButton(RailButtonSpec spec, QWidget* parent) : QAbstractButton(parent), _spec(std::move(spec)) {
  setText(_spec.label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void RailButton::setSelected(bool selected) {
  if (_selected == selected) return;
  _selected = selected;
  update();
}

std::optional<IconNames> RailButton::shownIcon() const {
  if (!usesIconFont()) return std::nullopt;
  return _selected ? _spec.iconFontSelected : _spec.iconFontUnselected;
}

QColor RailButton::labelColor() const {
  if (_selected) return home_theme::kSelectedGreen;
  return _hovered ? home_theme::kSecondaryText : home_theme::kTertiaryText;
}

// Hover wins over selection here, while labelColor() puts selection first, so a hovered selected
// tile keeps its green label on the hover ground.
QColor RailButton::tileFill() const {
  if (_hovered) return home_theme::kSubtleTertiaryFill;
  return _selected ? home_theme::kSubtleSecondaryFill : home_theme::kSubtleTransparentFill;
}

QRect RailButton::tileRect() const {
  const int tileWidth = std::min(kTileMaxWidth, width());
  // Centres the tile and leaves room above it for the badge: a widget 80 wide and 68 high gives a
  // tile at x 8, y 4, 64 wide and 64 high.
  return {(width() - tileWidth) / 2, kBadgeRise, tileWidth, height() - kBadgeRise};
}

QSize RailButton::sizeHint() const { return {kTileMaxWidth + 2 * 8, kTileHeight + kBadgeRise}; }

// Clicks on the side margins or on the strip above the tile do not count.
bool RailButton::hitButton(const QPoint& pos) const { return tileRect().contains(pos); }

void RailButton::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void RailButton::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void RailButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect tile = tileRect();
  painter.setPen(Qt::NoPen);
  painter.setBrush(tileFill());
  painter.drawRoundedRect(tile, 4, 4);

  const int iconSide = usesIconFont() ? kIconFontSize : kSymbolSize;
  // With the tile's top at 4, a 24-pixel icon spans y 12 to 36 and the label begins at 43.
  const QRectF iconBox(tile.center().x() - iconSide / 2.0, tile.top() + kTilePadding, iconSide, iconSide);
  if (const auto icon = shownIcon()) {
    painter.drawPixmap(iconBox.topLeft(), IconFont::render(*icon, std::nullopt, kIconFontSize, devicePixelRatioF()));
  } else {
    paintSymbol(painter, iconBox);
  }

  const QFont font = labelFont(this->font());
  painter.setFont(font);
  painter.setPen(labelColor());
  const QFontMetricsF metrics(font);
  const double lineHeight = metrics.height() * 1.2;
  const QRectF labelBox(tile.left() + 2, iconBox.bottom() + kIconLabelGap, tile.width() - 4, lineHeight * 2);
  painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop, twoLineLabel(metrics, _spec.label, labelBox.width()));

  if (_spec.showHotBadge) paintHotBadge(painter);
}

void RailButton::paintSymbol(QPainter& painter, QRectF box) const {
  // The apps symbol: four rounded squares.
  painter.setPen(QPen(labelColor(), 1.5));
  painter.setBrush(Qt::NoBrush);
  // In a box of 21 a cell is 7.98 and the gap takes the remaining 5.04, so the outer squares end
  // on the box's edges.
  const double cell = box.width() * 0.38;
  const double gap = box.width() - 2 * cell;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column)
      painter.drawRoundedRect(QRectF(box.left() + column * (cell + gap), box.top() + row * (cell + gap), cell, cell), 2, 2);
}

void RailButton::paintHotBadge(QPainter& painter) const {
  QFont font = this->font();
  font.setPointSize(7);
  font.setWeight(QFont::Bold);
  const QFontMetricsF metrics(font);
  const QString hot = QStringLiteral("HOT");
  const QSizeF size(metrics.horizontalAdvance(hot) + 6, metrics.height());
  const QRect tile = tileRect();
  // The tile's top is at kBadgeRise, so the badge starts at y 0 and its top stays inside the
  // widget.
  const QRectF badge(tile.right() + 2 - size.width(), tile.top() - kBadgeRise, size.width(), size.height());
  QLinearGradient fill(badge.topLeft(), badge.topRight());
  fill.setColorAt(0, QColor(0xFF, 0x8A, 0x3D));
  fill.setColorAt(1, QColor(0xE7, 0x4C, 0x3C));
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(badge, 2, 2);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter, hot);
}
