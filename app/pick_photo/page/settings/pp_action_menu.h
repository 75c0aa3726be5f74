// The context menus of the pick settings screens: a styled menu of plain items opened at a point. The
// chosen item runs once the menu has closed, on a later turn and only while the menu's owner lives, so that
// it may rebuild the view holding the owner.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "app_export.h"

class QMenu;
class QWidget;

struct PpMenuAction {
  QString text;
  std::function<void()> run;
};

// The open menu; it deletes itself when it closes.
APP_EXPORT QPointer<QMenu> ppPopupActionMenu(QWidget* owner, const std::vector<PpMenuAction>& actions,
                                             QPoint globalPos);
