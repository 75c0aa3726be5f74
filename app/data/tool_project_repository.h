// The part of a tool's project repository that every tool shares: reading projects with their folders found
// again, recounting photos, renaming and deleting with the folder rules of ToolProjectFolders. A tool adds
// its own creation (its columns) and whole-row write, and may act before its folders go.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/app_database.h"
#include "data/record_row.h"
#include "data/tool_project_folders.h"

template <class Record>
class ToolProjectRepository {
 public:
  virtual ~ToolProjectRepository() = default;

  // Newest first. Every read finds the folder again (id-based first) and stores a changed path.
  QCoro::Task<std::vector<Record>> getAllProjects() {
    auto query = queryProjects("SELECT * FROM " + _projects + " ORDER BY created_at DESC", std::nullopt);
    std::vector<Record> projects = co_await query;
    std::vector<Record> resolved;
    resolved.reserve(projects.size());
    for (Record& project : projects) {
      auto resolving = withResolvedPath(std::move(project));
      resolved.push_back(co_await resolving);
    }
    co_return resolved;
  }

  QCoro::Task<std::optional<Record>> getProject(std::int64_t projectId) {
    auto query = queryProjects("SELECT * FROM " + _projects + " WHERE id = ?", projectId);
    std::vector<Record> projects = co_await query;
    if (projects.empty()) co_return std::nullopt;
    auto resolving = withResolvedPath(std::move(projects.front()));
    co_return co_await resolving;
  }

  // Recounts the photos and stamps the change.
  QCoro::Task<> updateProjectStats(std::int64_t projectId) {
    const std::int64_t now = nowMs();
    auto task = _database.runWrite([count = "SELECT COUNT(*) as count FROM " + _images + " WHERE project_id = ?",
                                    update = "UPDATE " + _projects + " SET image_count = ?, updated_at = ? WHERE id = ?",
                                    projectId, now](SqliteConnection& db) {
      SqliteStatement counting = db.prepare(count);
      counting.bind(1, projectId);
      const std::int64_t images = counting.step() ? counting.int64(0) : 0;
      db.prepare(update).bind(1, images).bind(2, now).bind(3, projectId).run();
    });
    co_await task;
  }

  // Id-based projects change only their row; name-based ones move their folder (ToolProjectFolders::rename).
  // The same name changes nothing.
  QCoro::Task<> renameProject(std::int64_t projectId, QString newName) {
    auto reading = getProject(projectId);
    const std::optional<Record> project = co_await reading;
    if (!project || project->name == newName) co_return;
    auto renaming = _folders.rename(folderRow(*project), std::move(newName));
    co_await renaming;
  }

  // Removes the project's folders (never another project's) and its row with what cascades; 1 when the
  // project existed, else 0.
  QCoro::Task<std::int64_t> deleteProject(std::int64_t projectId) {
    auto reading = getProject(projectId);
    const std::optional<Record> project = co_await reading;
    if (!project) co_return 0;
    auto preparing = beforeDelete(*project);
    co_await preparing;
    auto removingFolders = _folders.deleteFolders(folderRow(*project));
    co_await removingFolders;
    auto removingRow = _folders.deleteRow(projectId);
    co_await removingRow;
    co_return 1;
  }

  // Writes every column of the record (its toMap) to the row with its id; the number of rows changed.
  QCoro::Task<std::int64_t> updateProject(Record project) {
    const QVariantMap columns = project.toMap();
    std::string sql = "UPDATE " + _projects + " SET ";
    for (auto column = columns.keyBegin(); column != columns.keyEnd(); ++column) {
      sql += (column == columns.keyBegin() ? "" : ", ") + column->toStdString() + " = ?";
    }
    sql += " WHERE id = ?";
    auto task = _database.runWrite([sql = std::move(sql), columns, projectId = project.id](SqliteConnection& db) {
      SqliteStatement statement = db.prepare(sql);
      int index = 1;
      for (const QVariant& value : columns) bindColumn(statement, index++, value);
      statement.bind(index, projectId).run();
      return db.queryInt64("SELECT changes()").value_or(0);
    });
    co_return co_await task;
  }

  // Whether a project other than `exceptProjectId` records `folder` as its folder.
  QCoro::Task<bool> isFolderOfOtherProject(QString folder, std::optional<std::int64_t> exceptProjectId) {
    auto checking = _folders.isFolderOfOtherProject(std::move(folder), exceptProjectId);
    co_return co_await checking;
  }

