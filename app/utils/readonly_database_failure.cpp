#include "utils/readonly_database_failure.h"

#include <array>

bool isReadonlyDatabaseError(const QString& text) {
  static constexpr std::array<QLatin1StringView, 5> kMarkers = {
      QLatin1StringView("readonly database"), QLatin1StringView("read only database"),
      QLatin1StringView("read-only database"), QLatin1StringView("code 776"), QLatin1StringView("sqlite_error: 776")};
  const QString lowered = text.toLower();
  for (const QLatin1StringView marker : kMarkers) {
    if (lowered.contains(marker)) return true;
  }
  return false;
}

bool isReadonlyDatabaseFailure(const std::exception& error) {
  return isReadonlyDatabaseError(QString::fromUtf8(error.what()).trimmed());
}
