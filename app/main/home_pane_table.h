// The home frame's panes by rail index: each tool's pane builder joins the table, and the factory the home
// frame asks builds the pane of an index from its entry (nothing for an index no tool has filled).
#pragma once

#include <map>

#include "app_export.h"
#include "page/home/custom_app_nav_pane.h"

using HomePaneTable = std::map<int, HomePaneBuilder>;

APP_EXPORT HomePaneFactory homePanesByIndex(HomePaneTable table);
