// Opening the app's database (shared open, version check, backup before an upgrade, the writability guard),
// the write chain, and the backup lookup, restore and wipe.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <optional>

#include "data/app_database.h"
#include "data/database_exceptions.h"
#include "data/database_fixtures.h"
#include "run_until_done.h"
#include "utils/readonly_database_failure.h"

using test_database::makeDatabase;
using test_database::queryInt;
using test_database::ScriptedFileSystem;
using test_database::withConnection;
using test_support::runUntilDone;

namespace {

// Each test gets a fresh instance with its own temporary folder, which keeps files and scripted
// failures from leaking between tests. The folder member has to come first, because the two paths
// after it are computed from it during construction. Databases are made as locals of the tests, so
// they are gone before the fixture members they point to.
class AppDatabaseTest : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("vexilo_ai.db"));
  QString backups = dir.filePath(QStringLiteral("backups"));
  std::shared_ptr<ScriptedFileSystem> fs = std::make_shared<ScriptedFileSystem>();
  // Filled by the retry hook that testConfig installs in place of real waiting; read it only after
  // runUntilDone has returned.
  std::vector<std::chrono::milliseconds> pauses;

  // Files and failure rules are put in place before the first use, since opening happens there and
  // not in the constructor: a file that is too new makes the database() call throw, not this one.
  std::unique_ptr<AppDatabase> makeAppDatabase() {
    return std::make_unique<AppDatabase>(test_database::testConfig(dir.path(), fs, &pauses));
  }
  // Hidden entries are included so that a leftover file whose name starts with a dot would show up
  // in the counts. A folder that does not exist gives an empty list.
  QStringList backupFiles() const { return QDir(backups).entryList(QDir::Files | QDir::Hidden); }
  // A file that cannot be opened reads as no bytes, just like an empty one.
  static QByteArray bytesOf(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
};

TEST_F(AppDatabaseTest, ANewFileIsCreatedWithoutBackupAndConcurrentCallersShareOneConnection) {
  auto database = makeAppDatabase();
  // The lambda is kept in a named variable because its captures live in the lambda object, not in
  // the coroutine frame, and must still exist when the coroutine resumes. Both calls are made
  // before either is awaited, so the second arrives without the first having been waited for.
  auto both = [&]() -> QCoro::Task<bool> {
    auto first = database->database();
    auto second = database->database();
    auto a = co_await first;
    auto b = co_await second;
    co_return a == b && a != nullptr;
  };
  EXPECT_TRUE(runUntilDone(both()));
  EXPECT_EQ(runUntilDone(database->run([](SqliteConnection& db) { return db.userVersion(); })), 51);
  EXPECT_TRUE(backupFiles().isEmpty());
}

TEST_F(AppDatabaseTest, AnOlderFileIsBackedUpByteForByteThenUpgraded) {
  // The file has today's layout except for one column that step 50 adds, and is stamped 49, so the
  // upgrade has something visible to put back.
  makeDatabase(path, 49, [](SqliteConnection& db) {
    db.execute("ALTER TABLE pm_images DROP COLUMN id_photo_spec_id");
    db.execute("INSERT INTO tracking_events (event_id, payload, created_at) VALUES ('e', '{}', 1)");
  });
  // Has to be read before the open, because the upgrade rewrites the live file.
  const QByteArray before = bytesOf(path);
  auto database = makeAppDatabase();
  // One number carries both checks: 1 for the restored column plus 10 * 51 for the version gives
  // 511, while a column still missing would give 510.
  EXPECT_EQ(runUntilDone(database->run([](SqliteConnection& db) {
              return queryInt(db, "SELECT COUNT(*) FROM pragma_table_info('pm_images') WHERE name = 'id_photo_spec_id'") +
                     10 * db.userVersion();
            })),
            511);
  EXPECT_EQ(backupFiles(), (QStringList{QStringLiteral("vexilo_ai.backup.db"), QStringLiteral("vexilo_ai.backup.meta.json")}));
  EXPECT_EQ(bytesOf(QDir(backups).filePath(QStringLiteral("vexilo_ai.backup.db"))), before);
  const QByteArray meta = bytesOf(QDir(backups).filePath(QStringLiteral("vexilo_ai.backup.meta.json")));
  // The time in the middle differs on every run, so only the two ends are compared. The version
  // recorded is that of the file before the upgrade.
  EXPECT_TRUE(meta.startsWith("{\"schemaVersion\":49,\"backedUpAt\":\"")) << meta.toStdString();
  EXPECT_TRUE(meta.endsWith("\",\"appVersion\":\"3.2.1\"}")) << meta.toStdString();
  // Looked for beside the live file, in the folder that backupFiles does not list.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral(".vexilo_ai.backup.db.tmp"))));
}

