// The one pre-upgrade backup of the database: a byte-identical copy of the closed file with a meta file,
// its lookup when the live file turns out too new, and its restore in place of the live file.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

#include "app_export.h"
#include "data/database_file_system.h"
#include "data/database_files.h"

struct APP_EXPORT DatabaseBackupInfo {
  int schemaVersion = 0;  // read from the backup file itself
  QString path;
  QDateTime backedUpAt;
  QString appVersion;
};

class APP_EXPORT DatabaseBackupManager {
 public:
  using Clock = std::function<QDateTime()>;

  DatabaseBackupManager(DatabaseFileSystem& fs, DatabaseRetryPause pause, Clock clock);

  // Never throws: a failed backup is logged and the upgrade goes on.
  void backupAtRest(const QString& appVersion, const QString& livePath, int storedVersion);
  // The file's user_version after its own write-ahead log; none when the file does not exist.
  std::optional<int> readEffectiveUserVersion(const QString& path);
  // The backup when its version is one this app supports; never throws.
  std::optional<DatabaseBackupInfo> findBestCompatible(const QString& livePath);
  // Replaces the live file by the backup. The backup is first copied beside the live file and renamed
  // over it, so a failure leaves the live file as it was. Throws DatabaseStateError.
  void restoreToLive(const DatabaseBackupInfo& info, const QString& livePath);
  // Deletes every file directly inside the backup folder; never throws.
  void clearAll(const QString& livePath);

  // The meta file's bytes: compact JSON, keys schemaVersion, backedUpAt, appVersion in this order.
  static QByteArray metaFileContent(int schemaVersion, const QDateTime& backedUpAt, const QString& appVersion);
  // Best effort: a failure is logged.
  static void checkpoint(const QString& path);

 private:
  std::optional<QString> backupFolder(const QString& livePath);
  AppFsResult<void> clearFolder(const QString& folder);
  void copyIntoBackupFolder(const QString& tempPath, const QString& folder, const QString& appVersion,
                            int storedVersion);
  struct Meta {
    QDateTime backedUpAt;
    QString appVersion;
  };
  std::optional<Meta> readMeta(const QString& folder);

  DatabaseFileSystem& _fs;
  DatabaseRetryPause _pause;
  Clock _clock;
};
