// The one-pixel black rule between the regions of a tool page.
#pragma once

#include <QWidget>

#include "app_export.h"

APP_EXPORT QWidget* blackLine(Qt::Orientation orientation, QWidget* parent = nullptr);
