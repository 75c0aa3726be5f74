/*
 * Turns a window frame into a flat JSON object under one settings key and back again, both
 * functions relying on the same five member names.
 */
#include "data/main_window_frame_memory.h"

#include <QJsonObject>

#include "utils/app_key_value_store.h"

std::optional<MainWindowFrame> readMainWindowFrame(const AppKeyValueStore& settings) {
  const std::optional<QJsonValue> stored = settings.read(QLatin1String(kMainWindowFrameKey));
  if (!stored || !stored->isObject()) return std::nullopt;
  const QJsonObject object = stored->toObject();
  const QRect geometry(object.value(QLatin1String("x")).toInt(), object.value(QLatin1String("y")).toInt(),
                       object.value(QLatin1String("width")).toInt(), object.value(QLatin1String("height")).toInt());
  // toInt() gives 0 for a missing or non-numeric member. A stored copy without "width" is
  // therefore rejected here, while one without "x" is accepted with x = 0.
  if (geometry.width() <= 0 || geometry.height() <= 0) return std::nullopt;
  // A missing or non-boolean member reads as false.
  return MainWindowFrame{geometry, object.value(QLatin1String("maximized")).toBool()};
}

void writeMainWindowFrame(AppKeyValueStore& settings, const MainWindowFrame& frame) {
  settings.write(QLatin1String(kMainWindowFrameKey),
                 QJsonObject{{QStringLiteral("x"), frame.geometry.x()},
                             {QStringLiteral("y"), frame.geometry.y()},
                             {QStringLiteral("width"), frame.geometry.width()},
                             {QStringLiteral("height"), frame.geometry.height()},
                             {QStringLiteral("maximized"), frame.maximized}});
}