TEST_F(AppDatabaseTest, ANewerFileIsRefusedWithoutBackupAndEveryCallRetries) {
  makeDatabase(path, 52);
  const QByteArray before = bytesOf(path);
  auto database = makeAppDatabase();
  auto twoCallers = [&]() -> QCoro::Task<int> {
    auto first = database->database();
    auto second = database->database();
    int failures = 0;
    // The try block sits inside the loop so that the first failure does not keep the second task
    // from being awaited. Only an exception that reports version 52 counts, so 2 means that both
    // callers got the full error.
    for (auto* task : {&first, &second}) {
      try {
        co_await *task;
      } catch (const DatabaseIncompatibleException& error) {
        failures += error.dbVersion() == 52 ? 1 : 0;
      }
    }
    co_return failures;
  };
  EXPECT_EQ(runUntilDone(twoCallers()), 2);
  // Nothing of the failure is kept: once the file is fit, the next call opens it.
  withConnection(path, [](SqliteConnection& db) { EXPECT_EQ(db.userVersion(), 52); });
  EXPECT_EQ(bytesOf(path), before);
  EXPECT_TRUE(backupFiles().isEmpty());
  // Changing the number is enough to make the file fit, since makeDatabase built it with the
  // current tables. The same AppDatabase object is then used again, which shows that its earlier
  // failure does not stick.
  withConnection(path, [](SqliteConnection& db) { db.setUserVersion(51); });
  EXPECT_NE(runUntilDone(database->database()), nullptr);
}

TEST_F(AppDatabaseTest, WritesRunInOrderAndAFailingWriteDoesNotHoldUpTheNext) {
  auto database = makeAppDatabase();
  auto writes = [&]() -> QCoro::Task<QString> {
    // All three writes are handed over before the first is awaited, so their order comes from the
    // chain and not from the awaits below.
    auto first = database->runWrite([](SqliteConnection& db) {
      db.execute("INSERT INTO tracking_events (event_id, payload, created_at) VALUES ('a', '1', 1)");
    });
    auto failing = database->runWrite([](SqliteConnection& db) -> int {
      // The exception leaves the scope without a commit, so the transaction takes row 'b' back.
      SqliteTransaction transaction(db);
      db.execute("INSERT INTO tracking_events (event_id, payload, created_at) VALUES ('b', '2', 2)");
      throw std::runtime_error("abandoned");
    });
    auto last = database->runWrite([](SqliteConnection& db) {
      db.execute("INSERT INTO tracking_events (event_id, payload, created_at) VALUES ('c', '3', 3)");
      // Read inside the last write itself, so it sees what the writes before it left: 'a' and its
      // own 'c', without the abandoned 'b'.
      return db.queryText("SELECT group_concat(event_id) FROM tracking_events").value_or(QString());
    });
    co_await first;
    QString outcome;
    try {
      co_await failing;
    } catch (const std::runtime_error& error) {
      outcome = QString::fromUtf8(error.what()) + u' ';
    }
    co_return outcome + co_await last;
  };
  EXPECT_EQ(runUntilDone(writes()), QStringLiteral("abandoned a,c"));
}

