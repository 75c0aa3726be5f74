/*
 * Draws a small icon from lines, paths and ellipses, and wraps it in a fixed-size widget. Shapes
 * are placed by fractions of the box they are given, so the same drawing steps serve large and
 * small icons. A paint goes straight onto the widget at full opacity, or else into a transparent
 * image that is then drawn faded. Both ways use the same drawing function, so the icon keeps its
 * shape.
 */
#include "page/component/project_card/card_glyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Changes the painter's pen and brush and does not restore them. Antialiasing is left to the
// caller.
void paintGlyph(QPainter& painter, CardGlyph glyph, const QRectF& box, const QColor& color) {
  const double side = std::min(box.width(), box.height());
  // A 24-pixel box gives strokes of 2 pixels; below 12 pixels the width stays at 1, so lines do
  // not thin out further.
  const double stroke = std::max(1.0, side / 12);
  painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  // The pen reaches half its width to either side of a line, so an inset of one full width keeps
  // round ends and edges inside the box.
  const QRectF inner = box.adjusted(stroke, stroke, -stroke, -stroke);
  switch (glyph) {
    case CardGlyph::Plus:
      painter.drawLine(QPointF(inner.center().x(), inner.top()), QPointF(inner.center().x(), inner.bottom()));
      painter.drawLine(QPointF(inner.left(), inner.center().y()), QPointF(inner.right(), inner.center().y()));
      break;
    case CardGlyph::Photo: {
      const QRectF frame = inner.adjusted(0, inner.height() * 0.12, 0, -inner.height() * 0.12);
      painter.drawRoundedRect(frame, stroke, stroke);
      QPainterPath hills;
      hills.moveTo(frame.left(), frame.bottom() - frame.height() * 0.15);
      hills.lineTo(frame.left() + frame.width() * 0.38, frame.top() + frame.height() * 0.45);
      hills.lineTo(frame.left() + frame.width() * 0.62, frame.bottom() - frame.height() * 0.3);
      hills.lineTo(frame.left() + frame.width() * 0.78, frame.top() + frame.height() * 0.6);
      hills.lineTo(frame.right(), frame.bottom() - frame.height() * 0.2);
      painter.drawPath(hills);
      const double sun = frame.width() * 0.1;
      painter.drawEllipse(QPointF(frame.right() - frame.width() * 0.25, frame.top() + frame.height() * 0.28), sun, sun);
      break;
    }
    case CardGlyph::Person: {
      const double head = inner.width() * 0.2;
      painter.setBrush(color);
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(QPointF(inner.center().x(), inner.top() + inner.height() * 0.3), head, head);
      QPainterPath body;
      // This ellipse spans 58% to 138% of the inner height, with its middle at 98%. Sweeping -180
      // degrees from its left end goes clockwise over the top, which leaves a dome standing on the
      // bottom edge.
      const QRectF shoulders(inner.left() + inner.width() * 0.15, inner.top() + inner.height() * 0.58,
                             inner.width() * 0.7, inner.height() * 0.8);
      body.moveTo(shoulders.left(), inner.bottom());
      body.arcTo(shoulders, 180, -180);
      body.closeSubpath();
      painter.drawPath(body.intersected([&] {
        QPainterPath clip;
        clip.addRect(inner);
        return clip;
      }()));
      break;
    }
    case CardGlyph::Check: {
      QPainterPath tick;
      tick.moveTo(inner.left(), inner.top() + inner.height() * 0.55);
      tick.lineTo(inner.left() + inner.width() * 0.38, inner.bottom() - inner.height() * 0.12);
      tick.lineTo(inner.right(), inner.top() + inner.height() * 0.15);
      painter.drawPath(tick);
      break;
    }
    case CardGlyph::Contact: {
      // A card with a head and shoulders on its left and two text lines on its right.
      const QRectF card = inner.adjusted(0, inner.height() * 0.15, 0, -inner.height() * 0.15);
      painter.drawRoundedRect(card, stroke, stroke);
      const double head = card.height() * 0.16;
      const QPointF headCentre(card.left() + card.width() * 0.3, card.top() + card.height() * 0.38);
      painter.drawEllipse(headCentre, head, head);
      painter.drawLine(QPointF(card.left() + card.width() * 0.16, card.bottom() - card.height() * 0.2),
                       QPointF(card.left() + card.width() * 0.44, card.bottom() - card.height() * 0.2));
      for (const double y : {0.38, 0.62})
        painter.drawLine(QPointF(card.left() + card.width() * 0.58, card.top() + card.height() * y),
                         QPointF(card.right() - card.width() * 0.12, card.top() + card.height() * y));
      break;
    }
    case CardGlyph::Error: {
      painter.drawEllipse(inner);
      const QRectF cross =
          inner.adjusted(inner.width() * 0.3, inner.height() * 0.3, -inner.width() * 0.3, -inner.height() * 0.3);
      painter.drawLine(cross.topLeft(), cross.bottomRight());
      painter.drawLine(cross.topRight(), cross.bottomLeft());
      break;
    }
  }
}

}  // namespace

CardGlyphWidget::CardGlyphWidget(CardGlyph glyph, double size, QColor color, QWidget* parent)
    : QWidget(parent), _glyph(glyph), _size(size), _color(color) {
  const int side = std::max(1, static_cast<int>(std::lround(size)));
  setFixedSize(side, side);
  // Clicks on the icon reach the widget beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CardGlyphWidget::setOpacity(double opacity) {
  _opacity = std::clamp(opacity, 0.0, 1.0);
  update();
}

void CardGlyphWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (_opacity >= 1) {
    painter.setRenderHint(QPainter::Antialiasing);
    paintGlyph(painter, _glyph, rect(), _color);
    return;
  }
  // Drawn whole first, then faded, as an opacity over the widget would.
  const qreal ratio = devicePixelRatioF();
  // Sized in device pixels: a 20-pixel widget at ratio 1.5 gets a 30-pixel image, while the ratio
  // set next keeps drawing coordinates in widget pixels.
  QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    // The inner block ends this painter before the image is read below.
    QPainter layerPainter(&layer);
    layerPainter.setRenderHint(QPainter::Antialiasing);
    paintGlyph(layerPainter, _glyph, rect(), _color);
  }
  // Fading the finished image once matters where strokes cross: at 0.5, two opaque strokes give
  // 0.5 there, where fading each would give 0.75.
  painter.setOpacity(_opacity);
  painter.drawImage(QPointF(0, 0), layer);
}
