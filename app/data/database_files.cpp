/*
 * Treats a SQLite database as its main file plus two companions and copies or deletes them
 * together. Copying stops at the first failure, while deleting goes on to the remaining files.
 */
#include "data/database_files.h"

#include <QFileInfo>

std::array<QString, 3> databaseSnapshotFiles(const QString& mainPath) {
  return {mainPath, mainPath + QStringLiteral("-wal"), mainPath + QStringLiteral("-shm")};
}

QString databaseFolderOf(const QString& databasePath) { return QFileInfo(databasePath).absolutePath(); }

AppFsResult<void> copyDatabaseSnapshot(DatabaseFileSystem& fs, const QString& from, const QString& to) {
  const std::array<QString, 3> sources = databaseSnapshotFiles(from);
  const std::array<QString, 3> targets = databaseSnapshotFiles(to);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // Index 0, the main file, is not checked, so its absence is left to copyFile to report; a
    // missing companion is normal.
    if (i > 0 && !fs.isFile(sources[i])) continue;
    if (auto copied = fs.copyFile(sources[i], targets[i]); !copied) return copied;
  }
  return {};
}

AppFsResult<void> deleteFileWithRetries(DatabaseFileSystem& fs, const QString& path,
                                        const DatabaseRetryPause& pause) {
  constexpr int kAttempts = 5;
  AppFsResult<void> outcome;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // Checked before each try, so a file that vanished during a pause counts as deleted.
    if (!fs.exists(path)) return {};
    outcome = fs.removeFile(path);
    if (outcome) return outcome;
    // The fifth failure returns without a pause, so a stuck file costs 800 ms of waiting in all.
    if (attempt < kAttempts) pause(std::chrono::milliseconds(80 * attempt));
  }
  return outcome;
}

AppFsResult<void> deleteDatabaseSnapshot(DatabaseFileSystem& fs, const QString& mainPath,
                                         const DatabaseRetryPause& pause) {
  AppFsResult<void> outcome;
  for (const QString& path : databaseSnapshotFiles(mainPath)) {
    // A later success does not clear an earlier failure: if "-wal" fails and "-shm" goes, the
    // "-wal" error is returned.
    if (auto deleted = deleteFileWithRetries(fs, path, pause); !deleted) outcome = deleted;
  }
  return outcome;
}
