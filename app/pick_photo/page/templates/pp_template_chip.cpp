/*
 * Measures the label once in the constructor to fix the chip's size, then paints the pill from the
 * selected and hovered states. The selection never changes in a living chip, so the owner builds a
 * new one to show another.
 */
#include "pick_photo/page/templates/pp_template_chip.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include "page/component/common/app_style.h"

PpTemplateChip::PpTemplateChip(const QString& label, bool selected, std::function<void()> onTap,
                               std::vector<PpMenuAction> menu, QWidget* parent)
    : PpHoverTapWidget(std::move(onTap), parent), _label(label), _selected(selected), _menu(std::move(menu)) {
  QFont small = font();
  small.setPointSize(11);
  setFont(small);
  // Must follow setFont, as sizeHint measures with the widget's font.
  setFixedSize(sizeHint());
}

QMenu* PpTemplateChip::openMenu() const { return _open; }

QSize PpTemplateChip::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(_label) + 28, metrics.height() + 12};
}

void PpTemplateChip::contextMenuEvent(QContextMenuEvent* event) {
  // Accepted even without a menu, so the right click does not pass on to the parent.
  event->accept();
  if (!_menu.empty()) _open = ppPopupActionMenu(this, _menu, event->globalPos());
}

void PpTemplateChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor green = QColor::fromRgba(app_style::kAccentGreen);
  // The half-pixel inset keeps the one-pixel border inside the widget and on whole pixels.
  const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = _selected ? QColor(green.red(), green.green(), green.blue(), 30)
                          : QColor(255, 255, 255, hovered() ? 26 : 10);
  painter.setBrush(fill);
  painter.setPen(QPen(_selected ? green : QColor(255, 255, 255, 40), 1));
  painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  painter.setPen(_selected ? green : QColor(255, 255, 255, 220));
  painter.drawText(pill, Qt::AlignCenter, _label);
}
