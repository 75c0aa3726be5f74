// The part every tool's project list controller shares: the list newest first, the loading flag over
// overlapping loads, a created project put first, renaming with a reload, deleting under the loading
// overlay, the change notices and the subscriptions to the tool's per-project events. A tool supplies its
// repository calls, its own creation, and its cover material: a pass started after every load and the
// material dropped with a deleted project.
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "page/component/common/view_util_loading.h"
#include "page/component/project_card/project_list_source.h"
#include "utils/event_bus.h"
#include "utils/overlapping_loads.h"

// The tool's repository behind the list. The calls may outlive the controller (they hold what they use).
template <class Record>
struct ProjectListCalls {
  std::function<QCoro::Task<std::vector<Record>>()> readAll;
  // None when the project no longer exists.
  std::function<QCoro::Task<std::optional<Record>>(std::int64_t projectId)> read;
  // Counts the project's photos and persons again and stores them.
  std::function<QCoro::Task<>(std::int64_t projectId)> recount;
  std::function<QCoro::Task<>(std::int64_t projectId, QString newName)> rename;
  // What the repository hands back is not used.
  std::function<QCoro::Task<std::int64_t>(std::int64_t projectId)> remove;
};

// The calls over a project repository of the tools' common shape (getAllProjects, getProject,
// updateProjectStats, renameProject, deleteProject) that `owner` holds as `repository`; each call keeps the
// owner alive.
template <class Record, class Owner, class Repository>
ProjectListCalls<Record> projectRepositoryCalls(std::shared_ptr<Owner> owner, Repository Owner::* repository) {
  const auto of = [owner, repository]() -> Repository& { return (*owner).*repository; };
  return {
      .readAll = [of] { return of().getAllProjects(); },
      .read = [of](std::int64_t projectId) { return of().getProject(projectId); },
      .recount = [of](std::int64_t projectId) { return of().updateProjectStats(projectId); },
      .rename = [of](std::int64_t projectId, QString newName) { return of().renameProject(projectId, std::move(newName)); },
      .remove = [of](std::int64_t projectId) { return of().deleteProject(projectId); },
  };
}

template <class Record>
class ProjectListController : public ProjectListSource {
 public:
  const std::vector<Record>& projects() const { return _projects; }
  bool isLoading() const override { return _loads.loading(); }
  int projectCount() const override { return static_cast<int>(_projects.size()); }

  // Reads the whole list, newest first, then starts the tool's cover pass over it. The list is loading
  // from the first start to the last end of overlapping loads. A failed read reaches the caller.
  QCoro::Task<> loadProjects();
  // Renames, reloads the list, then tells the tool.
  QCoro::Task<> renameProject(std::int64_t projectId, QString newName);
  // Under the loading overlay, which goes also when the deletion fails; the list and the covers then stay
  // as they were and the failure reaches the caller.
  QCoro::Task<> deleteProject(std::int64_t projectId);

 protected:
  explicit ProjectListController(ProjectListCalls<Record> calls, QObject* parent = nullptr)
      : ProjectListSource(parent), _calls(std::move(calls)) {}

  // Reads back the project that `creating` made and puts it first; none when it cannot be read back.
  QCoro::Task<std::optional<Record>> _listCreated(QCoro::Task<std::int64_t> creating);
  // Recounts and rereads a project and replaces its entry (an unlisted project is not added); the project
  // as read, none when it is gone or the controller went meanwhile.
  QCoro::Task<std::optional<Record>> _recountListed(std::int64_t projectId);
  std::optional<Record> _listed(std::int64_t projectId) const;
  // Runs `react` with the project id that `event` carries, until _stopListening.
  void _listenForProjectIds(EventBus& events, const char* event, std::function<void(std::int64_t)> react);
  void _stopListening() { _subscriptions.clear(); }

 private:
  // The tool's cover pass over a freshly read list, started without waiting for it.
  virtual void _onListLoaded(std::vector<Record> projects) = 0;
  virtual void _dropCovers(std::int64_t projectId) = 0;
  virtual void _onRenamed(std::int64_t /*projectId*/) {}

