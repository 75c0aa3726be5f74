// Where the installed program keeps its read-only resources: <prefix>/share/vexilo_ai, found from the
// running executable (<prefix>/bin) as "../share/vexilo_ai". Tests install their own folder.
#pragma once

#include <QString>

#include "app_export.h"

class APP_EXPORT AppInstallPaths {
 public:
  virtual ~AppInstallPaths() = default;

  // The resources folder, normalised; it need not exist (a build tree has none).
  virtual QString resourcesFolder() const;

  // The process-wide provider: the executable's unless a test installed another.
  static const AppInstallPaths& current();
};

// Installs a provider for the life of this object (tests), restoring the previous one afterwards.
class APP_EXPORT ScopedAppInstallPaths {
 public:
  explicit ScopedAppInstallPaths(const AppInstallPaths& paths);
  ~ScopedAppInstallPaths();
  ScopedAppInstallPaths(const ScopedAppInstallPaths&) = delete;
  ScopedAppInstallPaths& operator=(const ScopedAppInstallPaths&) = delete;

 private:
  const AppInstallPaths* _previous;
};
