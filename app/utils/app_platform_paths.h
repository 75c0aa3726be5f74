// Where the system keeps the user's documents and the app's own data (XDG through QStandardPaths). Tests
// install their own folders.
#pragma once

#include <QString>

#include <expected>

#include "app_export.h"

class APP_EXPORT AppPlatformPaths {
 public:
  virtual ~AppPlatformPaths() = default;

  // The user's documents folder, or the reason there is none.
  virtual std::expected<QString, QString> documentsFolder() const;
  // The app's own data folder (the one that holds the settings store and the reset marker).
  virtual std::expected<QString, QString> applicationSupportFolder() const;

  // The process-wide provider: the system's unless a test installed another.
  static const AppPlatformPaths& current();
};

// Installs a provider for the life of this object (tests), restoring the previous one afterwards.
class APP_EXPORT ScopedAppPlatformPaths {
 public:
  explicit ScopedAppPlatformPaths(const AppPlatformPaths& paths);
  ~ScopedAppPlatformPaths();
  ScopedAppPlatformPaths(const ScopedAppPlatformPaths&) = delete;
  ScopedAppPlatformPaths& operator=(const ScopedAppPlatformPaths&) = delete;

 private:
  const AppPlatformPaths* _previous;
};

// The usual textual normalisation: redundant separators, "." and ".." resolved, no trailing separator.
APP_EXPORT QString normalizeAppPath(const QString& path);
