/*
 * Turns left-button presses into a held state that is published on the event bus and shown by the
 * painted back plate. Press, release and leave handlers all go through _setPressed, which
 * publishes on a change, so a release followed by a leave sends a single false. Hover is tracked
 * apart from the held state and affects painting alone.
 */
#include "portrait_retouch/page/list/pr_show_original_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "page/component/icon_font/icon_font.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "utils/event_bus.h"

namespace {

constexpr double kGlyphSize = 14;

}  // namespace

PrShowOriginalButton::PrShowOriginalButton(EventBus& bus, QWidget* parent) : QWidget(parent), _bus(bus) {
  setFixedSize(kSide, kSide);
  setToolTip(QStringLiteral("按住查看原图"));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

// The widget stays enabled for Qt, so mouse and hover events still arrive and repaint it.
void PrShowOriginalButton::setDisabledFlag(bool disabled) {
  _disabled = disabled;
  setCursor(disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void PrShowOriginalButton::_setPressed(bool pressed) {
  // Compared before the flag is overwritten; a leave without a hold repaints but emits nothing.
  const bool changed = pressed != _pressed;
  _pressed = pressed;
  update();
  if (changed && !_disabled) _bus.emit(QString::fromLatin1(kPrShowOriginal), pressed);
}

void PrShowOriginalButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _setPressed(true);
}

void PrShowOriginalButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _setPressed(false);
}

void PrShowOriginalButton::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  _hovered = true;
  update();
}

void PrShowOriginalButton::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _hovered = false;
  _setPressed(false);
}

void PrShowOriginalButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int alpha = _pressed ? 0 : (_hovered ? 38 : 26);
  QPainterPath back;
  back.addRoundedRect(QRectF(rect()), 2, 2);
  painter.fillPath(back, QColor(255, 255, 255, alpha));
  const QPixmap glyph = IconFont::render(IconNames::qiehuanyuantu,
                                         _hovered ? QStringLiteral("#FFFFFF") : QStringLiteral("#CCCCCC"), kGlyphSize,
                                         devicePixelRatioF());
  // The pixmap's size is in device pixels, so it is divided back for centring: 28 pixels at ratio
  // 2 show as 14 and start at (26 - 14) / 2 = 6.
  const QSizeF shown = QSizeF(glyph.size()) / glyph.devicePixelRatio();
  painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), glyph);
}
