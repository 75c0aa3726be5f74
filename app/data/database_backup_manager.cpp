/*
 * Makes, finds and restores a single copy of the database taken before a schema upgrade. A backup
 * travels from the live file to a temporary snapshot beside it, then into the backup folder, with
 * the meta file written last. A lookup takes the version from the backup database itself and uses
 * the meta file just for the time and the app version. A restore copies the backup beside the live
 * file and renames it over. The files are copied and replaced as plain files, so callers must have
 * closed their own connection to the live database first.
 */
#include "data/database_backup_manager.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "data/database_exceptions.h"
#include "data/database_schema_ladder.h"
#include "data/sqlite_database.h"

namespace {

// Wraps the text in a one-element array and cuts off the brackets again: the text 1.2 becomes
// ["1.2"] and then "1.2", quotes included.
QString jsonString(const QString& text) {
  // QJsonDocument escapes the one value; the object itself is written by hand to keep its key order.
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A connection that lives and dies within one call.
SqliteConnection openOwnConnection(const QString& path) {
  return SqliteConnection::open(path, SqliteConnection::Mode::ReadWrite, SqliteConnection::Sharing::OneThreadAtATime);
}

}  // namespace

DatabaseBackupManager::DatabaseBackupManager(DatabaseFileSystem& fs, DatabaseRetryPause pause, Clock clock)
    : _fs(fs), _pause(std::move(pause)), _clock(std::move(clock)) {}

QByteArray DatabaseBackupManager::metaFileContent(int schemaVersion, const QDateTime& backedUpAt,
                                                  const QString& appVersion) {
  // The two-argument arg call fills %2 and %3 in one pass, so a percent sequence inside the time
  // or the version text is not taken for a placeholder.
  return QStringLiteral("{\"schemaVersion\":%1,\"backedUpAt\":%2,\"appVersion\":%3}")
      .arg(schemaVersion)
      .arg(jsonString(backedUpAt.toLocalTime().toString(Qt::ISODateWithMs)), jsonString(appVersion))
      .toUtf8();
}

// Moves the content of the write-ahead log into the main file and truncates the log. The
// connection is closed on both ways out, before the caller goes on to copy or replace the file.
void DatabaseBackupManager::checkpoint(const QString& path) {
  try {
    SqliteConnection connection = openOwnConnection(path);
    try {
      connection.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const SqliteError&) {
      connection.close();
      throw;
    }
    connection.close();
  } catch (const SqliteError& error) {
    qWarning().noquote() << QStringLiteral("⚠️ WAL checkpoint 跳过 (%1): %2").arg(path, QString::fromUtf8(error.what()));
  }
}

// Creates the folder on demand, so even a lookup can leave an empty one behind; clearAll builds
// the path itself and creates nothing.
std::optional<QString> DatabaseBackupManager::backupFolder(const QString& livePath) {
  const QString folder = QDir(databaseFolderOf(livePath)).filePath(QString::fromLatin1(kDatabaseBackupsFolderName));
  if (auto created = _fs.createDirectories(folder); !created) {
    qWarning().noquote() << QStringLiteral("⚠️ 备份目录不可用 (%1): %2").arg(livePath, created.error().message());
    return std::nullopt;
  }
  return folder;
}

// Deletes direct entries of type File and leaves subfolders alone. It stops at the first failure,
// so some files may already be gone when an error comes back.
AppFsResult<void> DatabaseBackupManager::clearFolder(const QString& folder) {
  AppFsResult<std::vector<AppDirEntry>> entries = _fs.listDirectory(folder);
  if (!entries) return std::unexpected(entries.error());
  for (const AppDirEntry& entry : *entries) {
    if (entry.type != AppEntryType::File) continue;
    if (auto removed = _fs.removeFile(entry.path); !removed) return removed;
  }
  return {};
}

// Once the folder is cleared the previous backup is gone, so this may run only after a complete
// temporary snapshot exists. If writing the meta file fails, the new backup is still found later,
// with the time taken from the database file.
void DatabaseBackupManager::copyIntoBackupFolder(const QString& tempPath, const QString& folder,
                                                 const QString& appVersion, int storedVersion) {
  valueOrThrow(clearFolder(folder));
  const QString backupPath = QDir(folder).filePath(QString::fromLatin1(kDatabaseBackupFileName));
  valueOrThrow(copyDatabaseSnapshot(_fs, tempPath, backupPath));
  const QString metaPath = QDir(folder).filePath(QString::fromLatin1(kDatabaseBackupMetaFileName));
  valueOrThrow(_fs.replaceFile(metaPath, metaFileContent(storedVersion, _clock(), appVersion)));
}

void DatabaseBackupManager::backupAtRest(const QString& appVersion, const QString& livePath, int storedVersion) {
  // Folds the log into the main file before copying. If that was skipped, the snapshot still takes
  // the "-wal" file along.
  checkpoint(livePath);
  const std::optional<QString> folder = backupFolder(livePath);
  if (!folder) return;
  // Lies outside the backup folder, where clearFolder would delete it before it could be copied.
  const QString tempPath =
      QDir(databaseFolderOf(livePath)).filePath(QString::fromLatin1(kDatabaseBackupTempName));
  try {
    // The live file goes to the temporary snapshot first, so an older backup survives a live file that
    // cannot be copied at all.
    valueOrThrow(copyDatabaseSnapshot(_fs, livePath, tempPath));
    copyIntoBackupFolder(tempPath, *folder, appVersion, storedVersion);
  } catch (const AppFileSystemException& error) {
    qWarning().noquote()
        << QStringLiteral("⚠️ 数据库备份失败，继续升级 (%1): %2").arg(livePath, QString::fromUtf8(error.what()));
  }
  // Runs after success and failure alike, so that neither leaves a partial or finished snapshot
  // beside the live file.
  if (auto deleted = deleteDatabaseSnapshot(_fs, tempPath, _pause); !deleted) {
    qWarning().noquote() << QStringLiteral("⚠️ 清理备份临时文件失败 (%1): %2").arg(tempPath, deleted.error().message());
  }
}

// Errors from opening or reading are not caught here; findBestCompatible turns them into "no
// backup".
std::optional<int> DatabaseBackupManager::readEffectiveUserVersion(const QString& path) {
  if (!_fs.isFile(path)) return std::nullopt;
  // Not read-only at open, so that SQLite can apply the file's own write-ahead log.
  SqliteConnection connection = openOwnConnection(path);
  // From here on, SQL on this connection cannot change the database, although the open itself
  // allowed writing.
  connection.execute("PRAGMA query_only = ON");
  const int version = connection.userVersion();
  connection.close();
  return version;
}

// Missing and null fields are filled in, but a field of the wrong type or an unreadable time
// rejects the whole file. So {"appVersion":null} gives the meta file's own modification time and
// an empty version, while {"appVersion":3} gives nothing.
std::optional<DatabaseBackupManager::Meta> DatabaseBackupManager::readMeta(const QString& folder) {
  const QString metaPath = QDir(folder).filePath(QString::fromLatin1(kDatabaseBackupMetaFileName));
  if (!_fs.isFile(metaPath)) return std::nullopt;
  AppFsResult<QByteArray> bytes = _fs.readFile(metaPath);
  if (!bytes) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(*bytes);
  if (!document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  Meta meta;
  const QJsonValue time = object.value(QStringLiteral("backedUpAt"));
  if (!time.isUndefined() && !time.isNull()) {
    if (!time.isString()) return std::nullopt;
    meta.backedUpAt = QDateTime::fromString(time.toString(), Qt::ISODateWithMs);
    if (!meta.backedUpAt.isValid()) return std::nullopt;
  } else {
    meta.backedUpAt = _fs.lastModified(metaPath).value_or(QDateTime());
  }
  const QJsonValue version = object.value(QStringLiteral("appVersion"));
  if (!version.isUndefined() && !version.isNull()) {
    if (!version.isString()) return std::nullopt;
    meta.appVersion = version.toString();
  }
  return meta;
}

std::optional<DatabaseBackupInfo> DatabaseBackupManager::findBestCompatible(const QString& livePath) {
  try {
    const std::optional<QString> folder = backupFolder(livePath);
    if (!folder) return std::nullopt;
    const QString backupPath = QDir(*folder).filePath(QString::fromLatin1(kDatabaseBackupFileName));
    if (!_fs.isFile(backupPath)) return std::nullopt;
    const std::optional<int> version = readEffectiveUserVersion(backupPath);
    // An equal version passes: if the app supports 7, backups at 5 and 7 are offered and one at 8
    // is not.
    if (!version || *version > DatabaseSchema::kCurrentVersion) return std::nullopt;
    // The meta file is optional. Without a usable one the backup is still offered, with its own
    // modification time and an empty app version.
    const std::optional<Meta> meta = readMeta(*folder);
    DatabaseBackupInfo info;
    info.schemaVersion = *version;
    info.path = backupPath;
    info.backedUpAt = meta ? meta->backedUpAt : _fs.lastModified(backupPath).value_or(QDateTime());
    info.appVersion = meta ? meta->appVersion : QString();
    return info;
  } catch (const std::exception& error) {
    qWarning().noquote()
        << QStringLiteral("⚠️ 读取备份失败，视为无可用备份 (%1): %2").arg(livePath, QString::fromUtf8(error.what()));
    return std::nullopt;
  }
}

void DatabaseBackupManager::restoreToLive(const DatabaseBackupInfo& info, const QString& livePath) {
  // The version is read again because the file may have changed since info was made. With 6
  // recorded and 7 found, the restore stops before the live file is touched.
  const std::optional<int> effective = readEffectiveUserVersion(info.path);
  if (!effective) throw DatabaseStateError(QStringLiteral("备份数据库不存在或无法读取版本"));
  if (*effective > info.schemaVersion) {
    throw DatabaseStateError(QStringLiteral("备份实际数据库版本 %1 高于记录的 %2，可能已被新版 WAL 污染，无法安全恢复")
                                 .arg(*effective)
                                 .arg(info.schemaVersion));
  }
  // The copy below takes the main file alone, so the backup's own log has to be folded in first.
  checkpoint(info.path);
  // Staging shares the live file's folder and so its file system, which a rename needs to replace
  // the target in one step.
  const QString staging = livePath + QStringLiteral(".restoring");
  if (auto copied = _fs.copyFile(info.path, staging); !copied) {
    // A partial copy is of no use; the live file was not touched.
    (void)_fs.removeFile(staging);
    throw DatabaseStateError(copied.error().message());
  }
  // The live file's log must not outlive its main file: an old log replayed onto the restored file would
  // corrupt it. Its content goes into the main file first, so that a crash before the rename loses nothing.
  if (_fs.isFile(livePath)) checkpoint(livePath);
  // Both companions go even when there is no live main file, since a leftover log would otherwise
  // sit beside the restored one. Giving up here leaves the live main file in place.
  for (const QString& companion : {livePath + QStringLiteral("-wal"), livePath + QStringLiteral("-shm")}) {
    if (auto deleted = deleteFileWithRetries(_fs, companion, _pause); !deleted) {
      (void)_fs.removeFile(staging);
      throw DatabaseStateError(deleted.error().message());
    }
  }
  // The one step that changes which database is live; if it fails, the old main file still stands
  // under its name.
  if (auto renamed = _fs.renameFile(staging, livePath); !renamed) {
    (void)_fs.removeFile(staging);
    throw DatabaseStateError(renamed.error().message());
  }
}

void DatabaseBackupManager::clearAll(const QString& livePath) {
  const QString folder = QDir(databaseFolderOf(livePath)).filePath(QString::fromLatin1(kDatabaseBackupsFolderName));
  // A folder that was never made means there is nothing to clear, which is not worth a warning.
  if (!_fs.isDirectory(folder)) return;
  if (auto cleared = clearFolder(folder); !cleared) {
    qWarning().noquote() << QStringLiteral("⚠️ 清理备份目录失败 (%1): %2").arg(livePath, cleared.error().message());
  }
}
