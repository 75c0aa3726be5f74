/*
 * Wraps a child in a clickable card and offers one list of menu entries in two ways: through a
 * button visible while the pointer is over the card, and through a context menu event. Both end in
 * showMenu, which hands the entries to the flyout controller. The hover state drives the button,
 * the hoveredChanged signal and the shade of the background, a picture obtained through
 * sharedDrawnPicture.
 */
#include "page/component/common/container_with_more.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/shared_drawn_picture.h"

namespace {

constexpr int kContainerCornerRadius = 4;
constexpr int kMoreInset = 10;
constexpr int kMoreMenuDrop = 24;
const QColor kMenuBarrier(0, 0, 0, 26);  // black at 10%

}  // namespace

void paintContainerBackground(QPainter& painter, const QRectF& box, bool hovered) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath rounded;
  rounded.addRoundedRect(box, kContainerCornerRadius, kContainerCornerRadius);
  painter.fillPath(rounded, QColor(255, 255, 255, hovered ? 31 : 20));  // white at 12% or 8%
  painter.restore();
}

// The hover state goes in twice: as 1 or 0 it tells the two shared pictures apart, and in the
// closure it picks the shade to draw.
QPixmap containerBackgroundPicture(QSize size, qreal ratio, bool hovered) {
  // The cards of one size share the drawn background.
  return sharedDrawnPicture(
      QStringLiteral("container_with_more"), hovered ? 1 : 0, size, ratio,
      [hovered](QPainter& painter, const QRectF& box) { paintContainerBackground(painter, box, hovered); });
}

ContainerWithMore::ContainerWithMore(std::unique_ptr<QWidget> child, std::function<void()> onTap,
                                     std::vector<MenuEntry> items, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)), _items(std::move(items)) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child.release());
  // Kept out of the layout so that it floats over the child instead of taking room from it;
  // resizeEvent places it.
  _more = new QToolButton(this);
  _more->setText(QStringLiteral("⋯"));
  _more->setFixedSize(24, 24);
  _more->setFocusPolicy(Qt::NoFocus);
  _more->setAccessibleName(QStringLiteral("更多"));
  _more->hide();
  connect(_more, &QToolButton::clicked, this, [this] {
    // The point is in the button's own coordinates. The button is 24 high, so the menu opens at
    // its lower edge.
    showMenu(_more->mapToGlobal(QPoint(0, kMoreMenuDrop)));
  });
}

void ContainerWithMore::showMenu(QPoint globalPos) {
  _flyout.showMenu(this, globalPos, _items, FlyoutOptions{.barrierColor = kMenuBarrier, .dismissWithEsc = true});
}

// With false the card paints nothing of its own, while hovering, clicks and the menu go on
// working.
void ContainerWithMore::setBackgroundDrawn(bool drawn) {
  _backgroundDrawn = drawn;
  update();
}

void ContainerWithMore::_setHovered(bool hovered) {
  // Compared before the assignment, so that the signal is sent only when the state really changes.
  const bool changed = hovered != _hovered;
  _hovered = hovered;
  _more->setVisible(hovered);
  if (hovered) _more->raise();
  if (changed) Q_EMIT hoveredChanged(hovered);
  update();
}

void ContainerWithMore::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  _setHovered(true);
}

void ContainerWithMore::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  _setHovered(false);
}

void ContainerWithMore::mousePressEvent(QMouseEvent* event) {
  // Taken so that the release that completes the click comes here.
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void ContainerWithMore::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the card cancels the click, and without a callback a click does nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
  QWidget::mouseReleaseEvent(event);
}

void ContainerWithMore::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (size().isEmpty()) return;
  showMenu(event->globalPos());
}

void ContainerWithMore::paintEvent(QPaintEvent*) {
  if (!_backgroundDrawn) return;
  const QPixmap background = containerBackgroundPicture(size(), devicePixelRatioF(), _hovered);
  if (!background.isNull()) QPainter(this).drawPixmap(QPointF(0, 0), background);
}

void ContainerWithMore::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the button in the top right corner: in a card 200 wide its left edge is at 200 - 10 - 24
  // = 166.
  _more->move(width() - kMoreInset - _more->width(), kMoreInset);
}
