/*
 * Lets QLabel draw the text and then paints the chevron into the 16 pixels of padding kept free at
 * the right.
 */
#include "pick_photo/page/marking/pp_chevron_face.h"

#include <QMouseEvent>
#include <QPainter>

PpChevronFace::PpChevronFace(const QString& text, double points, int height, std::function<void()> open, QWidget* parent)
    : QLabel(parent), _open(std::move(open)) {
  QFont sized = font();
  sized.setPointSizeF(points);
  setFont(sized);
  setCursor(Qt::PointingHandCursor);
  setText(text);
  setStyleSheet(QStringLiteral("color: white; padding-right: 16px;"));
  setFixedHeight(height);
}

void PpChevronFace::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // For a face 80 by 24 the tip lies at (75, 14), with arms up to (71.5, 10.5) and (78.5, 10.5).
  const QPointF tip(width() - 5, height() / 2.0 + 2);
  painter.setPen(QPen(QColor(255, 255, 255, 180), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF{tip + QPointF(-3.5, -3.5), tip, tip + QPointF(3.5, -3.5)});
}

void PpChevronFace::mousePressEvent(QMouseEvent* event) {
  // An accepted press does not go on to the parent widget, even when no `open` was given.
  event->accept();
  if (_open) _open();
}
