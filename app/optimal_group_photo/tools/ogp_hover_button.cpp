/*
 * Mirrors enter and leave events into a flag, set before hoverChanged goes out so that a slot
 * reading hovered() gets the new state.
 */
#include "optimal_group_photo/tools/ogp_hover_button.h"

OgpHoverButton::OgpHoverButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void OgpHoverButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  _hovered = true;
  update();
  Q_EMIT hoverChanged(true);
}

void OgpHoverButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  _hovered = false;
  update();
  Q_EMIT hoverChanged(false);
}
