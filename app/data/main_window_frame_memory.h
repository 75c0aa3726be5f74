// The main window's place and size as the user left them ("mainWindowFrame" in the app's settings), so that
// the home frame opens as it was: maximised, or at the stored geometry brought onto the screen.
#pragma once

#include <QRect>

#include <optional>

#include "app_export.h"

class AppKeyValueStore;

inline constexpr char kMainWindowFrameKey[] = "mainWindowFrame";

struct MainWindowFrame {
  QRect geometry;  // the window's normal geometry, without its decoration; kept when maximised too
  bool maximized = false;
  bool operator==(const MainWindowFrame&) const = default;
};

// None when nothing is stored or the stored value is not a usable frame.
APP_EXPORT std::optional<MainWindowFrame> readMainWindowFrame(const AppKeyValueStore& settings);
APP_EXPORT void writeMainWindowFrame(AppKeyValueStore& settings, const MainWindowFrame& frame);