  void _startLoad() {
    if (_loads.start()) Q_EMIT loadingChanged();
  }
  void _finishLoad() {
    if (_loads.finish()) Q_EMIT loadingChanged();
  }

  ProjectListCalls<Record> _calls;
  std::vector<Record> _projects;
  OverlappingLoads _loads;
  std::vector<EventSubscription> _subscriptions;
};

template <class Record>
QCoro::Task<> ProjectListController<Record>::loadProjects() {
  QPointer<ProjectListSource> self(this);
  const ProjectListCalls<Record> calls = _calls;
  _startLoad();
  std::vector<Record> projects;
  try {
    auto reading = calls.readAll();
    projects = co_await reading;
  } catch (const std::exception&) {
    if (self) _finishLoad();
    throw;
  }
  if (!self) co_return;
  std::ranges::stable_sort(projects, std::ranges::greater{}, &Record::createdAt);
  _projects = projects;
  Q_EMIT projectsChanged();
  _finishLoad();
  _onListLoaded(std::move(projects));
}

template <class Record>
QCoro::Task<> ProjectListController<Record>::renameProject(std::int64_t projectId, QString newName) {
  QPointer<ProjectListSource> self(this);
  const ProjectListCalls<Record> calls = _calls;
  auto renaming = calls.rename(projectId, std::move(newName));
  co_await renaming;
  if (!self) co_return;
  auto reloading = loadProjects();
  co_await reloading;
  if (self) _onRenamed(projectId);
}

template <class Record>
QCoro::Task<> ProjectListController<Record>::deleteProject(std::int64_t projectId) {
  QPointer<ProjectListSource> self(this);
  const ProjectListCalls<Record> calls = _calls;
  const LoadingOverlayHold overlay(QStringLiteral("正在删除项目…"));
  auto deleting = calls.remove(projectId);
  co_await deleting;
  if (!self) co_return;
  _dropCovers(projectId);
  std::erase_if(_projects, [projectId](const Record& project) { return project.id == projectId; });
  Q_EMIT coversChanged();
  Q_EMIT projectsChanged();
}

template <class Record>
QCoro::Task<std::optional<Record>> ProjectListController<Record>::_listCreated(QCoro::Task<std::int64_t> creating) {
  QPointer<ProjectListSource> self(this);
  const ProjectListCalls<Record> calls = _calls;
  const std::int64_t projectId = co_await creating;
  auto reading = calls.read(projectId);
  std::optional<Record> project = co_await reading;
  if (project && self) {
    _projects.insert(_projects.begin(), *project);
    Q_EMIT projectsChanged();
  }
  co_return project;
}

template <class Record>
QCoro::Task<std::optional<Record>> ProjectListController<Record>::_recountListed(std::int64_t projectId) {
  QPointer<ProjectListSource> self(this);
  const ProjectListCalls<Record> calls = _calls;
  auto counting = calls.recount(projectId);
  co_await counting;
  auto reading = calls.read(projectId);
  std::optional<Record> project = co_await reading;
  if (!project || !self) co_return std::nullopt;
  const auto entry = std::ranges::find(_projects, projectId, &Record::id);
  if (entry != _projects.end()) {
    *entry = *project;
    Q_EMIT projectsChanged();
  }
  co_return project;
}

template <class Record>
std::optional<Record> ProjectListController<Record>::_listed(std::int64_t projectId) const {
  const auto entry = std::ranges::find(_projects, projectId, &Record::id);
  if (entry == _projects.end()) return std::nullopt;
  return *entry;
}

template <class Record>
void ProjectListController<Record>::_listenForProjectIds(EventBus& events, const char* event,
                                                         std::function<void(std::int64_t)> react) {
  _subscriptions.push_back(
      events.on(QString::fromLatin1(event), [react = std::move(react)](const QVariant& value) {
        bool ok = false;
        const std::int64_t projectId = value.toLongLong(&ok);
        if (ok) react(projectId);
      }));
}
