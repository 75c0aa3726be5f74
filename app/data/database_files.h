// Names of the database's files and the snapshot operations on a file with its "-wal" and "-shm"
// companions, always taken in the order "", "-wal", "-shm".
#pragma once

#include <QString>

#include <array>
#include <chrono>
#include <functional>

#include "app_export.h"
#include "data/database_file_system.h"

inline constexpr char kDatabaseFileName[] = "vexilo_ai.db";
inline constexpr char kDatabaseWriteProbeName[] = ".vexilo_write_probe";
inline constexpr char kDatabaseBackupsFolderName[] = "backups";
inline constexpr char kDatabaseBackupFileName[] = "vexilo_ai.backup.db";
inline constexpr char kDatabaseBackupMetaFileName[] = "vexilo_ai.backup.meta.json";
inline constexpr char kDatabaseBackupTempName[] = ".vexilo_ai.backup.db.tmp";

// Waits between attempts of a retried deletion; injectable so tests do not sleep.
using DatabaseRetryPause = std::function<void(std::chrono::milliseconds)>;

APP_EXPORT std::array<QString, 3> databaseSnapshotFiles(const QString& mainPath);
APP_EXPORT QString databaseFolderOf(const QString& databasePath);

// Copies the main file (which must exist), then "-wal" and "-shm" when present.
APP_EXPORT AppFsResult<void> copyDatabaseSnapshot(DatabaseFileSystem& fs, const QString& from, const QString& to);
// Deletes the file when present; a failing deletion is tried up to five times, pausing 80, 160, 240 and
// 320 ms between attempts. The last failure is returned.
APP_EXPORT AppFsResult<void> deleteFileWithRetries(DatabaseFileSystem& fs, const QString& path,
                                                   const DatabaseRetryPause& pause);
// Deletes the three files, each if present, as deleteFileWithRetries; the last failure is returned.
APP_EXPORT AppFsResult<void> deleteDatabaseSnapshot(DatabaseFileSystem& fs, const QString& mainPath,
                                                    const DatabaseRetryPause& pause);
