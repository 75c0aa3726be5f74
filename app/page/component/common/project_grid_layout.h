// The column arithmetic of the project card grid: as many columns of at least 200 as fit, cards keeping
// their proportions, and a change of column count adopted once per frame.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"

struct ProjectGridMetrics {
  static constexpr double kMinItemWidth = 200;
  static constexpr double kSpacing = 20;
  static constexpr double kPaddingLeft = 20;
  static constexpr double kPaddingRight = 20;
  static constexpr double kPaddingBottom = 20;
};

struct ProjectGridLayout {
  int columns = 1;
  double aspectRatio = 1;  // width / height of a card

  bool operator==(const ProjectGridLayout&) const = default;
};

struct ProjectGridMeasure {
  ProjectGridLayout layout;
  double cellWidth = 0;
  double rowHeight = 0;  // the height of one card at that width
};

// For the width inside the padding; `itemHeight` is the height of a card that is 200 wide.
APP_EXPORT ProjectGridMeasure measureProjectGrid(double availableWidth, double itemHeight);
// The width inside the padding of a grid offered `width`, never negative.
APP_EXPORT double projectGridAvailableWidth(double width);
// The identity of a grid: a change of either makes a fresh grid with its scroll position reset.
APP_EXPORT QString projectGridKey(int columns, int itemCount);

// Which layout the grid shows: the first at once, a different column count at the end of the frame (the
// last one offered within that frame wins), the same column count never.
class APP_EXPORT ProjectGridLayoutScheduler {
 public:
  enum class Offer { AdoptedNow, Pending, Dropped };

  Offer offer(const ProjectGridLayout& layout);
  // At the end of the frame: true when the pending layout replaced the current one.
  bool flushPending();

  const std::optional<ProjectGridLayout>& current() const { return _current; }
  const std::optional<ProjectGridLayout>& pending() const { return _pending; }

 private:
  std::optional<ProjectGridLayout> _current;
  std::optional<ProjectGridLayout> _pending;
};
