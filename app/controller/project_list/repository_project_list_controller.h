// A covered project list over a tool's two repositories of the common shape: a project repository
// (getAllProjects, getProject, updateProjectStats, renameProject, deleteProject, createProject) and a photo
// repository (getProjectsImagesLimit), both built over the shared database and clock. The repositories are
// shared with running work, so that a refresh outliving the controller still finds them. A tool supplies
// its records, its log texts and the events it listens to.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "controller/project_list/covered_project_list_controller.h"
#include "utils/app_clock.h"

class AppDatabase;

// What a tool's list controller is built over.
struct ToolProjectListDeps {
  AppDatabase& database;  // outlives the controller
  EventBus& events;       // likewise
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::function<void(const QString&)> debugLog{};  // none: the debug log
};

template <class Record, class Image, class ProjectRepository, class ImageRepository>
class RepositoryProjectListController : public CoveredProjectListController<Record, Image> {
 public:
  // The new project, first in the list, without photos; none when it cannot be read back.
  QCoro::Task<std::optional<Record>> createProject(QString name) {
    const std::shared_ptr<Repositories> repositories = _repositories;
    auto listing = this->_listCreated(repositories->projects.createProject(std::move(name)));
    co_return co_await listing;
  }

 protected:
  struct Repositories {
    Repositories(AppDatabase& database, const std::shared_ptr<AppClock>& clock)
        : projects(database, clock), images(database, clock) {}
    ProjectRepository projects;
    ImageRepository images;
  };

  RepositoryProjectListController(ToolProjectListDeps deps, CoveredProjectListTexts texts, QObject* parent)
      : RepositoryProjectListController(deps, std::make_shared<Repositories>(deps.database, deps.clock),
                                        std::move(texts), parent) {}

  // Refreshes the named project on each of the events and starts loading the list.
  void _listenAndLoadList(std::initializer_list<const char*> refreshEvents) {
    this->_listenAndLoad(_events, refreshEvents);
  }

  std::shared_ptr<Repositories> _repositories;

 private:
  RepositoryProjectListController(ToolProjectListDeps& deps, std::shared_ptr<Repositories> repositories,
                                  CoveredProjectListTexts texts, QObject* parent)
      : CoveredProjectListController<Record, Image>(
            projectRepositoryCalls<Record>(repositories, &Repositories::projects),
            [repositories](std::vector<std::int64_t> projectIds) {
              return repositories->images.getProjectsImagesLimit(std::move(projectIds));
            },
            std::move(texts), std::move(deps.debugLog), parent),
        _repositories(std::move(repositories)),
        _events(deps.events) {}

  EventBus& _events;
};
