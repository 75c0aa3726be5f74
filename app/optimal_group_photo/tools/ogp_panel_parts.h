// Pieces the retouch tools' panels share: a one-pixel divider in white at a given opacity.
#pragma once

#include <QWidget>

#include "app_export.h"

APP_EXPORT QWidget* ogpPanelDivider(QWidget* parent, double whiteAlpha);