 protected:
  // `projects` and `images` name the tool's tables.
  ToolProjectRepository(AppDatabase& database, AppProjectTool tool, const char* projects, const char* images,
                        std::shared_ptr<AppClock> clock)
      : _database(database), _clock(clock), _folders(database, tool, projects, clock), _tool(tool),
        _projects(projects), _images(images) {}

  // Runs before a project's folders and row go.
  virtual QCoro::Task<> beforeDelete(const Record& /*project*/) { co_return; }

  // Inserts the row with `insert` (given the time in ms; gives the id) and gives the project its fresh
  // id-based folder; `prepareFolder` may fill it. Throws ProjectFolderTakenError (storing nothing) when that
  // folder is another project's.
  QCoro::Task<std::int64_t> createWithFolder(QString name, std::function<std::int64_t(SqliteConnection&, std::int64_t)> insert,
                                             std::function<QCoro::Task<>(QString folder)> prepareFolder = {}) {
    auto preparing = _folders.prepareForNewProject(name);
    co_await preparing;
    auto inserting = _database.runWrite([insert = std::move(insert), now = nowMs()](SqliteConnection& db) {
      return insert(db, now);
    });
    const std::int64_t projectId = co_await inserting;
    auto claiming = _folders.claimIdFolder(projectId);
    const QString folder = co_await claiming;
    if (prepareFolder) {
      auto filling = prepareFolder(folder);
      co_await filling;
    }
    auto storing = _folders.storePath(projectId, folder);
    co_await storing;
    co_return projectId;
  }

  // A new row with the name, an empty path, both times now and `columns`, given its fresh id-based folder
  // with the tool's subfolders; the id. Throws as createWithFolder.
  QCoro::Task<std::int64_t> createWithColumns(QString name, QVariantMap columns) {
    columns.insert(QStringLiteral("name"), name);
    columns.insert(QStringLiteral("path"), QString());
    std::string names;
    std::string marks;
    for (auto column = columns.keyBegin(); column != columns.keyEnd(); ++column) {
      names += (names.empty() ? "" : ", ") + column->toStdString();
      marks += marks.empty() ? "?" : ", ?";
    }
    const std::string sql = "INSERT INTO " + _projects + " (" + names + ", created_at, updated_at) VALUES (" + marks +
                            ", ?, ?)";
    auto creating = createWithFolder(
        std::move(name),
        [sql, columns](SqliteConnection& db, std::int64_t now) {
          SqliteStatement statement = db.prepare(sql);
          int index = 1;
          for (const QVariant& value : columns) bindColumn(statement, index++, value);
          statement.bind(index, now).bind(index + 1, now).run();
          return db.lastInsertRowId();
        },
        [tool = _tool](QString folder) { return AppPaths::ensureProjectDirs(tool, std::move(folder)); });
    co_return co_await creating;
  }

  std::int64_t nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;

 private:
  // A record column's value: integers, reals, texts and NULL.
  static void bindColumn(SqliteStatement& statement, int index, const QVariant& value) {
    if (value.isNull()) {
      statement.bind(index, nullptr);
    } else if (value.typeId() == QMetaType::Double) {
      statement.bind(index, value.toDouble());
    } else if (value.typeId() == QMetaType::QString) {
      statement.bind(index, value.toString());
    } else {
      statement.bind(index, std::int64_t{value.toLongLong()});
    }
  }

  static ToolProjectFolderRow folderRow(const Record& project) {
    return {.id = project.id, .name = project.name, .path = project.path};
  }

  QCoro::Task<std::vector<Record>> queryProjects(std::string sql, std::optional<std::int64_t> projectId) {
    auto task = _database.run([sql = std::move(sql), projectId](SqliteConnection& db) {
      SqliteStatement statement = db.prepare(sql);
      if (projectId) statement.bind(1, *projectId);
      std::vector<Record> projects;
      const StatementRecordRow row(statement);
      while (statement.step()) projects.push_back(Record::fromMap(row));
      return projects;
    });
    co_return co_await task;
  }

  QCoro::Task<Record> withResolvedPath(Record project) {
    auto resolving = _folders.resolvedPath(folderRow(project));
    const QString resolved = co_await resolving;
    if (resolved == project.path) co_return project;
    co_return project.copyWith({.path = resolved});
  }

  ToolProjectFolders _folders;
  AppProjectTool _tool;
  std::string _projects;
  std::string _images;
};
