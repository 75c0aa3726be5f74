// Opening the app's database file, run on the database thread: the writability guard, the version check,
// the pre-upgrade backup, the create or upgrade in one exclusive transaction, and the connection settings.
#pragma once

#include <QString>

#include <exception>
#include <memory>

#include "app_export.h"

class DatabaseBackupManager;
class DatabaseFileSystem;
class SqliteConnection;

struct DatabaseOpenRequest {
  QString databasePath;
  QString appVersion;
  DatabaseFileSystem* fileSystem = nullptr;
  DatabaseBackupManager* backups = nullptr;
};

// The open connection at the current schema version. Throws DatabaseIncompatibleException,
// DatabaseReadonlyException, or the underlying error unchanged.
APP_EXPORT std::shared_ptr<SqliteConnection> openAppDatabaseFile(const DatabaseOpenRequest& request);

// Opens with the current version as target: creates, upgrades or refuses inside one exclusive
// transaction, which a failure rolls back entirely.
APP_EXPORT SqliteConnection openDatabaseWithMigrations(const QString& path, const QString& appVersion);

// Foreign keys on, write-ahead logging, busy timeout 10000 ms, synchronous NORMAL.
APP_EXPORT void applyConnectionSettings(SqliteConnection& connection);

// The open's error mapping: a read-only database, or the guard's unwritable folder, becomes
// DatabaseReadonlyException; everything else passes unchanged.
APP_EXPORT std::exception_ptr mapDatabaseOpenFailure(std::exception_ptr failure, const QString& databasePath);
