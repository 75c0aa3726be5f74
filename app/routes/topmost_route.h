// Whether a view is on the page the user sees on top: not under an open dialog and, when it lies in one
// of the router's pages, on the current one. A view in no route counts as on top.
#pragma once

#include <QWidget>

#include "app_export.h"

class AppRouter;

APP_EXPORT bool isViewOnTopmostRoute(const QWidget* view, const AppRouter* router);
