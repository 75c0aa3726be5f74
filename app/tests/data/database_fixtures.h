// Databases and file systems that the database tests start from.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "data/app_database.h"
#include "data/database_file_system.h"
#include "data/sqlite_database.h"

namespace test_database {

// A database file in the current form, reshaped by `reshape` (to an older form), left at `userVersion`.
void makeDatabase(const QString& path, int userVersion, const std::function<void(SqliteConnection&)>& reshape = {});

// Runs `body` on a plain connection to an existing file and closes it.
void withConnection(const QString& path, const std::function<void(SqliteConnection&)>& body);

std::int64_t queryInt(SqliteConnection& db, const QString& sql);

// Takes a database in the current form back to what a file at `version` holds: the tables and columns that
// later upgrade steps add are taken out again.
void takeBackTo(SqliteConnection& db, int version);

// A file system whose chosen operations fail with EACCES, as an unwritable folder would. Thread-safe: the
// database calls it from its own thread.
class ScriptedFileSystem : public DatabaseFileSystem {
 public:
  // Operations: "write", "remove", "copy", "append", "rename", "mkdir", "list".
  void failOn(const QString& operation, const QString& pathPart, int times = -1);
  QStringList commands() const;

  AppFsResult<void> createDirectories(const QString& path) override;
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override;
  AppFsResult<void> copyFile(const QString& from, const QString& to) override;
  AppFsResult<void> removeFile(const QString& path) override;
  AppFsResult<std::vector<AppDirEntry>> listDirectory(const QString& path) override;
  AppFsResult<void> probeAppend(const QString& path) override;
  AppFsResult<void> renameFile(const QString& from, const QString& to) override;
  void runCommand(const QString& program, const QStringList& arguments) override;

 private:
  struct Rule {
    QString operation;
    QString pathPart;
    int remaining;
  };
  bool shouldFail(const QString& operation, const QString& path);
  static AppFsError denied(const QString& operation, const QString& path);

  mutable std::mutex _mutex;
  std::vector<Rule> _rules;
  QStringList _commands;
};

// An AppDatabase in `folder` on the given file system, pausing nowhere.
AppDatabaseConfig testConfig(const QString& folder, std::shared_ptr<DatabaseFileSystem> fs = nullptr,
                             std::vector<std::chrono::milliseconds>* pauses = nullptr);

}  // namespace test_database
