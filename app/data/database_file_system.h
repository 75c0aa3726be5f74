// The database's file-system seam: the app's seam plus the few operations only the database needs. Tests
// override chosen operations to fail (the test machine runs as root, where permissions cannot).
#pragma once

#include <QDateTime>
#include <QStringList>

#include <optional>

#include "app_export.h"
#include "utils/app_file_system.h"

class APP_EXPORT DatabaseFileSystem : public AppFileSystem {
 public:
  // Opens an existing file for appending and closes it at once: can this process write it?
  virtual AppFsResult<void> probeAppend(const QString& path);
  // Replaces `to` atomically.
  virtual AppFsResult<void> renameFile(const QString& from, const QString& to);
  virtual std::optional<QDateTime> lastModified(const QString& path);
  // Runs a system command as a child process without a shell; its outcome is not examined.
  virtual void runCommand(const QString& program, const QStringList& arguments);
};
