/*
 * Paints a promotion's frame and leaves its contents to subclasses or owners, who add widgets to
 * the content layout. Hover events and the optional looping animation only change stored state and
 * request a repaint; paintEvent then draws fill, light band and border from that state. Hover
 * changes are also signalled so that the contents can follow.
 */
#include "page/home/title_bar/title_promo_shell.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "page/home/title_bar/title_bar_rules.h"
#include "page/component/common/app_style.h"

namespace {
constexpr double kRadius = 6;
}  // namespace

TitlePromoShell::TitlePromoShell(QColor accent, bool sweep, QWidget* parent) : QAbstractButton(parent), _accent(accent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  _content = new QHBoxLayout(this);
  _content->setContentsMargins(10, 4, 10, 4);
  _content->setSpacing(4);
  // Without a sweep the animation stays null, which paintEvent and sweeps() both test.
  if (sweep) {
    _sweep = new QVariantAnimation(this);
    _sweep->setStartValue(0.0);
    _sweep->setEndValue(1.0);
    _sweep->setDuration(kSweepPeriodMs);
    // -1 repeats until stopped, restarting from 0 after each period.
    _sweep->setLoopCount(-1);
    connect(_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      _progress = value.toDouble();
      update();
    });
    _sweep->start();
  }
}

void TitlePromoShell::setHovered(bool hovered) {
  // Keeps hoveredChanged to real changes, so listeners are not run again for the same state.
  if (_hovered == hovered) return;
  _hovered = hovered;
  update();
  Q_EMIT hoveredChanged(hovered);
}

void TitlePromoShell::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QAbstractButton::enterEvent(event);
}

void TitlePromoShell::leaveEvent(QEvent* event) {
  setHovered(false);
  QAbstractButton::leaveEvent(event);
}

void TitlePromoShell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(frame, kRadius, kRadius);
  const double tint = _hovered ? 0.18 : 0.10;
  QLinearGradient fill(frame.topLeft(), frame.bottomRight());
  fill.setColorAt(0, app_style::withOpacity(Qt::white, tint));
  // The accent end is slightly weaker: opacity 0.09 at rest and 0.162 while hovered.
  fill.setColorAt(1, app_style::withOpacity(_accent, 0.9 * tint));
  painter.fillPath(outline, fill);
  if (_sweep) {
    // The clip keeps the band inside the rounded corners. Restoring removes it before the border
    // is drawn; otherwise the outer half of the border's stroke would be cut away.
    painter.save();
    painter.setClipPath(outline);
    // The gradient spans the whole widget rather than the moving band, so the light brightens
    // towards the middle and fades again on its way out.
    QLinearGradient band(rect().topLeft(), rect().bottomRight());
    band.setColorAt(0, app_style::withOpacity(Qt::white, 0));
    band.setColorAt(0.5, app_style::withOpacity(Qt::white, _hovered ? 0.2 : 0.12));
    band.setColorAt(1, app_style::withOpacity(Qt::white, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawPolygon(sweepBand(_progress, size()));
    painter.restore();
  }
  painter.setPen(QPen(_hovered ? app_style::withOpacity(_accent, 0.9) : app_style::withOpacity(Qt::white, 0.18), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
}
