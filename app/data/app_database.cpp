/*
 * Opens the app's SQLite file on demand, shares one connection between callers, and hands file and
 * SQL work to the database thread. Actions pass through runUntypedOnConnection, which first awaits
 * database(); that joins an open in progress or starts one. Closing, wiping and restoring first
 * settle such an open, then close the connection on the same thread, so the files are not replaced
 * under it. The connection, pending open and path belong to the owner's thread, while the change
 * generation is atomic because jobs raise it too.
 */
#include "data/app_database.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <thread>

#include "data/database_exceptions.h"
#include "data/database_opener.h"
#include "data/database_schema_ladder.h"
#include "utils/app_documents_path.h"
#include "utils/app_platform_paths.h"

namespace {

// The slot is a function-local static, so it is ready at first use whatever the order of static
// initialisation.
AppDatabase*& installedInstance() {
  static AppDatabase* instance = nullptr;
  return instance;
}

// Takes the first candidate root that holds the database file, in the order listed. With roots A,
// B and C and the file in B and C, B wins. The folder is created before its path is registered as
// the documents root.
QCoro::Task<QString> resolveAppDatabasePath() {
  const QString relative = QStringLiteral("%1/db/%2").arg(QString::fromLatin1(kAppDataFolderName),
                                                          QString::fromLatin1(kDatabaseFileName));
  auto candidates = listAppDataRootCandidates();
  const QStringList roots = co_await candidates;
  qDebug().noquote() << "[DB-OPEN] listAppDataRootCandidates" << roots.size();
  QString found;
  for (const QString& root : roots) {
    const QString candidate = QDir(root).filePath(relative);
    qDebug().noquote() << "[DB-OPEN] exists?" << candidate;
    if (AppFileSystem::current().isFile(candidate)) {
      found = candidate;
      break;
    }
  }
  // No trial open: an existing file wins wherever it lies; else the application data folder.
  if (found.isEmpty()) {
    const std::expected<QString, QString> support = AppPlatformPaths::current().applicationSupportFolder();
    if (!support) throw AppFileSystemException(support.error());
    found = QDir(*support).filePath(relative);
  }
  auto ensured = ensureAppDirectory(QFileInfo(found).absolutePath());
  co_await ensured;
  registerAppDocumentsRootFromDbPath(found);
  co_return found;
}

}  // namespace

AppDatabaseConfig AppDatabaseConfig::inFolder(const QString& folder, const QString& appVersion) {
  AppDatabaseConfig config;
  config.databasePath = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName));
  config.appVersion = appVersion;
  return config;
}

// Nothing is looked up here: the search runs when the path is first needed.
AppDatabaseConfig AppDatabaseConfig::forApp(const QString& appVersion) {
  AppDatabaseConfig config;
  config.resolveDatabasePath = resolveAppDatabasePath;
  config.appVersion = appVersion;
  return config;
}

AppDatabase& AppDatabase::instance() {
  AppDatabase* instance = installedInstance();
  if (instance == nullptr) throw std::logic_error("AppDatabase::instance: no database has been created");
  return *instance;
}

// _backups is built from _config, not from the moved-from parameter, so _config must stay declared
// before it. The file system is dereferenced here and must not be null.
AppDatabase::AppDatabase(AppDatabaseConfig config)
    : _config(std::move(config)),
      _backups(*_config.fileSystem,
               _config.retryPause ? _config.retryPause
                                  : DatabaseRetryPause([](std::chrono::milliseconds pause) {
                                      std::this_thread::sleep_for(pause);
                                    }),
               _config.clock ? _config.clock : std::function<QDateTime()>(&QDateTime::currentDateTime)) {
  if (installedInstance() == nullptr) installedInstance() = this;
}

// A second database leaves the slot alone, since it was not the one installed.
AppDatabase::~AppDatabase() {
  if (installedInstance() == this) installedInstance() = nullptr;
}

// run and runWrite are plain functions, not coroutines, so this throws at the call itself, before
// a task exists.
void AppDatabase::refuseOnDatabaseThread(const char* operation) const {
  // An action runs on the database thread; waiting there for another action could never finish.
  if (_thread.isCurrentThread()) {
    throw std::logic_error(std::string(operation) + " called from inside a database action; actions must not nest");
  }
}

// A fixed path in the configuration wins over the resolver; without one, the resolver must be set.
QCoro::Task<QString> AppDatabase::databasePath() {
  if (!_path && !_config.databasePath.isEmpty()) _path = _config.databasePath;
  if (!_path) {
    auto resolving = _config.resolveDatabasePath();
    QString resolved = co_await resolving;
    _path = std::move(resolved);
  }
  // A copy: QCoro moves from whatever co_return names, members included.
  co_return QString(*_path);
}

