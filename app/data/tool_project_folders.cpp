/*
 * Ties the rows of one project table to directories on disk. Rows are read and written through
 * AppDatabase tasks, paths come from AppPaths, and isFolderOfOtherProject is the shared check that
 * precedes claiming, moving or deleting a folder. For a new project the order is
 * prepareForNewProject, insertion of the row by the caller, claimIdFolder, then storePath.
 * Renaming settles the target and moves the folder before it writes the row.
 */
#include "data/tool_project_folders.h"

#include <QDir>

#include "data/app_database.h"
#include "utils/app_documents_path.h"
#include "utils/app_file_system.h"
#include "utils/app_platform_paths.h"

namespace {

// Both sides are normalized, so two spellings with the same normal form count as one folder.
bool samePath(const QString& a, const QString& b) { return normalizeAppPath(a) == normalizeAppPath(b); }

}  // namespace

ProjectFolderTakenError::ProjectFolderTakenError(const QString& folder)
    : std::runtime_error(QStringLiteral("项目文件夹已被其他项目使用: %1").arg(folder).toStdString()) {}

ToolProjectFolders::ToolProjectFolders(AppDatabase& database, AppProjectTool tool, const char* table,
                                       std::shared_ptr<AppClock> clock)
    : _database(database), _tool(tool), _table(table), _clock(std::move(clock)) {}

// A table name cannot be a bound parameter, so it replaces %1 in the text; the ? marks stay for
// bind().
QString ToolProjectFolders::sql(const char* statement) const { return QString::fromLatin1(statement).arg(QLatin1String(_table)); }

QCoro::Task<bool> ToolProjectFolders::isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId) {
  auto task = _database.run([query = sql("SELECT id, path FROM %1").toStdString(), folder = std::move(folder),
                             exceptProjectId](SqliteConnection& db) {
    // The comparison needs normalizeAppPath, which SQL cannot call, so the rows are scanned here
    // until one matches.
    SqliteStatement statement = db.prepare(query);
    while (statement.step()) {
      // With no exception id, every row counts as another project.
      if (exceptProjectId && statement.int64(0) == *exceptProjectId) continue;
      if (samePath(statement.text(1), folder)) return true;
    }
    return false;
  });
  co_return co_await task;
}

QCoro::Task<QString> ToolProjectFolders::resolvedPath(ToolProjectFolderRow row) {
  auto resolving = AppPaths::resolveProjectPath(_tool, row.id, row.name);
  const QString resolved = co_await resolving;
  // An exact comparison, unlike samePath: a path that differs only in spelling is stored too.
  if (resolved != row.path) {
    auto storing = storePath(row.id, resolved);
    co_await storing;
  }
  co_return resolved;
}

// Leaves updated_at alone, so finding a folder again during a read does not mark the project as
// changed.
QCoro::Task<> ToolProjectFolders::storePath(std::int64_t projectId, QString folder) {
  auto task = _database.runWrite([query = sql("UPDATE %1 SET path = ? WHERE id = ?").toStdString(), projectId,
                                  folder = std::move(folder)](SqliteConnection& db) {
    db.prepare(query).bind(1, folder).bind(2, projectId).run();
  });
  co_await task;
}

QCoro::Task<> ToolProjectFolders::prepareForNewProject(QString name) {
  auto ensuring = AppPaths::ensureProjectsRoot(_tool);
  co_await ensuring;
  // The new project has no row yet, so the check excludes no id.
  auto clearing = AppPaths::deleteProjectDirByName(
      _tool, name, [this](const QString& folder) { return isFolderOfOtherProject(folder, std::nullopt); });
  co_await clearing;
}

QCoro::Task<QString> ToolProjectFolders::claimIdFolder(std::int64_t projectId) {
  auto locating = AppPaths::projectPathById(_tool, projectId);
  const QString folder = co_await locating;
  // An older name-based project may be called "<prefix><id>": its folder is this project's id-based one.
  auto sharing = isFolderOfOtherProject(folder, projectId);
  // The caller has already inserted the row, because the folder depends on its id; deleting it
  // here undoes that insert before the error leaves.
  if (co_await sharing) {
    auto removing = deleteRow(projectId);
    co_await removing;
    throw ProjectFolderTakenError(folder);
  }
  // Must follow the check above: making the folder fresh first would empty one that another
  // project uses.
  auto preparing = AppPaths::prepareFreshProjectDirectory(folder);
  co_await preparing;
  co_return folder;
}

