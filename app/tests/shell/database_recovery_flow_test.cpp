// The database step of the start-up on a real database: the incompatible and read-only cases lead
// through the dialogs (answered by a script here) to an open database, a stop, or a restart. The read-only
// case comes from the database's file-system seam.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <variant>

#include "controller/database_recovery_flow.h"
#include "data/app_database.h"
#include "data/database_exceptions.h"
#include "data/database_file_system.h"
#include "data/database_fixtures.h"
#include "recording_app_exit.h"
#include "run_until_done.h"

using test_support::runUntilDone;

namespace {

using Answer = std::variant<std::optional<DatabaseIncompatibleChoice>, std::optional<DatabaseReadonlyChoice>, bool>;

// Runs the recovery flow on real database files, with a scripted user interface, a file system
// that can refuse writes and a recording exit. Each question the flow asks is noted and takes the
// next scripted answer, so a test fixes the user's path beforehand and then compares the
// questions, the last status and the number of restarts. Files, script and switch have to be in
// place before the flow runs. A result of true means an open database; false means that start-up
// stops here or a restart was requested.
class ScriptedRecoveryUi final : public DatabaseRecoveryUi {
 public:
  bool isMounted() const override { return mounted; }
  void setStatus(const QString& text) override { statuses.append(text); }
  QCoro::Task<std::optional<DatabaseIncompatibleChoice>> askIncompatible(const DatabaseIncompatibleException&,
                                                                          std::optional<DatabaseBackupInfo> backup) override {
    asked.append(QStringLiteral("incompatible"));
    offeredBackup = backup;
    co_return std::get<std::optional<DatabaseIncompatibleChoice>>(next());
  }
  QCoro::Task<std::optional<DatabaseReadonlyChoice>> askReadonly(const DatabaseReadonlyException&) override {
    asked.append(QStringLiteral("readonly"));
    // The hook runs after the question is noted and before it is answered, which lets a test
    // change the file system while the dialog is up.
    if (beforeReadonlyAnswer) beforeReadonlyAnswer();
    co_return std::get<std::optional<DatabaseReadonlyChoice>>(next());
  }
  QCoro::Task<bool> confirmWipe() override {
    asked.append(QStringLiteral("wipe"));
    co_return std::get<bool>(next());
  }
  QCoro::Task<bool> confirmRestore(DatabaseBackupInfo) override {
    asked.append(QStringLiteral("restore"));
    co_return std::get<bool>(next());
  }

  // The kind of each answer must match the dialog that takes it: std::get throws when, say, a bool
  // is next but a choice is expected. A script in the wrong order therefore fails the test.
  std::deque<Answer> answers;
  QStringList asked;
  QStringList statuses;
  std::optional<DatabaseBackupInfo> offeredBackup;
  std::function<void()> beforeReadonlyAnswer;
  bool mounted = true;

 private:
  // Running out of answers throws, so a dialog that a test did not expect shows up as a failure.
  // The answer is copied before pop_front, which destroys the element that front refers to.
  Answer next() {
    if (answers.empty()) throw std::logic_error("the test gave no answer for this dialog");
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// The database's files become unwritable, and writable again, at the test's word (the tests run as root,
// where permissions cannot refuse anything). The repair commands are recorded, never run.
class ReadonlySwitchFileSystem final : public DatabaseFileSystem {
 public:
  // While the switch is on, this fails with the error code of a real permission refusal; otherwise
  // the real probe runs on the real file.
  AppFsResult<void> probeAppend(const QString& path) override {
    if (readonly) return std::unexpected(denied(QStringLiteral("append"), path));
    return DatabaseFileSystem::probeAppend(path);
  }
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    if (readonly) return std::unexpected(denied(QStringLiteral("write"), path));
    return DatabaseFileSystem::writeFileSynced(path, bytes);
  }
  void runCommand(const QString&, const QStringList&) override {}

  // Atomic, so the switch may be flipped on one thread while another is reading it.
  std::atomic<bool> readonly = false;

 private:
  static AppFsError denied(const QString& operation, const QString& path) {
    return AppFsError{operation, path, std::make_error_code(std::errc::permission_denied)};
  }
};

class DatabaseRecoveryFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = QDir(dir.path()).filePath(QStringLiteral("vexilo_ai.db"));
  }

  // Every database made in a test shares the fixture's file system, so flipping the switch also
  // affects one that already exists.
  std::unique_ptr<AppDatabase> makeDatabase() {
    return std::make_unique<AppDatabase>(test_database::testConfig(dir.path(), fs));
  }

