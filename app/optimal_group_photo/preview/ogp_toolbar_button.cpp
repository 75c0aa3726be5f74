/*
 * Paints a button from its look and its current state. Enter and leave events keep the hover flag,
 * start or stop the tooltip delay, request a repaint and then tell listeners. Painting reads the
 * flag and the look afresh, so a change to either needs only update().
 */
#include "optimal_group_photo/preview/ogp_toolbar_button.h"

#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "page/component/icon_font/icon_font.h"

OgpToolbarButton::OgpToolbarButton(OgpToolbarButtonLook look, QWidget* parent)
    : QAbstractButton(parent), _look(std::move(look)) {
  setFixedSize(kSide, kSide);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  _toolTipDelay = new QTimer(this);
  _toolTipDelay->setSingleShot(true);
  _toolTipDelay->setInterval(kToolTipDelayMs);
  connect(_toolTipDelay, &QTimer::timeout, this, [this] {
    // The text is read when the delay ends, so a tooltip changed while waiting shows its new text.
    if (_hovered && !toolTip().isEmpty()) QToolTip::showText(QCursor::pos(), toolTip(), this);
  });
}

bool OgpToolbarButton::event(QEvent* event) {
  // The style's own, slower tooltip is replaced by the one the delay shows.
  if (event->type() == QEvent::ToolTip) return true;
  return QAbstractButton::event(event);
}

void OgpToolbarButton::setLook(OgpToolbarButtonLook look) {
  _look = std::move(look);
  update();
}

QColor OgpToolbarButton::symbolColour() const {
  // Being disabled wins over hover; the alpha is 63.75, rounded to 64.
  if (!isEnabled()) return QColor(255, 255, 255, qRound(255 * 0.25));
  return _hovered ? _look.hoveredColour : _look.colour;
}

void OgpToolbarButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  _hovered = true;
  _toolTipDelay->start();
  update();
  Q_EMIT hoverChanged(true);
}

void OgpToolbarButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  _hovered = false;
  _toolTipDelay->stop();
  // The visible tooltip may belong to another widget, so it is hidden only when its text matches
  // this button's.
  if (QToolTip::isVisible() && QToolTip::text() == toolTip()) QToolTip::hideText();
  update();
  Q_EMIT hoverChanged(false);
}

void OgpToolbarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-unit inset keeps the 1-unit outline inside the widget: its centre line runs from 0.5
  // to 25.5.
  const QRectF cell = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QColor background = isDown() ? _look.pressedBackground : _hovered ? _look.hoveredBackground : _look.background;
  painter.setPen(_look.outlined ? QPen(QColor(255, 255, 255, 128), 1) : QPen(Qt::NoPen));
  painter.setBrush(background);
  painter.drawRoundedRect(cell, 4, 4);
  const double side = _look.symbolSize;
  // Centres the symbol: a size of 14 in 26 starts at 6.
  const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
  const QColor colour = symbolColour();
  if (const auto* glyph = std::get_if<OgpGlyph>(&_look.symbol)) {
    paintOgpGlyph(painter, *glyph, box, colour);
  } else {
    // HexRgb carries no alpha, so the icon is rendered opaque and the painter's opacity adds the
    // dimming, while glyphs take the colour with its alpha.
    const QPixmap icon =
        IconFont::render(std::get<IconNames>(_look.symbol), colour.name(QColor::HexRgb), side, devicePixelRatioF());
    painter.setOpacity(colour.alphaF());
    painter.drawPixmap(box.topLeft(), icon);
  }
}
