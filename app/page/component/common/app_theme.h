// The one look of the whole app, set on the application once at start-up: the Fusion style, a dark
// palette made of the app's colours, and the app's style sheet for what a palette cannot say.
#pragma once

#include <QPalette>

#include "app_export.h"

class QApplication;

// Every role of every colour group, so that no light default of Qt's shows through.
APP_EXPORT QPalette appPalette();
APP_EXPORT void applyAppTheme(QApplication& application);
