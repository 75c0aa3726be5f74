// The create dialog's "检测设置" section: a header that folds the settings form away and back (open at
// first; folding hides the form without discarding its edits), in a box that scrolls without bars.
#pragma once

#include <QWidget>

#include <memory>

#include "app_export.h"

class SpSmartPickSettingsForm;

inline constexpr int kSpCreateDialogWidth = 480;

// The section over `form`; its header button is named "spSettingsFold".
APP_EXPORT std::unique_ptr<QWidget> spCollapsibleSettings(std::unique_ptr<SpSmartPickSettingsForm> form);
