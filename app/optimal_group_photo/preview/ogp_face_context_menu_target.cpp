/*
 * Maps pointer events over a face to the callbacks in _actions: a left press becomes either a drag
 * that pans or a tap on release, and a right release builds the menu from the callbacks that are
 * set. _pressAt and _dragging carry the gesture from press through move to release, which clears
 * both. The corner badge is the only thing painted here.
 */
#include "optimal_group_photo/preview/ogp_face_context_menu_target.h"

#include <QMouseEvent>
#include <QPainter>

#include "optimal_group_photo/preview/ogp_corner_badges.h"
#include "page/component/common/app_flyout_controller.h"

namespace {

constexpr double kBadgeInset = 2;
// Measured as horizontal plus vertical distance in global coordinates, so zooming the content does
// not change it.
constexpr double kDragThreshold = 4;

}  // namespace

OgpFaceContextMenuTarget::OgpFaceContextMenuTarget(QWidget* parent)
    : QWidget(parent), _menu(std::make_unique<AppFlyoutController>()) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_NoSystemBackground);
}

OgpFaceContextMenuTarget::~OgpFaceContextMenuTarget() = default;

void OgpFaceContextMenuTarget::setActions(OgpFaceContextMenuTargetActions actions) {
  // Compared before the move overwrites the old actions; the badge flag is the only action field
  // that painting reads.
  const bool badgeChanged = actions.showCornerBadge != _actions.showCornerBadge;
  _actions = std::move(actions);
  if (badgeChanged) update();
}

void OgpFaceContextMenuTarget::setContentSide(double contentSide) {
  _contentSide = contentSide;
  update();
}

QMenu* OgpFaceContextMenuTarget::openMenu() const { return _menu->openMenu(); }

void OgpFaceContextMenuTarget::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (_actions.onHoverEnter) _actions.onHoverEnter();
}

void OgpFaceContextMenuTarget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (_actions.onHoverExit) _actions.onHoverExit();
}

void OgpFaceContextMenuTarget::mousePressEvent(QMouseEvent* event) {
  event->accept();  // opaque to hits: the face takes its clicks
  if (event->button() == Qt::LeftButton) _pressAt = event->globalPosition();
  _dragging = false;
}

void OgpFaceContextMenuTarget::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  // Without onDragPan _dragging stays false, so a press that wanders and is released inside the
  // face still counts as a tap.
  if (!_pressAt || !(event->buttons() & Qt::LeftButton) || !_actions.onDragPan) return;
  const QPointF delta = event->globalPosition() - *_pressAt;
  // Moves of (2, 1) add up to 3 and are held back without moving _pressAt, so the distance
  // accumulates; at (3, 1) the sum is 4 and the pan starts with the whole distance.
  if (!_dragging && delta.manhattanLength() < kDragThreshold) return;
  _dragging = true;
  // The next delta is measured from here, so each call reports only the new movement.
  _pressAt = event->globalPosition();
  _actions.onDragPan(delta);
}

void OgpFaceContextMenuTarget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // The gesture state is cleared before the early return, so a drag or a release outside leaves
  // nothing behind for the next press.
  const bool dragged = std::exchange(_dragging, false);
  _pressAt.reset();
  if (dragged || !rect().contains(event->position().toPoint())) return;
  if (event->button() == Qt::LeftButton && _actions.onTap) _actions.onTap();
  if (event->button() == Qt::RightButton) _onSecondaryTapUp(event->position().toPoint());
}

void OgpFaceContextMenuTarget::_onSecondaryTapUp(QPoint localPosition) {
  if (!hasMenu() || !isVisible()) return;
  std::vector<MenuEntry> entries;
  // Each entry closes the menu before its action runs.
  const auto closingFirst = [menu = _menu.get()](std::function<void()> action) {
    return [menu, action = std::move(action)] {
      menu->dismissIfOpen();
      action();
    };
  };
  // Entries hold copies of the callbacks, so a later setActions does not change a menu already
  // built.
  const auto item = [&](const QString& text, std::function<void()> action) {
    MenuItem entry;
    entry.text = text;
    entry.onPressed = closingFirst(std::move(action));
    entries.push_back(std::move(entry));
  };
  if (_actions.replaced && _actions.onRestore) item(QStringLiteral("还原"), _actions.onRestore);
  if (_actions.onDelete) item(QStringLiteral("删除"), _actions.onDelete);
  _menu->showMenu(this, mapToGlobal(localPosition), entries);
}

void OgpFaceContextMenuTarget::paintEvent(QPaintEvent*) {
  if (!_actions.showCornerBadge || _contentSide <= 0) return;
  QPainter painter(this);
  // For a widget 36 wide and a content side of 48 the scale is 0.75: the badge starts at 48 - 2 -
  // 18 = 28 content units, 21 in the widget, and is 13.5 wide.
  const double scale = width() / _contentSide;
  painter.scale(scale, scale);
  ogpPaintFaceCornerBadge(painter, {_contentSide - kBadgeInset - kOgpFaceCornerBadgeSide, kBadgeInset}, OgpGlyph::edit);
}
