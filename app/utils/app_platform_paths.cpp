/*
 * Qt answers an unknown location with an empty string, which the folder getters turn into an error
 * text. They are reached through one process-wide provider pointer, which a scoped object swaps
 * while it lives.
 */
#include "utils/app_platform_paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

std::expected<QString, QString> writableLocation(QStandardPaths::StandardLocation location, const char* what) {
  const QString path = QStandardPaths::writableLocation(location);
  if (path.isEmpty()) return std::unexpected(QStringLiteral("the system names no %1 folder").arg(QLatin1String(what)));
  return path;
}

// Returns the pointer itself by reference, so that the scoped object can exchange it in place.
const AppPlatformPaths*& activePlatformPaths() {
  static const AppPlatformPaths systemPaths;
  static const AppPlatformPaths* installed = &systemPaths;
  return installed;
}

}  // namespace

std::expected<QString, QString> AppPlatformPaths::documentsFolder() const {
  return writableLocation(QStandardPaths::DocumentsLocation, "documents");
}

std::expected<QString, QString> AppPlatformPaths::applicationSupportFolder() const {
  return writableLocation(QStandardPaths::AppDataLocation, "application data");
}

const AppPlatformPaths& AppPlatformPaths::current() { return *activePlatformPaths(); }

// Only the address is kept, so `paths` must outlive this object.
ScopedAppPlatformPaths::ScopedAppPlatformPaths(const AppPlatformPaths& paths)
    : _previous(std::exchange(activePlatformPaths(), &paths)) {}

// Nested scopes must end in reverse order, or an outer provider is put back too early.
ScopedAppPlatformPaths::~ScopedAppPlatformPaths() { activePlatformPaths() = _previous; }

QString normalizeAppPath(const QString& path) {
  if (path.isEmpty()) return path;
  // Works on the text alone: "/a//b/../c/" becomes "/a/c".
  return QDir::cleanPath(path);
}
