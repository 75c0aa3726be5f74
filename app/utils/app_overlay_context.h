// The home frame's widget, through which code without a widget of its own (controllers, services) shows
// info bars, dialogs and the loading overlay. None before the home frame registers it (splash screen,
// sign-in page) and none once that widget is gone.
#pragma once

#include <QWidget>

#include "app_export.h"

// The home frame registers itself each time it is built, replacing the previous one.
APP_EXPORT void registerAppOverlayContext(QWidget* homeFrame);
// The registered widget while it exists, else nullptr.
APP_EXPORT QWidget* appOverlayContext();
// The device pixel ratio of the registered widget, else 1.
APP_EXPORT qreal appOverlayPixelRatio();