// What callers keep between reads is kept under the change generation: it must move after every action
// that changed a row (through run as well as runWrite, a rolled-back change included, since a reader may
// have been handed rows meanwhile) and after a release, and stay while nothing changed.
TEST_F(AppDatabaseTest, TheChangeGenerationMovesAfterEveryChangedRowAndOnlyThen) {
  auto database = makeAppDatabase();
  // This first write also opens the database, so that opening cannot be mistaken for a change in
  // the cases below. The row 'kept' is still there when the last case runs, after 'a' has been
  // deleted, and gives it something to delete.
  runUntilDone(database->run([](SqliteConnection& db) {
    db.execute("INSERT INTO tracking_events (event_id, payload, created_at) VALUES ('kept', '1', 1)");
  }));
  // The cases build on each other and must stay in this order: 'a' is inserted, updated, then
  // deleted.
  const struct {
    const char* what;
    const char* sql;
    bool asWrite;
    bool moves;
  } cases[] = {
      {"a read", "SELECT count(*) FROM tracking_events", false, false},
      {"an update of no row", "UPDATE tracking_events SET payload = '2' WHERE event_id = 'none'", true, false},
      {"an insert", "INSERT INTO tracking_events (event_id, payload, created_at) VALUES ('a', '1', 1)", true, true},
      {"an update through run", "UPDATE tracking_events SET payload = '3' WHERE event_id = 'a'", false, true},
      {"a delete", "DELETE FROM tracking_events WHERE event_id = 'a'", true, true},
      {"a delete of every row", "DELETE FROM tracking_events", true, true},
  };
  for (const auto& c : cases) {
    const std::uint64_t before = database->changeGeneration();
    // The action holds its own copy of the statement, so it does not depend on the loop variable
    // while it runs elsewhere.
    const std::string sql = c.sql;
    const auto action = [sql](SqliteConnection& db) { db.execute(sql); };
    if (c.asWrite)
      runUntilDone(database->runWrite(action));
    else
      runUntilDone(database->run(action));
    // Only whether the number moved is checked, not by how much.
    EXPECT_EQ(database->changeGeneration() != before, c.moves) << c.what;
  }
  std::uint64_t before = database->changeGeneration();
  EXPECT_THROW(runUntilDone(database->runWrite([](SqliteConnection& db) {
                 SqliteTransaction transaction(db);
                 db.execute("INSERT INTO tracking_events (event_id, payload, created_at) VALUES ('b', '2', 2)");
                 throw std::runtime_error("abandoned");
               })),
               std::runtime_error);
  EXPECT_NE(database->changeGeneration(), before) << "a rolled-back change";
  before = database->changeGeneration();
  // No row changes here, so a move can only come from the release itself.
  runUntilDone(database->releaseForFullReset());
  EXPECT_NE(database->changeGeneration(), before) << "a release";
}

TEST_F(AppDatabaseTest, AWriteStartedInsideAWriteIsRefused) {
  auto database = makeAppDatabase();
  AppDatabase* raw = database.get();
  const bool refused = runUntilDone(raw->runWrite([raw](SqliteConnection&) {
    try {
      // The nested task is not awaited, so the refusal has to be thrown by the call itself. An
      // error merely stored in the returned task would go unseen and the test would get false.
      auto nested = raw->runWrite([](SqliteConnection&) { return 0; });
      return false;
    } catch (const std::logic_error&) {
      return true;
    }
  }));
  EXPECT_TRUE(refused);
}

