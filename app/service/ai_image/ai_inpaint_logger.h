// The AI repaint's debug log: one line per step, tagged "[AI重绘]". Nothing of it reaches the user, and
// no line carries a key or an Authorization header.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"

namespace AiInpaintLog {
// "[AI重绘] message".
APP_EXPORT void info(const QString& message);
// "[AI重绘] [step]", then the detail and the time in ms joined by " | " when either is given.
APP_EXPORT QString stepLine(const QString& step, const QString& detail = {}, std::optional<qint64> elapsedMs = {});
APP_EXPORT void step(const QString& step, const QString& detail = {}, std::optional<qint64> elapsedMs = {});
// "[AI重绘] [step] 失败: error", then "[AI重绘] " and the stack trace.
APP_EXPORT void error(const QString& step, const QString& error, const QString& stackTrace);
// "512B", "1.5KB", "2.00MB".
APP_EXPORT QString sizeOf(qint64 bytes);
// "(x,y) w×h", whole numbers.
APP_EXPORT QString rectLabel(double x, double y, double width, double height);
}  // namespace AiInpaintLog