// One UPDATE sets name, path and time together, so a reader never sees the new name with the old
// path.
QCoro::Task<> ToolProjectFolders::storeNameAndPath(std::int64_t projectId, QString name, QString path) {
  const std::int64_t now = _clock->now().toMSecsSinceEpoch();
  auto task = _database.runWrite([query = sql("UPDATE %1 SET name = ?, path = ?, updated_at = ? WHERE id = ?").toStdString(),
                                  projectId, name = std::move(name), path = std::move(path), now](SqliteConnection& db) {
    db.prepare(query).bind(1, name).bind(2, path).bind(3, now).bind(4, projectId).run();
  });
  co_await task;
}

QCoro::Task<> ToolProjectFolders::moveNameBasedFolder(QString from, QString target) {
  AppFileSystem& files = AppFileSystem::current();
  // With no source there is nothing to move: an existing target keeps its contents, a missing one
  // is created.
  if (!files.exists(from)) {
    if (!files.exists(target)) {
      auto creating = ensureAppDirectory(target);
      co_await creating;
    }
    co_return;
  }
  // renameTarget has made sure that no other project uses the target: what stands there is a leftover.
  if (files.exists(target)) valueOrThrow(files.removeRecursively(target));
  // QDir::rename reports failure by returning false; throwing keeps rename() from storing a path
  // the folder never reached.
  if (!QDir().rename(from, target)) {
    throw AppFileSystemException(QStringLiteral("无法移动项目文件夹: %1 -> %2").arg(from, target));
  }
}

QCoro::Task<QString> ToolProjectFolders::renameTarget(std::int64_t projectId, QString newName, QString idFolder) {
  auto naming = AppPaths::projectPathByName(_tool, std::move(newName));
  const QString byName = co_await naming;
  // The project's own row is excluded, so a new name that leads to its present folder returns that
  // folder, and rename() then moves nothing.
  auto nameTaken = isFolderOfOtherProject(byName, projectId);
  if (!co_await nameTaken) co_return byName;
  // Another project's folder is never replaced or merged into: the project takes its id-based one.
  auto idTaken = isFolderOfOtherProject(idFolder, projectId);
  if (co_await idTaken) throw ProjectFolderTakenError(idFolder);
  co_return idFolder;
}

QCoro::Task<> ToolProjectFolders::rename(ToolProjectFolderRow row, QString newName) {
  auto locating = AppPaths::projectPathById(_tool, row.id);
  const QString idFolder = co_await locating;
  QString path = row.path;
  // An id-based path does not depend on the name, so it is kept and only the row is written below.
  if (!AppPaths::isIdBasedProjectDir(_tool, path) && !samePath(path, idFolder)) {
    auto targeting = renameTarget(row.id, newName, idFolder);
    const QString target = co_await targeting;
    // Without this test, moveNameBasedFolder would find source and target both present and remove
    // the project's own folder as a leftover.
    if (!samePath(target, path)) {
      auto moving = moveNameBasedFolder(path, target);
      co_await moving;
      path = target;
    }
  }
  // Comes after the move: if that throws, the row still holds the old name and path.
  auto storing = storeNameAndPath(row.id, newName, path);
  co_await storing;
}

QCoro::Task<> ToolProjectFolders::deleteFolders(ToolProjectFolderRow row) {
  auto locatingId = AppPaths::projectPathById(_tool, row.id);
  const QString idFolder = co_await locatingId;
  auto locatingName = AppPaths::projectPathByName(_tool, row.name);
  const QString nameFolder = co_await locatingName;
  for (const QString& folder : {row.path, idFolder, nameFolder}) {
    auto sharing = isFolderOfOtherProject(folder, row.id);
    // Skips just this folder; the remaining ones are still checked and removed.
    if (co_await sharing) continue;
    auto removing = AppPaths::deleteProjectDirAtPath(_tool, folder);
    co_await removing;
  }
}

QCoro::Task<> ToolProjectFolders::deleteRow(std::int64_t projectId) {
  auto task = _database.runWrite([query = sql("DELETE FROM %1 WHERE id = ?").toStdString(), projectId](SqliteConnection& db) {
    // If run() throws, the destructor rolls the deletion back.
    SqliteTransaction transaction(db);
    db.prepare(query).bind(1, projectId).run();
    transaction.commit();
  });
  co_await task;
}
