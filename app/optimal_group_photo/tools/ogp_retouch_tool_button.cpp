/*
 * Paints a square tool button from two flags: the hover state of its base class and its own
 * selection. Two free functions map the pair to a veil opacity and an icon colour, and painting
 * lays the veil first, then the icon or the text mark over it.
 */
#include "optimal_group_photo/tools/ogp_retouch_tool_button.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "page/component/icon_font/icon_font.h"

namespace {
constexpr double kIconSide = 20;
}  // namespace

double ogpToolButtonVeilOpacity(bool hovered, bool selected) {
  // The combined state is tested first, since either single test below would also match it.
  if (hovered && selected) return 0.16;
  if (hovered) return 0.06;
  if (selected) return 0.12;
  return 0;
}

QColor ogpToolButtonGlyphColour(bool hovered, bool selected) {
  return hovered || selected ? QColor(Qt::white) : QColor(0x8C, 0x8C, 0x8C);
}

OgpRetouchToolButton::OgpRetouchToolButton(std::optional<IconNames> icon, const QString& tooltip, QWidget* parent)
    : OgpHoverButton(parent), _icon(icon) {
  setFixedSize(kSide, kSide);
  setToolTip(tooltip);
  setAccessibleName(tooltip);
}

void OgpRetouchToolButton::setSelected(bool selected) {
  // An unchanged value costs no repaint, so the strip can set every button each time its inputs
  // change.
  if (_selected == selected) return;
  _selected = selected;
  update();
}

void OgpRetouchToolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (const double veil = veilOpacity(); veil > 0) {
    QColor white(Qt::white);
    white.setAlphaF(veil);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white);
    painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 6, 6);
  }
  // The mark keeps its own colours in each state; only the veil shows hover and selection on it.
  if (!_icon) {
    _paintAiMark(painter);
    return;
  }
  const QPixmap pixmap = IconFont::render(*_icon, glyphColour().name(QColor::HexRgb), kIconSide, devicePixelRatioF());
  // Centres the icon: (40 - 20) / 2 gives an offset of 10 on both axes.
  painter.drawPixmap(QPointF((width() - kIconSide) / 2, (height() - kIconSide) / 2), pixmap);
}

void OgpRetouchToolButton::_paintAiMark(QPainter& painter) const {
  QFont font = painter.font();
  font.setPixelSize(16);
  font.setBold(true);
  QPainterPath text;
  // Text turned into a path can be filled with a gradient and centred by the bounds of its glyphs.
  text.addText(0, 0, font, QStringLiteral("Ai"));
  const QRectF bounds = text.boundingRect();
  text.translate(QPointF(width() / 2.0, height() / 2.0) - bounds.center());
  // Taken after the move, because the gradient uses the same coordinates as the path and must span
  // it where it is drawn.
  QLinearGradient gradient(text.boundingRect().topLeft(), text.boundingRect().bottomRight());
  gradient.setColorAt(0, QColor(0x4F, 0xC3, 0xF7));
  gradient.setColorAt(0.5, QColor(0xB3, 0x88, 0xFF));
  gradient.setColorAt(1, QColor(0xFF, 0x8A, 0x65));
  painter.fillPath(text, gradient);
}
