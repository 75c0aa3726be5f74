// The menu of a strip thumbnail: the star rating, one-click best from this photo, reveal and delete.
#pragma once

#include <functional>
#include <vector>

#include "app_export.h"
#include "page/component/common/menu_entry.h"

struct OgpStripTileActions {
  std::function<void(int rating)> onStarRating;  // 0 removes the stars
  std::function<void()> onAutoBest;
  std::function<void()> onReveal;
  std::function<void()> onDelete;
};

// Every item closes the menu before its action runs.
APP_EXPORT std::vector<MenuEntry> ogpStripTileMenu(OgpStripTileActions actions);
