/*
 * Chooses a side of the anchor for the popup and then hands the frame to fitFrameInto with the
 * area.
 */
#include "page/component/common/popup_placement.h"

#include <QScreen>
#include <QWidget>

#include "page/component/window/window_frame_fit.h"

QPoint popupTopLeftAtAnchor(QRect anchor, QSize popup, int gap, QRect area) {
  // QRect::bottom() is top + height - 1, hence the + 1: an anchor at y 100, 20 high, with gap 4
  // gives 124.
  QPoint topLeft(anchor.left() + anchor.width() / 2 - popup.width() / 2, anchor.bottom() + 1 + gap);
  if (!area.isValid()) return topLeft;
  const bool roomBelow = topLeft.y() + popup.height() <= area.bottom() + 1;
  const bool roomAbove = anchor.top() - gap - popup.height() >= area.top();
  // With room on neither side the popup stays below.
  if (!roomBelow && roomAbove) topLeft.setY(anchor.top() - gap - popup.height());
  return fitFrameInto(QRect(topLeft, popup), area).topLeft();
}

QPoint screenPopupTopLeftAt(const QWidget& anchor, QSize popup, int gap) {
  const QRect global(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
  const QScreen* screen = anchor.screen();
  return popupTopLeftAtAnchor(global, popup, gap, screen != nullptr ? screen->availableGeometry() : QRect());
}
