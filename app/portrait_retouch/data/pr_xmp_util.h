// Each photo's adjustments in its sidecar "<project>/xmp/<photo id>.xmp". Files are read, parsed and written
// on a worker thread; a missing or unreadable sidecar stands for the initial state.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"

class APP_EXPORT PrXmpUtil {
 public:
  PrXmpUtil() = delete;

  static QString xmpDir(const QString& projectPath);
  static QString xmpPath(const QString& projectPath, std::int64_t imageId);

  static QCoro::Task<PrAdjustStatePtr> load(QString projectPath, std::int64_t imageId);
  // Writes beside the sidecar and renames over it, so a crash or a full disk leaves the old file whole.
  // A failure to create the folder or write the file fails the task (AppFileSystemException).
  static QCoro::Task<> save(QString projectPath, std::int64_t imageId, PrAdjustStatePtr state);
  // No sidecar is no error.
  static QCoro::Task<> remove(QString projectPath, std::int64_t imageId);
};
