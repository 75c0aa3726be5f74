/*
 * Draws and wires the parts a collapsible section is assembled from: a clickable header, a padded
 * body and a black divider line. A press on the header goes either to the reset action or to the
 * tap action, depending on where it lands. The open flag lives outside the header, in a map that
 * the tap changes; the header holds a copy for its chevron, set through setExpanded.
 */
#include "portrait_retouch/page/pr_panel_section.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "page/component/common/app_style.h"

namespace {

const QColor kSecondaryText = QColor::fromRgba(app_style::kSecondaryText);

void paintChevron(QPainter& painter, QPointF centre, bool down) {
  QPainterPath path;
  if (down) {
    path.moveTo(centre + QPointF(-4, -2));
    path.lineTo(centre + QPointF(0, 2));
    path.lineTo(centre + QPointF(4, -2));
  } else {
    path.moveTo(centre + QPointF(-2, -4));
    path.lineTo(centre + QPointF(2, 0));
    path.lineTo(centre + QPointF(-2, 4));
  }
  painter.setPen(QPen(kSecondaryText, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
}

// A circular arrow: an arc of 300 degrees with a head at its end.
void paintRefresh(QPainter& painter, const QRectF& box, QColor colour) {
  // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock, so the gap
  // lies between 0 and 60 degrees. The sine is subtracted for the tip because y grows downwards in
  // a widget.
  const QPointF c = box.center();
  const double r = box.width() / 2 - 2;
  painter.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 60 * 16, 300 * 16);
  const double end = 60 * std::numbers::pi / 180;
  const QPointF tip(c.x() + r * std::cos(end), c.y() - r * std::sin(end));
  QPainterPath head;
  head.moveTo(tip + QPointF(-3.5, -1.5));
  head.lineTo(tip);
  head.lineTo(tip + QPointF(-0.5, 3.5));
  painter.drawPath(head);
}

}  // namespace

PrSectionHeader::PrSectionHeader(QString title, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _title(std::move(title)), _onTap(std::move(onTap)) {
  setFixedHeight(kHeight);
  setCursor(Qt::PointingHandCursor);
  // Without tracking, moves would arrive just while a button is held and the reset glyph could not
  // light up on hover.
  setMouseTracking(true);
}

void PrSectionHeader::setReset(std::function<void()> onReset, bool disabled) {
  // Callables can't be compared, so the repaint depends on whether an action is present and on the
  // flag. The new action is stored in either case, since its captures may differ.
  const bool looksAlike = static_cast<bool>(onReset) == static_cast<bool>(_onReset) && disabled == _resetDisabled;
  _onReset = std::move(onReset);
  _resetDisabled = disabled;
  if (!looksAlike) update();
}

void PrSectionHeader::setExpanded(bool expanded) {
  if (expanded == _expanded) return;
  _expanded = expanded;
  update();
}

QRect PrSectionHeader::resetRect() const {
  // In a header 300 wide this is x = 300 - 15 - 14 = 271 and y = (50 - 14) / 2 = 18. Painting,
  // presses and hover share it, so the glyph and its hit area stay together.
  return {width() - kMargin - kResetSize, (kHeight - kResetSize) / 2, kResetSize, kResetSize};
}

void PrSectionHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintChevron(painter, QPointF(kMargin + 5, kHeight / 2.0), _expanded);
  QFont font = painter.font();
  font.setPixelSize(13);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  painter.setPen(Qt::white);
  const int titleLeft = kMargin + 10 + 8;
  // The title gives way to the reset glyph: at width 300 it ends at 271 - 8 = 263 with a reset and
  // at 285 without.
  const int titleRight = _onReset ? resetRect().left() - 8 : width() - kMargin;
  painter.drawText(QRect(titleLeft, 0, titleRight - titleLeft, kHeight), Qt::AlignVCenter | Qt::AlignLeft, _title);
  if (_onReset) {
    QColor glyph(Qt::white);
    glyph.setAlphaF(_resetHovered ? 0.8F : 0.3F);
    paintRefresh(painter, resetRect(), glyph);
  }
}

void PrSectionHeader::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (_onReset && resetRect().contains(event->position().toPoint())) {
    if (!_resetDisabled) {
      // The action rebuilds the panel, which may replace this header's action: call a copy.
      const auto reset = _onReset;
      reset();
    }
    // A press on the glyph ends here even when the reset is disabled, so it doesn't toggle the
    // section.
    return;
  }
  if (_onTap) _onTap();
}

void PrSectionHeader::mouseMoveEvent(QMouseEvent* event) {
  const bool hovered = _onReset && resetRect().contains(event->position().toPoint());
  if (hovered != _resetHovered) {
    _resetHovered = hovered;
    update();
  }
}

void PrSectionHeader::leaveEvent(QEvent*) {
  if (!_resetHovered) return;
  _resetHovered = false;
  update();
}

std::unique_ptr<PrSectionHeader> buildPrSectionHeaderFromMap(PrSectionMap& sections, const QString& key,
                                                             const QString& title, std::function<void()> onToggled) {
  // The lambda keeps a reference to the map, which must therefore outlive the header. A key not
  // yet in the map counts as closed, so its first tap stores true. The tap doesn't call
  // setExpanded itself.
  auto header = std::make_unique<PrSectionHeader>(title, [&sections, key, onToggled = std::move(onToggled)] {
    sections[key] = !sections.value(key, false);
    if (onToggled) onToggled();
  });
  header->setExpanded(sections.value(key, false));
  return header;
}

std::unique_ptr<QWidget> buildPrSectionBody(std::unique_ptr<QWidget> child) {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(PrSectionHeader::kMargin, 10, PrSectionHeader::kMargin, 30);
  layout->setSpacing(0);
  // The layout makes the child part of body, which then owns it; release keeps the unique_ptr from
  // deleting it a second time.
  layout->addWidget(child.release());
  return body;
}

std::unique_ptr<QWidget> buildPrSectionDivider() {
  auto divider = std::make_unique<QWidget>();
  divider->setFixedHeight(1);
  // A plain child widget doesn't paint its palette's window colour unless this is set.
  divider->setAutoFillBackground(true);
  QPalette palette = divider->palette();
  palette.setColor(QPalette::Window, Qt::black);
  divider->setPalette(palette);
  return divider;
}
