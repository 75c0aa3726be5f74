/*
 * Shrinks a window frame and shifts it into a given area, leaving it unchanged when that area is
 * invalid.
 */
#include "page/component/window/window_frame_fit.h"

#include <algorithm>

QRect fitFrameInto(QRect frame, QRect available) {
  if (!available.isValid()) return frame;
  frame.setSize(frame.size().boundedTo(available.size()));
  // QRect's right() is left + width - 1, hence the + 1: in an area from 0 to 1919, an 800 wide
  // frame at 1500 moves to 1120.
  const int left = std::max(available.left(), std::min(frame.left(), available.right() - frame.width() + 1));
  const int top = std::max(available.top(), std::min(frame.top(), available.bottom() - frame.height() + 1));
  frame.moveTopLeft({left, top});
  return frame;
}
