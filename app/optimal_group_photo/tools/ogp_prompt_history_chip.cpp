/*
 * Draws the chip's background and star by hand and leaves the wrapped prompt to a child label that
 * ignores the mouse, so the chip itself handles the pointer over its whole area. Enter, leave and
 * move events keep two hover flags, and painting derives the colours from them and the inputs. A
 * left release runs one of two callbacks, chosen by where it lands. Inputs are set at construction
 * and have no setter, so a changed favourite needs a new chip.
 */
#include "optimal_group_photo/tools/ogp_prompt_history_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Ten points 36 degrees apart, alternately on the outer and inner radius, the first straight up
// because y grows downwards. A box 14 wide gives radii 5.6 and 2.52.
QPainterPath starPath(const QRectF& box) {
  QPainterPath path;
  const QPointF centre = box.center();
  const double outer = box.width() / 2 * 0.8;
  const double inner = outer * 0.45;
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? outer : inner;
    const QPointF point = centre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
    if (i == 0) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
  }
  path.closeSubpath();
  return path;
}

}  // namespace

OgpPromptHistoryChip::OgpPromptHistoryChip(OgpPromptHistoryChipInputs inputs, QWidget* parent)
    : QWidget(parent), _in(std::move(inputs)) {
  setMouseTracking(true);
  setCursor(_in.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  auto* row = new QHBoxLayout(this);
  // The right margin of 30 keeps the text 2 pixels clear of the star, which starts 28 from the
  // edge.
  row->setContentsMargins(10, 7, 6 + kStarSide, 7);
  _text = new QLabel(_in.prompt, this);
  _text->setWordWrap(true);
  _text->setAttribute(Qt::WA_TransparentForMouseEvents);
  _text->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.85); font-size: 12px;"));
  row->addWidget(_text, 1);
}

QRect OgpPromptHistoryChip::starRect() const {
  return {width() - kStarSide - 4, (height() - kStarSide) / 2, kStarSide, kStarSide};
}

QColor OgpPromptHistoryChip::starColour() const {
  if (_in.favorite || (_in.enabled && _starHovered)) return QColor(0xF5, 0xB7, 0x31);
  return QColor(255, 255, 255, 90);
}

void OgpPromptHistoryChip::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  _hovered = true;
  update();
}

void OgpPromptHistoryChip::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _hovered = false;
  _starHovered = false;
  update();
}

void OgpPromptHistoryChip::mouseMoveEvent(QMouseEvent* event) {
  const bool overStar = starRect().contains(event->position().toPoint());
  if (overStar != _starHovered) {
    _starHovered = overStar;
    update();
  }
}

// Taking the press makes Qt send the matching release here; ignored, both would go to the parent.
void OgpPromptHistoryChip::mousePressEvent(QMouseEvent* event) { event->accept(); }

void OgpPromptHistoryChip::mouseReleaseEvent(QMouseEvent* event) {
  if (!_in.enabled || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  // Copied, so the function outlives _in if running it destroys the chip.
  const auto act = starRect().contains(event->position().toPoint()) ? _in.onStar : _in.onTap;
  if (act) act();  // may rebuild the panel that holds this chip
}

void OgpPromptHistoryChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, _in.enabled && _hovered ? 26 : 13));
  painter.drawRoundedRect(QRectF(rect()), 6, 6);
  const QPainterPath star = starPath(QRectF(starRect()).adjusted(5, 5, -5, -5));
  if (_in.favorite) {
    painter.fillPath(star, starColour());
  } else {
    painter.setPen(QPen(starColour(), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(star);
  }
}
