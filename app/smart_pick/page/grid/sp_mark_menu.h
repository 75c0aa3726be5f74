// The mark menu of one photo: the five issue kinds as toggles, each ticked while the photo has that issue
// from the manual or the AI mark. Ticking sets the manual mark; unticking clears both marks of that kind.
#pragma once

#include <QPoint>

#include <cstdint>
#include <vector>

#include "app_export.h"
#include "page/component/common/menu_entry.h"

class AppFlyoutController;
class DetachedTasks;
class QMenu;
class QWidget;
class SpProjectDetailController;

enum class SpMarkMenuOrigin { pointer, moreButton };

// Empty when the photo is no longer among the controller's photos. The writes the items start are kept in
// `tasks`, which must outlive the menu.
APP_EXPORT std::vector<MenuEntry> spMarkMenuEntries(SpProjectDetailController& controller, std::int64_t photoId,
                                                    DetachedTasks& tasks);

// Opens the photo's mark menu with its top left at `globalPos` over the window of `anchor`; the page
// darkens by 10 % (12 % for the "more" button's menu). Nothing opens for a photo that has left the project.
APP_EXPORT QMenu* showSpMarkMenu(AppFlyoutController& flyout, QWidget* anchor, QPoint globalPos,
                                 SpProjectDetailController& controller, std::int64_t photoId,
                                 DetachedTasks& tasks, SpMarkMenuOrigin origin);
