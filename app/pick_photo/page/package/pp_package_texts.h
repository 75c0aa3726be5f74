// How the pick page writes an amount ("¥" and the yuan figure) and fits a package name on two lines.
#pragma once

#include <QFontMetrics>
#include <QString>

#include <cstdint>

#include "app_export.h"

APP_EXPORT QString ppYuanText(std::int64_t cents);
// The text on at most two lines of the width, the second cut with an ellipsis.
APP_EXPORT QString ppTwoLineText(const QString& text, const QFontMetrics& metrics, int width);