QCoro::Task<std::shared_ptr<SqliteConnection>> AppDatabase::database() {
  if (_connection) co_return std::shared_ptr<SqliteConnection>(_connection);
  if (!_pendingOpen) {
    auto resolving = databasePath();
    const QString path = co_await resolving;
    // Another caller may have started the open while the path was resolved.
    if (_connection) co_return std::shared_ptr<SqliteConnection>(_connection);
    if (!_pendingOpen) {
      // The request carries plain pointers into this object. They stay valid because _thread is
      // destroyed first and finishes its jobs.
      DatabaseOpenRequest request{path, _config.appVersion, _config.fileSystem.get(), &_backups};
      _pendingOpen = PendingOpen{_thread.submit([request] { return openAppDatabaseFile(request); }), _nextOpenId++};
    }
  }
  // A copy, because _pendingOpen may be reset or replaced while this coroutine waits. The id tells
  // later whether it is still the same open: a waiter on open 1 leaves open 2 untouched.
  const PendingOpen pending = *_pendingOpen;
  std::shared_ptr<SqliteConnection> connection;
  try {
    QFuture<std::shared_ptr<SqliteConnection>> future = pending.future;
    connection = co_await future;
  } catch (const std::exception&) {
    // Keep nothing of a failure: the next call starts a fresh open.
    if (_pendingOpen && _pendingOpen->id == pending.id) _pendingOpen.reset();
    throw;
  }
  // The first waiter to resume stores the connection and raises the generation once; the others
  // find the pending open gone and just return the same connection.
  if (_pendingOpen && _pendingOpen->id == pending.id) {
    _connection = connection;
    _pendingOpen.reset();
    nextChangeGeneration();
  }
  co_return connection;
}

QCoro::Task<> AppDatabase::runUntypedOnConnection(std::move_only_function<void(SqliteConnection&)> action) {
  auto opening = database();
  std::shared_ptr<SqliteConnection> connection = co_await opening;
  auto task = _thread.run([this, connection, action = std::move(action)]() mutable {
    // Compares the connection's running total around the action: 40 before and 43 after raises the
    // generation by one, while a read leaves it unchanged. The captured connection stays alive
    // until the job ends.
    const std::int64_t changesBefore = connection->totalChanges();
    action(*connection);
    if (connection->totalChanges() != changesBefore) nextChangeGeneration();
  });
  co_await task;
}

void AppDatabase::nextChangeGeneration() { _changeGeneration.fetch_add(1, std::memory_order_acq_rel); }

// Waits for an open in progress instead of abandoning it, since its job would otherwise still hold
// the file. On success database() has stored the connection, which closeConnection then closes.
QCoro::Task<> AppDatabase::settlePendingOpen() {
  if (!_pendingOpen) co_return;
  const PendingOpen pending = *_pendingOpen;
  try {
    auto opening = database();
    co_await opening;
  } catch (const std::exception& error) {
    // Whatever the open ended with is dropped with everything else.
    qDebug().noquote() << "[DB] open ended while releasing:" << error.what();
  }
  if (_pendingOpen && _pendingOpen->id == pending.id) _pendingOpen.reset();
}

QCoro::Task<> AppDatabase::closeConnection() {
  auto settling = settlePendingOpen();
  co_await settling;
  // Taken out of the member before the close is awaited, so a caller arriving meanwhile is not
  // given the connection being closed.
  std::shared_ptr<SqliteConnection> connection = std::move(_connection);
  _pendingOpen.reset();
  if (!connection) co_return;
  auto task = _thread.run([connection] { connection->close(); });
  co_await task;
  nextChangeGeneration();
}

// Forgetting the path makes the next open resolve it again, which matters when the data folder has
// changed.
QCoro::Task<> AppDatabase::releaseForFullReset() {
  auto closing = closeConnection();
  co_await closing;
  _path.reset();
}

QCoro::Task<> AppDatabase::wipeLocalDatabase() {
  auto closing = closeConnection();
  co_await closing;
  auto resolving = databasePath();
  const QString path = co_await resolving;
  DatabaseFileSystem& fs = *_config.fileSystem;
  auto task = _thread.run([this, &fs, path] {
    // Runs after the close, on the database thread. Files that do not exist are skipped, and the
    // backups go after the database files.
    for (const QString& file : databaseSnapshotFiles(path)) {
      if (fs.exists(file)) valueOrThrow(fs.removeFile(file));
    }
    _backups.clearAll(path);
  });
  co_await task;
  _path.reset();
  qInfo().noquote() << QStringLiteral("🗑️ 已清空本地数据库: ") + path;
}

QCoro::Task<std::optional<DatabaseBackupInfo>> AppDatabase::findBestCompatibleBackup() {
  auto resolving = databasePath();
  const QString path = co_await resolving;
  // Goes to the thread directly rather than through run, so looking for a backup does not open the
  // live database.
  auto task = _thread.run([this, path] { return _backups.findBestCompatible(path); });
  co_return co_await task;
}

QCoro::Task<> AppDatabase::restoreFromBackup(DatabaseBackupInfo info) {
  // Checked before anything is closed, so a refusal leaves the connection open. With a current
  // version of 5, a backup at 6 is refused and one at 5 passes.
  if (info.schemaVersion > DatabaseSchema::kCurrentVersion) {
    throw DatabaseStateError(QStringLiteral("备份数据库版本 %1 高于当前客户端支持的上限 %2")
                                 .arg(info.schemaVersion)
                                 .arg(DatabaseSchema::kCurrentVersion));
  }
  auto closing = closeConnection();
  co_await closing;
  auto resolving = databasePath();
  const QString path = co_await resolving;
  auto task = _thread.run([this, info, path] {
    // The backups are cleared only after the restore has returned; if it throws, they are still
    // there for another try. The next call to database() opens the restored file.
    _backups.restoreToLive(info, path);
    _backups.clearAll(path);
  });
  co_await task;
  qInfo().noquote() << QStringLiteral("♻️ 已从 v%1 备份恢复数据库: %2").arg(info.schemaVersion).arg(path);
}
