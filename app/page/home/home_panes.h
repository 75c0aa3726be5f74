// The home frame's panes by index as the rail and the menu label them, and the rail's entries from top to
// bottom: pane buttons, dividers and the two tool buttons.
#pragma once

#include <QString>

#include <optional>
#include <span>

#include "page/component/icon_font/icon_names.h"
#include "page/home/home_tools.h"

// Pane index to label, 0 to 8.
QString homePaneLabel(int index);

enum class RailEntryKind { Pane, Tool, Divider };

struct RailEntry {
  RailEntryKind kind;
  int paneIndex = -1;  // for a pane button
  HomeTool tool = HomeTool::FaceRestoration;  // for a tool button
  const char16_t* label = nullptr;
  std::optional<IconNames> iconUnselected;
  std::optional<IconNames> iconSelected;
  bool hotBadge = false;
};

std::span<const RailEntry> homeRailEntries();
