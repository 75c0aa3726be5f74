// Opens the app's database in a folder through AppDatabase, as the app does at start, and kills itself with
// SIGKILL just before the chosen write to disk: a SQLite write, sync, truncation or deletion, or a write
// of the database's file-system seam (the backup before an upgrade, the writability probe). With 0 it
// kills nowhere and reports how many such writes the open made and the version it ended at.
// Usage: app_database_upgrade_helper <folder> <kill-at-write>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "data/app_database.h"
#include "killing_sqlite_vfs.h"
#include "run_until_done.h"
#include "upgrade_kill_switch.h"

namespace {

using test_database::UpgradeKillSwitch;

// The real file system; every operation that changes a file reports to the kill switch first.
class KillingFileSystem : public DatabaseFileSystem {
 public:
  explicit KillingFileSystem(UpgradeKillSwitch& killSwitch) : _killSwitch(killSwitch) {}

  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    _killSwitch.beforeWrite();
    return DatabaseFileSystem::writeFileSynced(path, bytes);
  }
  AppFsResult<void> replaceFile(const QString& path, const QByteArray& bytes) override {
    _killSwitch.beforeWrite();
    return DatabaseFileSystem::replaceFile(path, bytes);
  }
  AppFsResult<void> copyFile(const QString& from, const QString& to) override {
    _killSwitch.beforeWrite();
    return DatabaseFileSystem::copyFile(from, to);
  }
  AppFsResult<void> removeFile(const QString& path) override {
    _killSwitch.beforeWrite();
    return DatabaseFileSystem::removeFile(path);
  }
  AppFsResult<void> renameFile(const QString& from, const QString& to) override {
    _killSwitch.beforeWrite();
    return DatabaseFileSystem::renameFile(from, to);
  }

 private:
  UpgradeKillSwitch& _killSwitch;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <kill-at-write>\n", argv[0]);
    return 2;
  }
  UpgradeKillSwitch killSwitch(std::atoi(argv[2]));
  test_database::KillingSqliteVfs vfs(killSwitch);

  AppDatabaseConfig config = AppDatabaseConfig::inFolder(QString::fromLocal8Bit(argv[1]), QStringLiteral("3.2.1"));
  config.fileSystem = std::make_shared<KillingFileSystem>(killSwitch);
  config.retryPause = [](std::chrono::milliseconds) {};
  int version = 0;
  {
    AppDatabase database(std::move(config));
    version = test_support::runUntilDone(database.run([](SqliteConnection& db) { return db.userVersion(); }));
    // The close (its last checkpoint, the log's removal) is part of what a kill may interrupt.
    test_support::runUntilDone(database.releaseForFullReset());
  }
  std::printf("writes %d\nuser_version %d\n", killSwitch.writes(), version);
  return 0;
}
