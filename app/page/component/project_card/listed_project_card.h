// The project card of a tool's project list: the shared card showing whatever project stands at its position
// in the list, its content built again when that project's values change and its cover when the cover
// material changes. The hooks run with the card's project; a tool supplies the card's metrics and its
// ListedProjectCardData (cover, line, badge).
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "page/component/project_card/project_card.h"
#include "page/component/project_card/project_list_source.h"

class DecodedImageCache;

// The record type of a list controller's projects().
template <class Controller>
using ListedRecordOf = typename std::remove_cvref_t<decltype(std::declval<const Controller&>().projects())>::value_type;

template <class Record>
struct ProjectCardHooks {
  std::function<void(const Record&)> open;
  std::function<void(const Record&)> rename;
  std::function<void(const Record&)> remove;
  std::function<QDateTime()> now;  // required
  // The tool's own menu entries for the project, before "重命名"; none: no such entries.
  std::function<std::vector<ProjectCardMenuAction>(const Record&)> leadingMenu = {};
  // Where the covers decode, off the UI thread; none: a cover decodes as its card is built.
  DecodedImageCache* coverImages = nullptr;
};

// What a listed card shows: its project, the list controller its cover material comes from (gone: none) and
// the time the card is shown at; a tool adds the cover, the line and the badge.
template <class Record, class Controller>
class ListedProjectCardData : public ProjectCardData {
 public:
  ListedProjectCardData(Record project, QPointer<Controller> controller, QDateTime now,
                        DecodedImageCache* coverImages = nullptr)
      : _project(std::move(project)), _controller(std::move(controller)), _now(std::move(now)), _coverImages(coverImages) {}

  QString name() const override { return _project.name; }
  const Record& project() const { return _project; }

 protected:
  Record _project;
  QPointer<Controller> _controller;
  QDateTime _now;
  DecodedImageCache* _coverImages;  // none: covers decode as they are built
};

template <class Record>
ProjectCardActions projectCardActions(std::shared_ptr<const ProjectCardHooks<Record>> hooks, const Record& project) {
  const auto run = [hooks, project](std::function<void(const Record&)> ProjectCardHooks<Record>::* hook) {
    return [hooks, project, hook] {
      if ((*hooks).*hook) ((*hooks).*hook)(project);
    };
  };
  return ProjectCardActions{.open = run(&ProjectCardHooks<Record>::open),
                            .rename = run(&ProjectCardHooks<Record>::rename),
                            .remove = run(&ProjectCardHooks<Record>::remove),
                            .leadingMenu = hooks->leadingMenu ? hooks->leadingMenu(project)
                                                              : std::vector<ProjectCardMenuAction>{}};
}

// The card of the project at `projectIndex` of the controller's list, showing a `Data` (a
// ListedProjectCardData) of its project.
template <class Data, class Controller>
std::unique_ptr<ProjectCard> buildListedProjectCard(Controller& controller, int projectIndex, ProjectCardMetrics metrics,
                                                    ProjectCardHooks<ListedRecordOf<Controller>> hooks) {
  using Record = ListedRecordOf<Controller>;
  Q_ASSERT(hooks.now);
  const auto shared = std::make_shared<const ProjectCardHooks<Record>>(std::move(hooks));
  const QPointer<Controller> source(&controller);
  const auto dataOf = [shared, source](const Record& project) {
    return std::make_shared<const Data>(project, source, shared->now(), shared->coverImages);
  };
  const auto shown = std::make_shared<Record>(controller.projects().at(static_cast<std::size_t>(projectIndex)));
  auto card = std::make_unique<ProjectCard>(metrics, dataOf(*shown), projectCardActions(shared, *shown));
  ProjectCard* view = card.get();
  QObject::connect(&controller, &ProjectListSource::projectsChanged, view,
                   [view, source, projectIndex, shown, shared, dataOf] {
                     // A list of another length rebuilds the whole grid; this keeps cards current when only values
                     // moved.
                     if (!source || projectIndex >= static_cast<int>(source->projects().size())) return;
                     const Record& current = source->projects()[static_cast<std::size_t>(projectIndex)];
                     if (*shown == current) return;
                     *shown = current;
                     view->setContent(dataOf(current), projectCardActions(shared, current));
                   });
  QObject::connect(&controller, &ProjectListSource::coversChanged, view, [view] { view->refreshCover(); });
  return card;
}
