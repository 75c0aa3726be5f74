// Each photo's adjustments in its sidecar "<project>/xmp/<photo id>.xmp". Files are read, parsed and written
// on a worker thread; a missing or unreadable sidecar stands for the initial state.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"

struct PrSidecarWrite {
  std::int64_t imageId = 0;
  PrAdjustStatePtr state;
};

struct PrSidecarBatchResult {
  int saved = 0;                   // the first `saved` writes are on disk
  std::optional<QString> failure;  // why the next one is not
};

class APP_EXPORT PrXmpUtil {
 public:
  PrXmpUtil() = delete;

  static QString xmpDir(const QString& projectPath);
  static QString xmpPath(const QString& projectPath, std::int64_t imageId);

  static QCoro::Task<PrAdjustStatePtr> load(QString projectPath, std::int64_t imageId);
  // The sidecars of many photos, in the order of the ids, read and parsed at once on the workers.
  static QCoro::Task<std::vector<PrAdjustStatePtr>> loadAll(QString projectPath, std::vector<std::int64_t> imageIds);
  // Writes beside the sidecar and renames over it, so a crash or a full disk leaves the old file whole.
  // A failure to create the folder or write the file fails the task (AppFileSystemException).
  static QCoro::Task<> save(QString projectPath, std::int64_t imageId, PrAdjustStatePtr state);
  // Many sidecars as one batch: every text written and synced to its own staging file at once on the workers,
  // then the staging files renamed over their sidecars in the given order up to the first that could not be
  // written or placed (it and those after it keep their old sidecars), and the folder synced once for the
  // renames. Failures come back in the result, never thrown.
  static QCoro::Task<PrSidecarBatchResult> saveAll(QString projectPath, std::vector<PrSidecarWrite> writes);
  // No sidecar is no error.
  static QCoro::Task<> remove(QString projectPath, std::int64_t imageId);
};
