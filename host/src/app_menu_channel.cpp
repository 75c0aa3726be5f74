/*
 * Maps the menu's method names to actions on this process's top-level widgets. Commands for a
 * single window use the active one and still succeed when there is none, while the others go
 * through every shown window. Unknown names, compared with case, answer not implemented.
 */
#include "app_menu_channel.h"

#include <QApplication>
#include <QWidget>

#include <functional>

namespace {

// Qt counts a minimised window as visible, so bringing all to the front reaches those too.
void forEachShownWindow(const std::function<void(QWidget&)>& action) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isWindow() && window->isVisible()) action(*window);
}

void toggleMaximized(QWidget& window) {
  if (window.isMaximized()) window.showNormal();
  else window.showMaximized();
}

void bringToFront(QWidget& window) {
  // Raising alone would leave a minimised window minimised, so it is restored first.
  if (window.isMinimized()) window.showNormal();
  window.raise();
  window.activateWindow();
}

}  // namespace

MethodChannels::Handler appMenuHandler() {
  return [](const QString& method, const QVariant&) {
    QWidget* active = QApplication::activeWindow();
    if (method == QLatin1String("hideApp")) {
      forEachShownWindow([](QWidget& window) { window.showMinimized(); });
    } else if (method == QLatin1String("hideOtherApps") || method == QLatin1String("showAllApps")) {
      // Other applications' windows belong to the desktop session.
    } else if (method == QLatin1String("minimizeWindow")) {
      if (active != nullptr) active->showMinimized();
    } else if (method == QLatin1String("zoomWindow")) {
      if (active != nullptr) toggleMaximized(*active);
    } else if (method == QLatin1String("bringAllToFront")) {
      forEachShownWindow(bringToFront);
    } else {
      return MethodReply::notImplemented();
    }
    return MethodReply::success();
  };
}