  // Makes the live file incompatible (schema 52) with, when asked, a version-51 pre-upgrade backup.
  void makeIncompatible(bool withBackup) {
    if (withBackup) {
      // Where the upgrade to the newer version would have left it.
      const QString backups = QDir(dir.path()).filePath(QStringLiteral("backups"));
      QDir().mkpath(backups);
      test_database::makeDatabase(QDir(backups).filePath(QStringLiteral("vexilo_ai.backup.db")), 51);
      QFile meta(QDir(backups).filePath(QStringLiteral("vexilo_ai.backup.meta.json")));
      ASSERT_TRUE(meta.open(QIODevice::WriteOnly));
      // The version recorded here matches the schema of the backup file written just above, and it
      // is the one the flow later offers to the user.
      meta.write(R"({"schemaVersion":51,"appVersion":"3.2.0","backedUpAt":"2024-03-07T09:05:00.000"})");
    }
    // Schema 51 is what these tests open as current, so 52 is one version too new.
    test_database::makeDatabase(path, 52);
  }

  void makeReadonly() {
    // The schema is current, so the refused writes are the only thing that keeps this database
    // from opening normally.
    test_database::makeDatabase(path, 51);
    fs->readonly = true;
  }

  bool open(AppDatabase& database) {
    // The flow lives only for this call, which is long enough because the task runs to its end
    // before the function returns.
    DatabaseRecoveryFlow flow(database, ui, exit);
    return runUntilDone(flow.openWithCompatHandling());
  }

  QTemporaryDir dir;
  QString path;
  std::shared_ptr<ReadonlySwitchFileSystem> fs = std::make_shared<ReadonlySwitchFileSystem>();
  ScriptedRecoveryUi ui;
  shell_test::RecordingAppExit exit;
};

TEST_F(DatabaseRecoveryFlowTest, AWritableCurrentDatabaseOpensWithoutAnyDialog) {
  test_database::makeDatabase(path, 51);
  auto database = makeDatabase();
  EXPECT_TRUE(open(*database));
  // The script is empty too, so any question would also have thrown.
  EXPECT_TRUE(ui.asked.isEmpty());
  EXPECT_EQ(ui.statuses, QStringList{QStringLiteral("正在打开数据库...")});
}

