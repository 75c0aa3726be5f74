/*
 * Each function returns a callable that draws one glyph into whatever box and colour it is given
 * later. Most glyphs are lists of rectangles drawn by blocks, which scales them with the box;
 * wholePhoto and photoInfo draw directly, with a pen width that does not scale.
 */
#include "page/component/common/list_display_glyphs.h"

#include <QPainter>

namespace list_display_glyphs {

namespace {

// Fills each rectangle, given in units of a 12 × 12 box, scaled into `box`.
SegmentGlyph blocks(std::vector<QRectF> units) {
  // The callable owns its rectangles, since it runs after this function has returned. Width and
  // height scale separately: in a 24 × 12 box a 5 × 5 block is drawn 10 wide and 5 high.
  return [units = std::move(units)](QPainter& painter, const QRectF& box, const QColor& colour) {
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / 12, box.height() / 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const QRectF& unit : units) painter.drawRoundedRect(unit, 0.8, 0.8);
    painter.restore();
  };
}

}  // namespace

SegmentGlyph masonry() { return blocks({{0, 0, 5, 7}, {0, 8, 5, 4}, {7, 0, 5, 4}, {7, 5, 5, 7}}); }

SegmentGlyph squareGrid() { return blocks({{0, 0, 5, 5}, {7, 0, 5, 5}, {0, 7, 5, 5}, {7, 7, 5, 5}}); }

SegmentGlyph wholePhoto() {
  return [](QPainter& painter, const QRectF& box, const QColor& colour) {
    painter.save();
    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 1.2 pen width, so the outline stays inside the box.
    painter.drawRect(box.adjusted(0.6, 0.6, -0.6, -0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(box.adjusted(2.5, 3.5, -2.5, -3.5));
    painter.restore();
  };
}

SegmentGlyph fillCell() { return blocks({{0, 0, 12, 12}}); }

SegmentGlyph photoInfo() {
  return [](QPainter& painter, const QRectF& box, const QColor& colour) {
    painter.save();
    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(0.6, 0.6, -0.6, -0.6));
    const qreal x = box.center().x();
    // In a box 12 high the stem runs from 5.4 to 9 below the top, and the dot sits at 3.36.
    painter.drawLine(QPointF(x, box.top() + box.height() * 0.45), QPointF(x, box.bottom() - box.height() * 0.25));
    painter.drawPoint(QPointF(x, box.top() + box.height() * 0.28));
    painter.restore();
  };
}

}  // namespace list_display_glyphs
