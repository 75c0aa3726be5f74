// A tool's project pane over its list controller: ProjectListPane with the tool's records. It opens the
// rename dialog for a project, deletes through the controller and gives each card its hooks (open asks for
// the project's page, rename, remove, the clock). A tool supplies its creation, its card and the request to
// open a project (its own signal).
#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "page/component/project_card/listed_project_card.h"
#include "page/component/project_card/project_list_pane.h"
#include "utils/app_clock.h"

namespace listed_project_pane {

template <class Controller>
QCoro::Task<> renameListed(QPointer<Controller> controller, std::int64_t projectId, QString name) {
  if (!controller) co_return;
  auto renaming = controller->renameProject(projectId, std::move(name));
  co_await renaming;
}

template <class Controller>
QCoro::Task<> deleteListed(QPointer<Controller> controller, std::int64_t projectId) {
  if (!controller) co_return;
  auto deleting = controller->deleteProject(projectId);
  co_await deleting;
}

}  // namespace listed_project_pane

template <class Controller>
struct ListedProjectPaneCalls {
  using Record = ListedRecordOf<Controller>;
  // The tool's creation from the trimmed name and the create dialog's check box.
  std::function<QCoro::Task<std::optional<Record>>(Controller& list, QString name, bool checked)> create;
  // The tool's card of the project at `projectIndex` of the list.
  std::function<std::unique_ptr<ProjectCard>(Controller& list, int projectIndex, QSizeF cell,
                                             ProjectCardHooks<Record> hooks)>
      buildCard;
  // Asks for the project's page, with the photos to import there (the tool's own signal).
  std::function<void(const Record& project, const QStringList& importPaths)> requestOpen;
};

template <class Controller>
class ListedProjectPane : public ProjectListPane {
 public:
  using Record = ListedRecordOf<Controller>;

  // The project list the pane shows.
  Controller& controller() const { return *_controller; }

  QPointer<ProjectNameDialog> showRenameProjectDialog(const Record& project) {
    return _showRenameDialog(project.name, [controller = _controller, projectId = project.id](QString name) {
      return listed_project_pane::renameListed(controller, projectId, std::move(name));
    });
  }

 protected:
  // The calls may hold the tool's pane: they run only once it is built.
  ListedProjectPane(ProjectListPaneLook look, ProjectListPaneDeps<Controller> deps,
                    ListedProjectPaneCalls<Controller> calls, QWidget* parent)
      : ProjectListPane(std::move(look),
                        ProjectListPaneDeps<ProjectListSource>{.controller = deps.controller,
                                                               .view = std::move(deps.view),
                                                               .clock = std::move(deps.clock),
                                                               .openHelpDocument = std::move(deps.openHelpDocument),
                                                               .isTopmost = std::move(deps.isTopmost),
                                                               .debugLog = std::move(deps.debugLog)},
                        parent),
        _controller(deps.controller),
        _calls(std::move(calls)) {}

 private:
  QCoro::Task<std::function<void()>> _createProject(QString name, bool checked, QStringList importPaths) final {
    const QPointer<ListedProjectPane> self(this);
    auto creating = _calls.create(*_controller, std::move(name), checked);
    const std::optional<Record> project = co_await creating;
    if (!project) co_return std::function<void()>{};
    std::function<void()> open = [self, created = *project, importPaths] {
      if (self) self->_calls.requestOpen(created, importPaths);
    };
    co_return open;
  }

  std::unique_ptr<QWidget> _buildProjectCard(int projectIndex, QSizeF cell) final {
    if (!_controller || projectIndex >= static_cast<int>(_controller->projects().size())) return nullptr;
    const QPointer<ListedProjectPane> self(this);
    return _calls.buildCard(*_controller, projectIndex, cell,
                            ProjectCardHooks<Record>{
                                .open =
                                    [self](const Record& project) {
                                      if (self) self->_calls.requestOpen(project, {});
                                    },
                                .rename =
                                    [self](const Record& project) {
                                      if (self) self->showRenameProjectDialog(project);
                                    },
                                .remove =
                                    [self](const Record& project) {
                                      if (!self) return;
                                      self->_runDeletion(listed_project_pane::deleteListed(self->_controller, project.id));
                                    },
                                .now = [clock = _clock()] { return clock->now(); },
                                .leadingMenu = {},
                            });
  }

  QPointer<Controller> _controller;
  ListedProjectPaneCalls<Controller> _calls;
};
