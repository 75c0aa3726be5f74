/*
 * Computes columns and card sizes, and holds a changed column count back until flushPending adopts
 * it.
 */
#include "page/component/common/project_grid_layout.h"

#include <algorithm>
#include <cmath>

ProjectGridMeasure measureProjectGrid(double availableWidth, double itemHeight) {
  using M = ProjectGridMetrics;
  // One extra gap makes each column cost 220: a width of 860 gives 880 / 220 = 4 columns of 200,
  // while 859 gives 3. A narrow width still gets 1.
  const int columns =
      std::max(1, static_cast<int>(std::floor((availableWidth + M::kSpacing) / (M::kMinItemWidth + M::kSpacing))));
  const double cellWidth = (availableWidth - (columns - 1) * M::kSpacing) / columns;
  return {{columns, M::kMinItemWidth / itemHeight}, cellWidth, cellWidth * itemHeight / M::kMinItemWidth};
}

double projectGridAvailableWidth(double width) {
  return std::max(0.0, width - ProjectGridMetrics::kPaddingLeft - ProjectGridMetrics::kPaddingRight);
}

QString projectGridKey(int columns, int itemCount) {
  return QStringLiteral("lazy_grid_%1_%2").arg(columns).arg(itemCount);
}

ProjectGridLayoutScheduler::Offer ProjectGridLayoutScheduler::offer(const ProjectGridLayout& layout) {
  if (!_current) {
    _current = layout;
    return Offer::AdoptedNow;
  }
  // Only the column count is compared, so a layout that differs just in aspectRatio is dropped
  // too.
  if (layout.columns == _current->columns) {
    // The width came back within the frame: a change offered earlier in it no longer applies.
    _pending.reset();
    return Offer::Dropped;
  }
  _pending = layout;
  return Offer::Pending;
}

bool ProjectGridLayoutScheduler::flushPending() {
  // Emptied before the tests, so an offer is used up whatever this returns.
  const std::optional<ProjectGridLayout> pending = std::exchange(_pending, std::nullopt);
  if (!pending || !_current || pending->columns == _current->columns) return false;
  _current = pending;
  return true;
}
