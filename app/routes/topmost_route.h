// Whether a view is on the page the user sees on top: not under an open dialog and, when it lies in one
// of the router's pages, on the current one. A view in no route counts as on top.
#pragma once

#include <QWidget>

#include "app_export.h"

class AppRouter;

APP_EXPORT bool isViewOnTopmostRoute(const QWidget* view, const AppRouter* router);

// `deps` whose isTopmost, when none is given, is isViewOnTopmostRoute without a router: the view is on top
// while no dialog covers it.
template <class Deps>
Deps withTopmostDefault(Deps deps) {
  if (!deps.isTopmost) deps.isTopmost = [](const QWidget* view) { return isViewOnTopmostRoute(view, nullptr); };
  return deps;
}