// Only the database thread uses the app's connection, so it goes without SQLite's lock around every call,
// whichever road opened it; a connection opened for sharing keeps the lock.
TEST_F(AppDatabaseTest, TheAppsConnectionGoesWithoutSqlitesOwnLockWhicheverRoadOpenedIt) {
  struct Case {
    const char* road;
    std::optional<int> storedVersion;  // none: no file yet
  };
  for (const Case& road : {Case{"a new file", std::nullopt}, Case{"the current version", 51}, Case{"an upgrade", 49}}) {
    SCOPED_TRACE(road.road);
    // The passes share one path. The side files must go with the main file, or SQLite could find a
    // log that belongs to the database of the previous pass.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(path + suffix);
    if (road.storedVersion) makeDatabase(path, *road.storedVersion);
    auto database = makeAppDatabase();
    // SQLite returns a null mutex for a connection opened without its own locking, so the pointer
    // itself is the answer.
    EXPECT_EQ(runUntilDone(database->run([](SqliteConnection& db) { return sqlite3_db_mutex(db.handle()); })), nullptr);
  }
  // The counter-check: with a library built without threading support the mutex would be null here
  // as well, and the null results above would prove nothing.
  SqliteConnection shared = SqliteConnection::open(path);
  EXPECT_NE(sqlite3_db_mutex(shared.handle()), nullptr);
}

TEST_F(AppDatabaseTest, TheGuardRepairsAFolderThatOnlyFailedOnce) {
  // The rule is spent after one refusal, so the probe after the repair succeeds. The recorded
  // chmod is never run, which means the recovery comes from the rule running out.
  fs->failOn(QStringLiteral("write"), QStringLiteral(".vexilo_write_probe"), 1);
  auto database = makeAppDatabase();
  EXPECT_NE(runUntilDone(database->database()), nullptr);
  EXPECT_EQ(fs->commands(), QStringList{QStringLiteral("chmod u+w ") + dir.path()});
}

TEST_F(AppDatabaseTest, AFolderThatStaysUnwritableGivesTheReadonlyException) {
  makeDatabase(path, 51);
  fs->failOn(QStringLiteral("append"), QStringLiteral("vexilo_ai.db"));
  // Two rules of one failure each add up to two refused probe writes, since a spent rule is passed
  // over for the next. The append rule above has no limit and goes on failing.
  fs->failOn(QStringLiteral("write"), QStringLiteral(".vexilo_write_probe"), 1);
  fs->failOn(QStringLiteral("write"), QStringLiteral(".vexilo_write_probe"), 1);
  auto database = makeAppDatabase();
  try {
    runUntilDone(database->database());
    FAIL() << "no exception";
  } catch (const DatabaseReadonlyException& error) {
    EXPECT_EQ(error.dbPath(), path);
    // Only the closing advice is compared; the text before it is left open.
    EXPECT_TRUE(error.message().endsWith(QStringLiteral(" 可尝试修复权限后重试，或在充分了解风险后清空本地数据。")));
  }
  // The exact list fixes the order, folder before file, and shows that neither repair is tried
  // twice.
  EXPECT_EQ(fs->commands(), (QStringList{QStringLiteral("chmod u+w ") + dir.path(), QStringLiteral("chmod u+w ") + path}));
}

TEST(ReadonlyDatabaseFailureTest, RecognisesSqliteReadonlyErrorsAndTheirTexts) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r.db"));
  makeDatabase(path, 51);
  // A real read-only connection, so the error comes from SQLite and not from a scripted file
  // system.
  SqliteConnection readonly = SqliteConnection::open(path, SqliteConnection::Mode::ReadOnly);
  try {
    readonly.execute("CREATE TABLE t (x)");
    FAIL() << "no exception";
  } catch (const SqliteError& error) {
    EXPECT_TRUE(isReadonlyDatabaseFailure(error)) << error.what();
  }
  struct Case {
    const char* text;
    bool readonly;
  };
  // 776 is 3 * 256 + 8, an extended SQLite code whose low byte 8 means read-only. "code 77" makes
  // sure that a mere beginning of that number does not match, and the mixed capitals that case is
  // ignored.
  for (const Case& c : {Case{"SqliteException(776): COMMIT, boom (code 776)", true},
                        Case{"Read-Only Database", true}, Case{"sqlite_error: 776", true},
                        Case{"database is locked", false}, Case{"code 77", false}}) {
    EXPECT_EQ(isReadonlyDatabaseError(QString::fromUtf8(c.text)), c.readonly) << c.text;
  }
}

