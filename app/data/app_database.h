// The app's one SQLite database, shared by every repository of every tool. The file is opened once per
// process (concurrent first callers share the open) at the current schema version; all SQLite work runs
// on one database thread, and repositories await it as tasks. Call the asynchronous members from the
// thread that owns the object (the UI thread).
#pragma once

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "app_export.h"
#include "data/database_backup_manager.h"
#include "data/database_file_system.h"
#include "data/database_files.h"
#include "data/database_thread.h"
#include "data/sqlite_database.h"

struct APP_EXPORT AppDatabaseConfig {
  // The database file's path: this one when set, else found by resolveDatabasePath once and cached until
  // a full reset or a wipe.
  QString databasePath;
  std::function<QCoro::Task<QString>()> resolveDatabasePath;
  QString appVersion;
  std::shared_ptr<DatabaseFileSystem> fileSystem = std::make_shared<DatabaseFileSystem>();
  DatabaseRetryPause retryPause;                    // default: sleeps on the database thread
  std::function<QDateTime()> clock;                 // default: the local time

  // The file "vexilo_ai.db" in `folder`.
  static AppDatabaseConfig inFolder(const QString& folder, const QString& appVersion);
  // Where the app keeps it: the first candidate data root that already holds the database, else the
  // application data folder; the root that holds it becomes the root of every project folder.
  static AppDatabaseConfig forApp(const QString& appVersion);
};

class APP_EXPORT AppDatabase {
 public:
  // The process-wide database: the first one constructed and still alive. Throws std::logic_error when
  // there is none.
  static AppDatabase& instance();

  explicit AppDatabase(AppDatabaseConfig config);
  ~AppDatabase();
  AppDatabase(const AppDatabase&) = delete;
  AppDatabase& operator=(const AppDatabase&) = delete;

  // No database work queued or running (its last results may still wait in the event loop).
  bool idle() const { return _thread.idle(); }

  // Goes up once an action that changed a row has returned, and when a connection is opened or closed. A
  // generation read before a read was started and still the same means nothing that read saw has changed
  // since: callers keep what they read under it. Any thread.
  std::uint64_t changeGeneration() const { return _changeGeneration.load(std::memory_order_acquire); }

  // The open connection; the same object for every caller until it is released. Hand it only to work
  // that runs on the database thread (run, runWrite). Throws DatabaseIncompatibleException,
  // DatabaseReadonlyException or the underlying error; nothing of a failure is kept.
  QCoro::Task<std::shared_ptr<SqliteConnection>> database();

  // Runs `action(SqliteConnection&)` on the database thread and returns its result. The action is
  // synchronous, so a transaction it opens is closed before anything else runs. Hand it over as a
  // temporary from a coroutine: a named lambda kept across a co_await lives in the caller's coroutine
  // frame, where its type is refused (GCC's -Wsubobject-linkage in unity batches).
  template <class F>
  auto run(F action) -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>> {
    refuseOnDatabaseThread("run");
    return runOnConnection(std::move(action));
  }

  // A write: the same as run, one write at a time in call order; a failing write does not hold up the
  // next. An action must not start another write: that throws std::logic_error.
  template <class F>
  auto runWrite(F action) -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>> {
    refuseOnDatabaseThread("runWrite");
    return runOnConnection(std::move(action));
  }

  // Closes and forgets the connection, a pending open and the path (the data reset).
  QCoro::Task<> releaseForFullReset();
  // Closes, deletes the database files and the backups.
  QCoro::Task<> wipeLocalDatabase();
  QCoro::Task<std::optional<DatabaseBackupInfo>> findBestCompatibleBackup();
  // Throws DatabaseStateError on refusal or failure; the live file stays as it was then.
  QCoro::Task<> restoreFromBackup(DatabaseBackupInfo info);

  // Resolves (once) and returns the database path.
  QCoro::Task<QString> databasePath();

 private:
  template <class F>
  auto runOnConnection(F action) -> QCoro::Task<std::invoke_result_t<F&, SqliteConnection&>> {
    using R = std::invoke_result_t<F&, SqliteConnection&>;
    auto outcome = std::make_shared<DatabaseJobOutcome<R>>();
    auto ran = runUntypedOnConnection(
        [outcome, action = std::move(action)](SqliteConnection& db) mutable { outcome->capture(action, db); });
    return takeOutcome(std::move(ran), std::move(outcome));
  }

  // Runs the action, which throws nothing, on the open connection; the action arrives type-erased, so that
  // this coroutine's frame holds no type of the caller's. Throws what opening the connection throws.
  QCoro::Task<> runUntypedOnConnection(std::move_only_function<void(SqliteConnection&)> action);

  template <class R>
  static QCoro::Task<R> takeOutcome(QCoro::Task<> ran, std::shared_ptr<DatabaseJobOutcome<R>> outcome) {
    co_await ran;
    co_return outcome->take();
  }

  void refuseOnDatabaseThread(const char* operation) const;
  // After a change a caller may have read; on the database thread or the owner's.
  void nextChangeGeneration();
  QCoro::Task<> closeConnection();
  QCoro::Task<> settlePendingOpen();

  struct PendingOpen {
    QFuture<std::shared_ptr<SqliteConnection>> future;
    std::uint64_t id = 0;
  };

  AppDatabaseConfig _config;
  DatabaseBackupManager _backups;
  std::shared_ptr<SqliteConnection> _connection;
  std::optional<PendingOpen> _pendingOpen;
  std::uint64_t _nextOpenId = 1;
  std::optional<QString> _path;
  std::atomic<std::uint64_t> _changeGeneration{0};
  // Last, so that it stops (finishing its jobs) before anything the jobs use is destroyed.
  DatabaseThread _thread;
};
