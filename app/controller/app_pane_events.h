// The home frame's panes as telemetry knows them: entering pane i records "<name>_enter" with module
// code <name>. The other tools pane (6) has no name and records nothing.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"

inline constexpr int kHomePaneCount = 9;
inline constexpr int kToolsPaneIndex = 6;

APP_EXPORT std::optional<QString> paneEventName(int paneIndex);
