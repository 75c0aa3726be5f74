// What the project page's title bar offers for the controller's state: with no photos only the name; with
// photos the display and settings buttons (the settings refused while a pick runs), the filter row once a
// mark exists or a session has started, and the action group of the session state.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app_export.h"
#include "smart_pick/data/sp_project.h"

class SpProjectDetailController;

enum class SpTitleAction { startPick, stopPick, reanalyze, exportPhotos };

struct SpTitleBarModel {
  bool showsTools = false;  // the display-options and detection-settings buttons and the slider
  QString settingsTooltip;
  bool settingsRefused = false;  // the button shows an info bar instead of the dialog
  bool showsFilterRow = false;
  QStringList filterItems;  // "全部 (n)" … in the order of SpPhotoFilterKind
  QString status;           // the action group's text
  std::vector<SpTitleAction> actions;
};

APP_EXPORT QString spFilterKindLabel(SpPhotoFilterKind kind);
APP_EXPORT SpTitleBarModel spTitleBarModel(const SpProjectDetailController& controller);
