/*
 * Finds the visible menu bar that carries the 功能 menu, clicks its title, waits until the popup is
 * showing and the screen is still, then clicks the entry whose text equals the one asked for. Each
 * stage hands its error straight back, so a click is not sent to a screen that did not arrive.
 */
#include "feature_menu_input.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <utility>

#include "page/home/app_menu_bar.h"
#include "event_loop_wait.h"
#include "still_screen.h"
#include "user_input.h"

std::expected<void, QString> pickFeatureMenuItem(QWidget& window, const QString& item, std::chrono::milliseconds safety) {
  // Looked up again at each use rather than kept, since the bar may be replaced while a wait runs
  // the event loop. A hidden bar, or an action without a menu, is passed over.
  const auto featureMenu = [&window]() -> std::pair<AppMenuBar*, QAction*> {
    for (AppMenuBar* shown : window.findChildren<AppMenuBar*>()) {
      for (QAction* action : shown->actions())
        if (shown->isVisible() && action->text() == QStringLiteral("功能") && action->menu() != nullptr) return {shown, action};
    }
    return {nullptr, nullptr};
  };
  if (auto listed = waitUntil([&] { return featureMenu().first != nullptr; }, safety, QStringLiteral("the menu bar's 功能 menu"));
      !listed)
    return listed;
  if (const auto still = waitForStillScreen(window, safety, QStringLiteral("the menu bar's 功能 menu")); !still)
    return std::unexpected(still.error());
  QMenu* menu = nullptr;
  {
    const auto [bar, feature] = featureMenu();
    if (auto opened = clickAsUserWhenFree(*bar, safety, bar->actionGeometry(feature).center()); !opened) return opened;
  }
  const auto menuShown = [&] {
    const auto [bar, feature] = featureMenu();
    menu = feature != nullptr && feature->menu()->isVisible() ? feature->menu() : nullptr;
    return menu != nullptr;
  };
  if (auto shown = waitUntil(menuShown, safety, QStringLiteral("the 功能 menu")); !shown) return shown;
  if (const auto still = waitForStillScreen(window, safety, QStringLiteral("the open 功能 menu")); !still)
    return std::unexpected(still.error());
  QAction* tool = nullptr;
  // The loop has no early exit, so of two entries with the same text the later one is clicked.
  for (QAction* action : menu->actions())
    if (action->text() == item) tool = action;
  if (tool == nullptr) return std::unexpected(QStringLiteral("the 功能 menu has no %1").arg(item));
  return clickAsUser(*menu, menu->actionGeometry(tool).center());
}
