/*
 * Opens the app's database file and brings it to the schema version this app supports. After the
 * writability guard, a missing file is created, a current one is opened as it is, an older one is
 * backed up and migrated, and a newer one is refused. Failures on the way are mapped in one place
 * to the types the recovery dialogs handle. A connection is returned only after
 * applyConnectionSettings has run on it.
 */
#include "data/database_opener.h"

#include <QDebug>
#include <QElapsedTimer>

#include "data/database_backup_manager.h"
#include "data/database_exceptions.h"
#include "data/database_file_system.h"
#include "data/database_path_guard.h"
#include "data/database_schema_ladder.h"
#include "data/sqlite_database.h"
#include "utils/readonly_database_failure.h"

namespace {

constexpr int kBusyTimeoutMs = 10000;

// One "[DB-OPEN] " line per phase with its elapsed milliseconds.
class PhaseLog {
 public:
  void operator()(const char* phase, const QString& detail = QString()) {
    // restart() returns the time since the previous line and starts anew, so a line shows its own
    // phase, not the total.
    qDebug().noquote() << QStringLiteral("[DB-OPEN] %1 %2ms %3").arg(QString::fromLatin1(phase)).arg(_timer.restart()).arg(detail);
  }

 private:
  QElapsedTimer _timer = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
};

// The connection is only used on the database thread.
SqliteConnection openConfigured(const QString& path) {
  SqliteConnection connection =
      SqliteConnection::open(path, SqliteConnection::Mode::ReadWriteCreate, SqliteConnection::Sharing::OneThreadAtATime);
  // Set before the first read, so that reading the version and locking for a migration already
  // wait for another connection.
  connection.setBusyTimeout(kBusyTimeoutMs);
  return connection;
}

std::shared_ptr<SqliteConnection> openExisting(const DatabaseOpenRequest& request, PhaseLog& log) {
  SqliteConnection first = openConfigured(request.databasePath);
  log("open(unversioned)");
  const int stored = first.userVersion();
  log("readUserVersion", QString::number(stored));
  // A newer file is refused before its journal mode or schema is changed.
  if (stored > DatabaseSchema::kCurrentVersion) {
    throw DatabaseIncompatibleException(stored, request.appVersion, DatabaseSchema::kCurrentVersion);
  }
  if (stored == DatabaseSchema::kCurrentVersion) {
    applyConnectionSettings(first);
    log("configurePragmas");
    return std::make_shared<SqliteConnection>(std::move(first));
  }
  // The backup copies the closed file.
  first.close();
  // Reached for each version below the current one, including 0 in a file that exists but has no
  // version set. A failed backup is only logged, so the migration runs either way.
  request.backups->backupAtRest(request.appVersion, request.databasePath, stored);
  log("backupAtRest");
  auto upgraded = std::make_shared<SqliteConnection>(openDatabaseWithMigrations(request.databasePath, request.appVersion));
  log("upgrade migrate");
  return upgraded;
}

}  // namespace

// Has to run outside a transaction, where SQLite would ignore foreign_keys and could not switch to
// WAL. WAL mode is stored in the file; the other settings belong to the connection and are needed
// at every open.
void applyConnectionSettings(SqliteConnection& connection) {
  connection.execute("PRAGMA foreign_keys = ON");
  // Answers with a row, which is not needed.
  connection.queryText("PRAGMA journal_mode = WAL");
  connection.execute("PRAGMA busy_timeout = 10000");
  connection.execute("PRAGMA synchronous = NORMAL");
}

SqliteConnection openDatabaseWithMigrations(const QString& path, const QString& appVersion) {
  SqliteConnection connection = openConfigured(path);
  const int stored = connection.userVersion();
  if (stored != DatabaseSchema::kCurrentVersion) {
    // The schema changes and the version number commit together, so a crash midway leaves the old
    // version and the next start begins the migration again.
    SqliteTransaction transaction(connection, SqliteTransaction::Kind::Exclusive);
    if (stored == 0) {
      DatabaseSchema::createAll(connection);
    } else if (stored < DatabaseSchema::kCurrentVersion) {
      DatabaseSchema::upgrade(connection, stored);
    } else {
      throw DatabaseIncompatibleException(stored, appVersion, DatabaseSchema::kCurrentVersion);
    }
    connection.setUserVersion(DatabaseSchema::kCurrentVersion);
    transaction.commit();
  }
  applyConnectionSettings(connection);
  return connection;
}

// An exception_ptr can be examined only by rethrowing it. The std::exception handler must stay
// last, since it would also catch the three database types.
std::exception_ptr mapDatabaseOpenFailure(std::exception_ptr failure, const QString& databasePath) {
  try {
    std::rethrow_exception(failure);
  } catch (const DatabaseIncompatibleException&) {
    return failure;
  } catch (const DatabaseReadonlyException&) {
    return failure;
  } catch (const DatabaseStateError& error) {
    if (error.message().contains(QString::fromUtf8(kDatabaseDirNotWritableMarker))) {
      return std::make_exception_ptr(DatabaseReadonlyException(databasePath));
    }
    return failure;
  } catch (const std::exception& error) {
    if (isReadonlyDatabaseFailure(error)) return std::make_exception_ptr(DatabaseReadonlyException(databasePath));
    return failure;
  }
}

std::shared_ptr<SqliteConnection> openAppDatabaseFile(const DatabaseOpenRequest& request) {
  PhaseLog log;
  try {
    ensureDatabaseWritable(*request.fileSystem, request.databasePath);
    log("pathGuard");
    // Asked before the first open, since openConfigured creates a missing file and the two cases
    // could not be told apart afterwards.
    const bool exists = request.fileSystem->isFile(request.databasePath);
    log("fileExists", request.databasePath);
    if (!exists) {
      auto created =
          std::make_shared<SqliteConnection>(openDatabaseWithMigrations(request.databasePath, request.appVersion));
      log("create+migrate");
      return created;
    }
    return openExisting(request, log);
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("[DB-OPEN] _initDatabase 失败 %1").arg(QString::fromUtf8(error.what()));
    // Passing current_exception() keeps the real type of the failure, which the mapping depends
    // on.
    std::rethrow_exception(mapDatabaseOpenFailure(std::current_exception(), request.databasePath));
  }
}
