// The roster page's one key: a plain Space press (no repeat, no modifier) switches the row lines.
#pragma once

#include <QKeyEvent>

#include "app_export.h"

APP_EXPORT bool gprKeyTogglesRowLines(const QKeyEvent& event);
