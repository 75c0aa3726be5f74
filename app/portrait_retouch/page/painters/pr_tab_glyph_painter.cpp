/*
 * Draws one tab glyph by mapping a unit square onto the target box and handing over to a helper
 * that works in 0..1 coordinates. The entry point sets the transform, pen and empty brush the
 * helpers rely on, and restores the caller's painter afterwards. Outlines use that pen, while
 * solid parts are filled paths in the given colour.
 */
#include "portrait_retouch/page/painters/pr_tab_glyph_painter.h"

#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace {

// Every glyph is drawn on a unit square scaled to the box, so one set of coordinates serves any size.
void paintThreeWheels(QPainter& p) {
  // The lower centres are 0.48 apart against a diameter of 0.44, so the rings stay separate.
  for (const QPointF centre : {QPointF(0.5, 0.27), QPointF(0.26, 0.7), QPointF(0.74, 0.7)}) {
    p.drawEllipse(centre, 0.22, 0.22);
  }
}

void paintShadows(QPainter& p, QColor colour) {
  QPainterPath disc;
  disc.addEllipse(QPointF(0.5, 0.5), 0.45, 0.45);
  QPainterPath bite;
  bite.addEllipse(QPointF(0.72, 0.36), 0.38, 0.38);
  // Cutting an offset circle out of the disc leaves a crescent, open to the upper right.
  p.fillPath(disc.subtracted(bite), colour);
}

void paintMidtones(QPainter& p, QColor colour) {
  p.drawEllipse(QPointF(0.5, 0.5), 0.42, 0.42);
  QPainterPath half;
  half.moveTo(0.5, 0.08);
  // Starts at the top (90 degrees) and sweeps 180 counterclockwise, so the left half is filled;
  // the rectangle bounds the same 0.42 radius circle as the outline.
  half.arcTo(QRectF(0.08, 0.08, 0.84, 0.84), 90, 180);
  half.closeSubpath();
  p.fillPath(half, colour);
}

void paintHighlights(QPainter& p, QColor colour) {
  QPainterPath core;
  core.addEllipse(QPointF(0.5, 0.5), 0.2, 0.2);
  p.fillPath(core, colour);
  for (int ray = 0; ray < 8; ++ray) {
    // Eight rays, 45 degrees apart, run from 0.32 to 0.47 and leave a gap around the core of
    // radius 0.2.
    const double a = ray * std::numbers::pi / 4;
    const QPointF dir(std::cos(a), std::sin(a));
    p.drawLine(QPointF(0.5, 0.5) + dir * 0.32, QPointF(0.5, 0.5) + dir * 0.47);
  }
}

void paintGlobal(QPainter& p) {
  p.drawEllipse(QPointF(0.5, 0.5), 0.44, 0.44);
  // The narrow ellipse reads as a meridian and the line as the equator of a globe.
  p.drawEllipse(QPointF(0.5, 0.5), 0.18, 0.44);
  p.drawLine(QPointF(0.06, 0.5), QPointF(0.94, 0.5));
}

}  // namespace

void prPaintTabGlyph(QPainter& painter, PrTabGlyph glyph, QRectF box, QColor colour) {
  // The box width is a divisor for the pen below, so an empty box must leave here.
  if (glyph == PrTabGlyph::None || box.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(box.topLeft());
  painter.scale(box.width(), box.height());
  // A stroke of about one pixel whatever the box.
  painter.setPen(QPen(colour, 1.0 / box.width()));
  // Without this the outlined ellipses would be filled with the caller's brush; fillPath does not
  // depend on it.
  painter.setBrush(Qt::NoBrush);
  switch (glyph) {
    case PrTabGlyph::ThreeWheels: paintThreeWheels(painter); break;
    case PrTabGlyph::Shadows: paintShadows(painter, colour); break;
    case PrTabGlyph::Midtones: paintMidtones(painter, colour); break;
    case PrTabGlyph::Highlights: paintHighlights(painter, colour); break;
    case PrTabGlyph::Global: paintGlobal(painter); break;
    case PrTabGlyph::None: break;
  }
  painter.restore();
}
