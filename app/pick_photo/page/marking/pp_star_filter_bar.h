// The bar under the pick page's title bar in star mode that narrows the grid to a star rating and a flag:
// the compare mode, five stars, the three flag filters, the count of photos that pass and "清空筛选". It
// shows what its reader gives and is rebuilt on every update of the pick page's controller.
#pragma once

#include <QFrame>

#include <functional>

#include "app_export.h"

struct PpStarFlagLook;

// The controller's filter and its counts.
struct PpStarFilterView {
  int starValue = 0;    // 0 no star filter, else 1..5
  int compareMode = 0;  // 0 大于等于, 1 小于等于, 2 等于
  int flagFilter = 0;   // 0 none, 1 flag ✓, 2 flag ✗, 3 no flag
  int passingCount = 0;
  int totalCount = 0;
};

struct PpStarFilterActions {
  std::function<void(int)> changeStarCompare;
  std::function<void(int)> changeStarFilter;
  std::function<void(int)> changeFlagFilter;
  std::function<void()> clearStarFilter;
};

class APP_EXPORT PpStarFilterBar : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kHeight = 40;

  PpStarFilterBar(std::function<PpStarFilterView()> view, PpStarFilterActions actions, QWidget* parent = nullptr);

  void rebuild();

 private:
  QWidget* _buildRow(const PpStarFilterView& view);

  std::function<PpStarFilterView()> _view;
  PpStarFilterActions _actions;
  QWidget* _row = nullptr;
};

// The compare mode's drop-down ("大于等于", "小于等于", "等于") with a check at `mode`; a choice reports its index.
APP_EXPORT QWidget* ppStarCompareDropDown(int mode, const std::function<void(int)>& choose);
// The stars and the three flag filters (no flag, ✓, ✗) as the filters draw them.
APP_EXPORT PpStarFlagLook ppStarFilterLook();
