/*
 * Keeps a list of entry widgets and works out a viewport mask from their geometry whenever
 * something moves: new entries, an entry's own move or resize, a viewport resize or a scroll. The
 * wheel handler only sets the scroll bar's value; the scroll that follows brings the mask up to
 * date. Which entries are shown is not cached but measured again on each call.
 */
#include "page/home/rail_scroll_area.h"

#include <QEvent>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

RailScrollArea::RailScrollArea(QWidget* parent) : QScrollArea(parent) {}

void RailScrollArea::setEntries(std::vector<QWidget*> entries, std::vector<QWidget*> stopAt, int topGap) {
  // The entries of the previous call must still exist here, as each is dereferenced to take the
  // filter off.
  for (QWidget* entry : _entries) entry->removeEventFilter(this);
  _entries = std::move(entries);
  _stopAt = std::move(stopAt);
  _topGap = topGap;
  // An entry moves or grows when the rail is laid out again.
  for (QWidget* entry : _entries) entry->installEventFilter(this);
  updateMask();
}

QRect RailScrollArea::entryInViewport(const QWidget* entry) const {
  // Scrolling moves the scrolled widget to a negative position: scrolled by 100, an entry at y 150
  // lies at 50 in the viewport.
  return widget() ? entry->geometry().translated(widget()->pos()) : entry->geometry();
}

std::vector<QWidget*> RailScrollArea::shownEntries() const {
  std::vector<QWidget*> shown;
  const QRect visible = viewport()->rect();
  for (QWidget* entry : _entries) {
    if (visible.contains(entryInViewport(entry))) shown.push_back(entry);
  }
  return shown;
}

std::vector<int> RailScrollArea::stops() const {
  const QScrollBar* bar = verticalScrollBar();
  std::vector<int> stops{bar->minimum(), bar->maximum()};
  for (const QWidget* entry : _stopAt) {
    const int start = entry->y() - _topGap;
    // With a gap of 8 and a range of 0 to 100, entries at y 8, 80 and 152 start at 0, 72 and 144;
    // only 72 is added, which gives 0, 72, 100.
    if (start > bar->minimum() && start < bar->maximum()) stops.push_back(start);
  }
  std::ranges::sort(stops);
  const auto [first, last] = std::ranges::unique(stops);
  stops.erase(first, last);
  return stops;
}

void RailScrollArea::updateMask() {
  const std::vector<QWidget*> shown = shownEntries();
  if (shown.size() == _entries.size()) {
    viewport()->clearMask();
    return;
  }
  if (shown.empty()) {
    // One pixel outside the viewport, since setting an empty region would remove the mask.
    viewport()->setMask(QRegion(-1, -1, 1, 1));  // not even one entry fits: draw none rather than a part
    return;
  }
  // The entries shown follow one another: one band from the first one's top to the last one's bottom.
  const int top = entryInViewport(shown.front()).top();
  const int bottom = entryInViewport(shown.back()).bottom();
  viewport()->setMask(QRegion(0, top, viewport()->width(), bottom - top + 1));
}

bool RailScrollArea::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) updateMask();
  return QScrollArea::eventFilter(watched, event);
}

void RailScrollArea::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  updateMask();
}

void RailScrollArea::scrollContentsBy(int dx, int dy) {
  // The base call moves the widget whose position entryInViewport() reads, so the mask has to come
  // after it.
  QScrollArea::scrollContentsBy(dx, dy);
  updateMask();
}

void RailScrollArea::wheelEvent(QWheelEvent* event) {
  _wheelRest += event->angleDelta().y();
  const int notches = _wheelRest / kWheelNotch;
  // Small deltas add up: 50 three times makes one notch and leaves 30. Division and remainder
  // round toward zero, so the rest keeps its sign when turning down.
  _wheelRest %= kWheelNotch;
  event->accept();
  if (notches == 0) return;
  const std::vector<int> at = stops();
  QScrollBar* bar = verticalScrollBar();
  int value = bar->value();
  // A turn away from the user (positive) scrolls up, to the previous entry.
  for (int step = 0; step < std::abs(notches); ++step) {
    if (notches > 0) {
      const auto previous = std::ranges::find_if(at.rbegin(), at.rend(), [value](int stop) { return stop < value; });
      if (previous != at.rend()) value = *previous;
    } else {
      const auto next = std::ranges::find_if(at, [value](int stop) { return stop > value; });
      if (next != at.end()) value = *next;
    }
  }
  bar->setValue(value);
}
