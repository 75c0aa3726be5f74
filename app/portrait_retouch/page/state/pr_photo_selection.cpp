/*
 * Works out the current photo and the other selected ones after a tap or select-all, and which
 * photos a delete covers. Each function leaves its input untouched and returns a new value; the
 * current photo must stay out of the selected set.
 */
#include "portrait_retouch/page/state/pr_photo_selection.h"

#include <algorithm>
#include <numeric>

namespace {

// The current photo stays the anchor and the old selection is dropped: current 5, index 2 gives
// {2, 3, 4}.
PrSelection rangeFromCurrent(const PrSelection& selection, int index) {
  PrSelection next{selection.current, {}};
  for (int i = std::min(index, selection.current); i <= std::max(index, selection.current); ++i) {
    if (i != selection.current) next.selected.insert(i);
  }
  return next;
}

PrSelection toggled(const PrSelection& selection, int index) {
  PrSelection next = selection;
  if (index == selection.current) {
    if (next.selected.empty()) return next;
    // The lowest selected index takes over: current 6 with {1, 4} becomes current 1 with {4}.
    next.current = *next.selected.begin();
    next.selected.erase(next.selected.begin());
    return next;
  }
  if (!next.selected.erase(index)) next.selected.insert(index);
  return next;
}

PrSelection plainClick(const PrSelection& selection, int index) {
  if (index == selection.current) return selection;
  PrSelection next{index, {}};
  // A click inside the selection keeps the group: current 2 with {4, 7}, index 4 gives current 4
  // with {2, 7}.
  if (selection.selected.contains(index)) {
    next.selected = selection.selected;
    next.selected.erase(index);
    next.selected.insert(selection.current);
  }
  return next;
}

}  // namespace

PrSelection prSelectionAfterTap(const PrSelection& selection, int index, PrTapKeys keys) {
  // Shift wins when both keys are held.
  if (keys.shift) return rangeFromCurrent(selection, index);
  if (keys.control) return toggled(selection, index);
  return plainClick(selection, index);
}

std::optional<PrSelection> prSelectAll(const PrSelection& selection, int photoCount,
                                       const std::optional<std::vector<int>>& visibleOrder) {
  if (photoCount <= 0) return std::nullopt;
  std::vector<int> order;
  if (visibleOrder) {
    order = *visibleOrder;
  } else {
    order.resize(static_cast<std::size_t>(photoCount));
    std::iota(order.begin(), order.end(), 0);
  }
  if (order.empty()) return std::nullopt;
  // A current photo outside the visible order gives way to the first visible one.
  const bool keepsCurrent = std::ranges::find(order, selection.current) != order.end();
  PrSelection next{keepsCurrent ? selection.current : order.front(), {}};
  for (int i : order) {
    if (i != next.current) next.selected.insert(i);
  }
  return next;
}

std::vector<int> prDeleteTargets(const PrSelection& selection, int index) {
  if (index != selection.current && !selection.selected.contains(index)) return {index};
  // No index appears twice, since the set excludes the current photo.
  std::vector<int> targets{selection.current};
  targets.insert(targets.end(), selection.selected.begin(), selection.selected.end());
  return targets;
}
