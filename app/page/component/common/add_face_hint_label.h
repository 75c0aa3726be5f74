// The small dark hint label of the add-face overlays.
#pragma once

#include <QLabel>

#include "app_export.h"

APP_EXPORT QLabel* makeAddFaceHintLabel(const QString& text, QWidget* parent);
