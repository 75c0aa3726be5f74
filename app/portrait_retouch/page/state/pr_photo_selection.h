// The photo list's selection: the current photo plus the other selected ones, as indices in project order.
// Shift takes a range in project order (it can reach photos the list sorts elsewhere or hides), Ctrl toggles
// one photo, a plain click moves the current photo and keeps a group it lands in.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include "app_export.h"

struct PrSelection {
  int current = 0;
  std::set<int> selected;  // without the current photo

  bool operator==(const PrSelection&) const = default;
};

struct PrTapKeys {
  bool shift = false;
  bool control = false;  // Ctrl, standing for the other platform's Cmd
};

APP_EXPORT PrSelection prSelectionAfterTap(const PrSelection& selection, int index, PrTapKeys keys);
// Every visible photo; none when nothing is visible. Without a reported order every photo is visible.
APP_EXPORT std::optional<PrSelection> prSelectAll(const PrSelection& selection, int photoCount,
                                                  const std::optional<std::vector<int>>& visibleOrder);
// The photos a delete from `index`'s menu removes: the whole selection when it holds `index`, else that one.
APP_EXPORT std::vector<int> prDeleteTargets(const PrSelection& selection, int index);