class BackupTest : public AppDatabaseTest {
 protected:
  // Lays down a backup with the current tables, stamped with the given version; an empty meta
  // means that no meta file is written. A failed ASSERT here returns from this helper only, and
  // the calling test goes on.
  void placeBackup(int version, const QByteArray& meta) {
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(backups);
    makeDatabase(QDir(backups).filePath(QStringLiteral("vexilo_ai.backup.db")), version);
    if (!meta.isEmpty()) {
      QFile out(QDir(backups).filePath(QStringLiteral("vexilo_ai.backup.meta.json")));
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(meta);
    }
  }
};

TEST_F(BackupTest, OffersOnlyABackupThisAppSupports) {
  struct Case {
    int version;
    QByteArray meta;
    bool offered;
    QString appVersion;
  };
  // The second case has an unreadable meta file and is still offered, with the version taken from
  // the database and no app version. The third is one version above the supported 51.
  const std::vector<Case> cases = {
      {51, R"({"schemaVersion":51,"backedUpAt":"2024-05-06T07:08:09.123","appVersion":"2.0.0"})", true, "2.0.0"},
      {49, "not json", true, ""},
      {52, R"({"schemaVersion":52,"backedUpAt":"2024-05-06T07:08:09.123","appVersion":"9.0"})", false, ""}};
  for (const Case& c : cases) {
    QDir(backups).removeRecursively();
    placeBackup(c.version, c.meta);
    auto database = makeAppDatabase();
    const auto info = runUntilDone(database->findBestCompatibleBackup());
    ASSERT_EQ(info.has_value(), c.offered) << c.version;
    if (!info) continue;
    EXPECT_EQ(info->schemaVersion, c.version);
    EXPECT_EQ(info->appVersion, c.appVersion);
    EXPECT_TRUE(info->backedUpAt.isValid());
    // Only this case has a known time in its meta file. The text carries no zone, so it is
    // compared as local time; for the other offered backup a valid time is enough.
    if (c.version == 51) {
      EXPECT_EQ(info->backedUpAt, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)));
    }
  }
  QDir(backups).removeRecursively();
  // The temporary database lives until the end of the full expression, by which time runUntilDone
  // has finished. Looking into a missing folder finds nothing but creates the folder.
  EXPECT_FALSE(runUntilDone(makeAppDatabase()->findBestCompatibleBackup()).has_value());
  EXPECT_TRUE(QDir(backups).exists());
}

TEST_F(BackupTest, RestoreReplacesTheLiveFileAndEmptiesTheFolder) {
  makeDatabase(path, 52);
  // The meta names no version, so 49 has to come from the backup file.
  placeBackup(49, "{}");
  withConnection(QDir(backups).filePath(QStringLiteral("vexilo_ai.backup.db")), [](SqliteConnection& db) {
    db.execute("INSERT INTO tracking_events (event_id, payload, created_at) VALUES ('from-backup', '{}', 1)");
  });
  auto database = makeAppDatabase();
  // The live file is too new to open, so the lookup and the restore below have to work without an
  // open database.
  EXPECT_THROW(runUntilDone(database->database()), DatabaseIncompatibleException);
  const auto info = runUntilDone(database->findBestCompatibleBackup());
  ASSERT_TRUE(info);
  runUntilDone(database->restoreFromBackup(*info));
  EXPECT_TRUE(backupFiles().isEmpty());
  // The next open upgrades the restored file again, backing it up first.
  EXPECT_EQ(runUntilDone(database->run([](SqliteConnection& db) {
              return db.queryText("SELECT event_id FROM tracking_events").value_or(QString()) +
                     QString::number(db.userVersion());
            })),
            QStringLiteral("from-backup51"));
  EXPECT_EQ(backupFiles().size(), 2);
}

