#include "data/database_fixtures.h"

#include <system_error>

#include "data/database_schema_ladder.h"

namespace test_database {

void makeDatabase(const QString& path, int userVersion, const std::function<void(SqliteConnection&)>& reshape) {
  SqliteConnection db = SqliteConnection::open(path);
  DatabaseSchema::createAll(db);
  if (reshape) reshape(db);
  db.setUserVersion(userVersion);
  db.close();
}

void withConnection(const QString& path, const std::function<void(SqliteConnection&)>& body) {
  SqliteConnection db = SqliteConnection::open(path, SqliteConnection::Mode::ReadWrite);
  body(db);
  db.close();
}

std::int64_t queryInt(SqliteConnection& db, const QString& sql) {
  return db.queryInt64(sql.toStdString()).value_or(-1);
}

void ScriptedFileSystem::failOn(const QString& operation, const QString& pathPart, int times) {
  std::lock_guard lock(_mutex);
  _rules.push_back({operation, pathPart, times});
}

QStringList ScriptedFileSystem::commands() const {
  std::lock_guard lock(_mutex);
  return _commands;
}

bool ScriptedFileSystem::shouldFail(const QString& operation, const QString& path) {
  std::lock_guard lock(_mutex);
  for (Rule& rule : _rules) {
    if (rule.operation != operation || !path.contains(rule.pathPart) || rule.remaining == 0) continue;
    if (rule.remaining > 0) --rule.remaining;
    return true;
  }
  return false;
}

AppFsError ScriptedFileSystem::denied(const QString& operation, const QString& path) {
  return AppFsError{operation, path, std::make_error_code(std::errc::permission_denied)};
}

AppFsResult<void> ScriptedFileSystem::createDirectories(const QString& path) {
  if (shouldFail(QStringLiteral("mkdir"), path)) return std::unexpected(denied(QStringLiteral("mkdir"), path));
  return DatabaseFileSystem::createDirectories(path);
}

AppFsResult<void> ScriptedFileSystem::writeFileSynced(const QString& path, const QByteArray& bytes) {
  if (shouldFail(QStringLiteral("write"), path)) return std::unexpected(denied(QStringLiteral("write"), path));
  return DatabaseFileSystem::writeFileSynced(path, bytes);
}

AppFsResult<void> ScriptedFileSystem::copyFile(const QString& from, const QString& to) {
  if (shouldFail(QStringLiteral("copy"), to)) return std::unexpected(denied(QStringLiteral("copy"), to));
  return DatabaseFileSystem::copyFile(from, to);
}

AppFsResult<void> ScriptedFileSystem::removeFile(const QString& path) {
  if (shouldFail(QStringLiteral("remove"), path)) return std::unexpected(denied(QStringLiteral("remove"), path));
  return DatabaseFileSystem::removeFile(path);
}

AppFsResult<std::vector<AppDirEntry>> ScriptedFileSystem::listDirectory(const QString& path) {
  if (shouldFail(QStringLiteral("list"), path)) return std::unexpected(denied(QStringLiteral("list"), path));
  return DatabaseFileSystem::listDirectory(path);
}

AppFsResult<void> ScriptedFileSystem::probeAppend(const QString& path) {
  if (shouldFail(QStringLiteral("append"), path)) return std::unexpected(denied(QStringLiteral("append"), path));
  return DatabaseFileSystem::probeAppend(path);
}

AppFsResult<void> ScriptedFileSystem::renameFile(const QString& from, const QString& to) {
  if (shouldFail(QStringLiteral("rename"), to)) return std::unexpected(denied(QStringLiteral("rename"), to));
  return DatabaseFileSystem::renameFile(from, to);
}

void ScriptedFileSystem::runCommand(const QString& program, const QStringList& arguments) {
  std::lock_guard lock(_mutex);
  _commands.append(program + u' ' + arguments.join(u' '));
}

AppDatabaseConfig testConfig(const QString& folder, std::shared_ptr<DatabaseFileSystem> fs,
                             std::vector<std::chrono::milliseconds>* pauses) {
  AppDatabaseConfig config = AppDatabaseConfig::inFolder(folder, QStringLiteral("3.2.1"));
  if (fs) config.fileSystem = std::move(fs);
  config.retryPause = [pauses](std::chrono::milliseconds pause) {
    if (pauses != nullptr) pauses->push_back(pause);
  };
  return config;
}

}  // namespace test_database