TEST_F(DatabaseRecoveryFlowTest, IncompatibleDataEndsAsTheUserChooses) {
  struct Case {
    const char* name;
    std::deque<Answer> answers;
    QStringList asked;
    int restarts;
    QString lastStatus;  // empty: the exception's message
  };
  // The typed empty optional means that the dialog was closed without a choice. A bare nullopt
  // would fit both optional kinds in the answer type and would not compile.
  const std::optional<DatabaseIncompatibleChoice> none;
  // Backing out of the wipe leads back to the first question, so that case asks "incompatible",
  // "wipe" and "incompatible" and uses up three answers. Only the confirmed wipe restarts.
  const Case cases[] = {
      {"upgrade", {DatabaseIncompatibleChoice::Upgrade}, {QStringLiteral("incompatible")}, 0,
       QStringLiteral("请安装最新版本后重新启动应用。")},
      {"closed", {none}, {QStringLiteral("incompatible")}, 0, QString()},
      {"wipe backed out, then upgrade",
       {DatabaseIncompatibleChoice::Wipe, false, DatabaseIncompatibleChoice::Upgrade},
       {QStringLiteral("incompatible"), QStringLiteral("wipe"), QStringLiteral("incompatible")}, 0,
       QStringLiteral("请安装最新版本后重新启动应用。")},
      {"wipe confirmed", {DatabaseIncompatibleChoice::Wipe, true},
       {QStringLiteral("incompatible"), QStringLiteral("wipe")}, 1, QStringLiteral("正在清空本地数据，请稍候...")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one folder, so the file, the script and the restart count are renewed each
    // time; leftovers would distort the next comparison.
    QFile::remove(path);
    makeIncompatible(false);
    ui = {};
    exit = {};
    ui.answers = c.answers;
    auto database = makeDatabase();
    std::optional<QString> message;
    try {
      // Opens the database directly first, just to learn the exception's message. The flow then
      // uses the same object, so a failed open has to be repeatable and give the same message
      // again.
      runUntilDone(database->database());
    } catch (const DatabaseIncompatibleException& error) {
      message = error.message();
    }
    // Shows that the direct open really was refused, and guards the dereference further down.
    ASSERT_TRUE(message);
    EXPECT_FALSE(open(*database));
    EXPECT_EQ(ui.asked, c.asked);
    EXPECT_EQ(exit.restarts, c.restarts);
    // Closing the dialog leaves the exception's message as the last status; the other cases name
    // their own text.
    EXPECT_EQ(ui.statuses.last(), c.lastStatus.isEmpty() ? *message : c.lastStatus);
    EXPECT_EQ(QFile::exists(path), c.restarts == 0) << "only a confirmed wipe deletes the database";
  }
}

TEST_F(DatabaseRecoveryFlowTest, RestoringTheBackupReplacesTheLiveFileAndRestarts) {
  makeIncompatible(true);
  // The first answer picks the restore and the second confirms it, after which the schema 52 file
  // gives way to the schema 51 backup.
  ui.answers = {DatabaseIncompatibleChoice::Restore, true};
  auto database = makeDatabase();
  EXPECT_FALSE(open(*database));
  ASSERT_TRUE(ui.offeredBackup);
  EXPECT_EQ(ui.offeredBackup->schemaVersion, 51);
  EXPECT_EQ(ui.asked, (QStringList{QStringLiteral("incompatible"), QStringLiteral("restore")}));
  EXPECT_EQ(ui.statuses.last(), QStringLiteral("正在恢复升级前备份，请稍候..."));
  EXPECT_EQ(exit.restarts, 1);
  // The restarted app finds a database it can open.
  auto reopened = makeDatabase();
  EXPECT_NE(runUntilDone(reopened->database()), nullptr);
}

TEST_F(DatabaseRecoveryFlowTest, ABackedOutRestoreShowsTheSameDialogAgain) {
  makeIncompatible(true);
  // Declining the confirmation must not end the flow: it asks the first question again, and the
  // third answer, the upgrade, ends it without a restart.
  ui.answers = {DatabaseIncompatibleChoice::Restore, false, DatabaseIncompatibleChoice::Upgrade};
  auto database = makeDatabase();
  EXPECT_FALSE(open(*database));
  EXPECT_EQ(ui.asked, (QStringList{QStringLiteral("incompatible"), QStringLiteral("restore"), QStringLiteral("incompatible")}));
  EXPECT_EQ(exit.restarts, 0);
}

TEST_F(DatabaseRecoveryFlowTest, AReadonlyDatabaseFixedOutsideTheAppOpensOnRetry) {
  makeReadonly();
  ui.answers = {DatabaseReadonlyChoice::Retry};
  // The switch goes off between the question and its answer, so the retry finds a writable file
  // and a single question is enough.
  ui.beforeReadonlyAnswer = [this] { fs->readonly = false; };  // the user fixed it
  auto database = makeDatabase();
  EXPECT_TRUE(open(*database));
  EXPECT_EQ(ui.asked, QStringList{QStringLiteral("readonly")});
}

TEST_F(DatabaseRecoveryFlowTest, AReadonlyDatabaseEndsAsTheUserChooses) {
  struct Case {
    const char* name;
    std::deque<Answer> answers;
    QStringList asked;
    int restarts;
  };
  const std::optional<DatabaseReadonlyChoice> none;
  // A retry that finds the file still refused asks again, and so does a wipe that is backed out
  // of; each then needs a further answer to end.
  const Case cases[] = {
      {"closed", {none}, {QStringLiteral("readonly")}, 0},
      {"retry while still read-only, then closed", {DatabaseReadonlyChoice::Retry, none},
       {QStringLiteral("readonly"), QStringLiteral("readonly")}, 0},
      {"wipe backed out, then closed", {DatabaseReadonlyChoice::Wipe, false, none},
       {QStringLiteral("readonly"), QStringLiteral("wipe"), QStringLiteral("readonly")}, 0},
      {"wipe confirmed", {DatabaseReadonlyChoice::Wipe, true}, {QStringLiteral("readonly"), QStringLiteral("wipe")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path);
    makeReadonly();
    ui = {};
    exit = {};
    ui.answers = c.answers;
    auto database = makeDatabase();
    EXPECT_FALSE(open(*database));
    EXPECT_EQ(ui.asked, c.asked);
    EXPECT_EQ(exit.restarts, c.restarts);
    // The path is looked for only where the user closed the dialog, since the status that remains
    // then has to say which file is affected. A confirmed wipe leaves a restart behind instead.
    if (c.restarts == 0) {
      EXPECT_TRUE(ui.statuses.last().contains(path)) << ui.statuses.last().toStdString();
    }
  }
}

TEST_F(DatabaseRecoveryFlowTest, ARestartThatCannotStartReachesTheSplashAsAFailure) {
  makeIncompatible(false);
  ui.answers = {DatabaseIncompatibleChoice::Wipe, true};
  exit.restartAnswer = std::unexpected(QStringLiteral("无法重新启动应用：no program"));
  auto database = makeDatabase();
  DatabaseRecoveryFlow flow(*database, ui, exit);
  // Neither true nor false would fit here: the wipe was confirmed but the app could not start
  // again, so the flow throws and the caller learns of it.
  EXPECT_THROW(runUntilDone(flow.openWithCompatHandling()), std::runtime_error);
}

TEST_F(DatabaseRecoveryFlowTest, AGoneSplashAnswersFalseWithoutDialogs) {
  makeIncompatible(false);
  // Set before the flow starts, so it must check for the splash before it asks anything; with no
  // answers scripted, a question would throw instead of returning false.
  ui.mounted = false;
  auto database = makeDatabase();
  EXPECT_FALSE(open(*database));
  EXPECT_TRUE(ui.asked.isEmpty());
}

}  // namespace