TEST_F(BackupTest, AFailedOrRefusedRestoreLeavesTheLiveFile) {
  makeDatabase(path, 52);
  const QByteArray live = bytesOf(path);
  placeBackup(49, "{}");
  auto database = makeAppDatabase();
  auto info = runUntilDone(database->findBestCompatibleBackup());
  ASSERT_TRUE(info);

  // Rename rules match the target path, so this one hits the step that puts the copy in the live
  // file's place. It is spent after one failure and does not disturb the attempts that follow.
  fs->failOn(QStringLiteral("rename"), QStringLiteral("vexilo_ai.db"), 1);
  EXPECT_THROW(runUntilDone(database->restoreFromBackup(*info)), DatabaseStateError);
  EXPECT_EQ(bytesOf(path), live);
  EXPECT_FALSE(QFile::exists(path + QStringLiteral(".restoring")));

  fs->failOn(QStringLiteral("copy"), QStringLiteral(".restoring"), 1);
  EXPECT_THROW(runUntilDone(database->restoreFromBackup(*info)), DatabaseStateError);
  EXPECT_EQ(bytesOf(path), live);

  // The backup was raised to a newer version since it was found.
  withConnection(info->path, [](SqliteConnection& db) { db.setUserVersion(50); });
  try {
    runUntilDone(database->restoreFromBackup(*info));
    FAIL() << "no exception";
  } catch (const DatabaseStateError& error) {
    EXPECT_EQ(error.message(),
              QStringLiteral("备份实际数据库版本 50 高于记录的 49，可能已被新版 WAL 污染，无法安全恢复"));
  }
  EXPECT_EQ(bytesOf(path), live);
  EXPECT_EQ(backupFiles().size(), 2);  // a refused restore keeps the backup and its meta file

  // The file itself says 50, yet the message names 52: the version noted in info is checked
  // against the limit before the file's own is compared.
  info->schemaVersion = 52;
  try {
    runUntilDone(database->restoreFromBackup(*info));
    FAIL() << "no exception";
  } catch (const DatabaseStateError& error) {
    EXPECT_EQ(error.message(), QStringLiteral("备份数据库版本 52 高于当前客户端支持的上限 51"));
  }
}

TEST_F(BackupTest, ATemporarySnapshotThatWillNotGoIsRetriedWithGrowingPauses) {
  makeDatabase(path, 49);
  // With no count given the removal fails every time, so the open has to succeed although the
  // temporary file never goes.
  fs->failOn(QStringLiteral("remove"), QStringLiteral(".vexilo_ai.backup.db.tmp"));
  auto database = makeAppDatabase();
  EXPECT_EQ(runUntilDone(database->run([](SqliteConnection& db) { return db.userVersion(); })), 51);
  using std::chrono::milliseconds;
  // The nth pause is n * 80 ms, and there are four of them.
  EXPECT_EQ(pauses, (std::vector<milliseconds>{milliseconds(80), milliseconds(160), milliseconds(240), milliseconds(320)}));
  EXPECT_EQ(backupFiles().size(), 2);
}

TEST_F(BackupTest, WipeDeletesWhatExistsOfTheFilesAndTheBackups) {
  makeDatabase(path, 49);
  auto database = makeAppDatabase();
  runUntilDone(database->database());
  // Without this check the empty folder after the wipe could just mean that no backup had ever
  // been made.
  ASSERT_EQ(backupFiles().size(), 2);
  runUntilDone(database->wipeLocalDatabase());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
  EXPECT_TRUE(backupFiles().isEmpty());
  // The next use starts afresh at the current version.
  EXPECT_EQ(runUntilDone(database->run([](SqliteConnection& db) { return db.userVersion(); })), 51);
}

}  // namespace
