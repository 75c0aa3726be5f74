/*
 * Reads a project's photos once, stores the new status for all of them and then judges from that
 * same snapshot whether the pick counts as active. The project's phase is moved only if that
 * judgement calls for another one, and listeners are told last, after the writes.
 */
#include "pick_photo/page/settings/pp_stored_status_reset.h"

#include <algorithm>
#include <vector>

#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/service/pp_pick_remote_sync.h"
#include "utils/event_bus.h"

namespace {

// A finished phase returns to picking even when nothing is marked: kDone with `active` false gives
// kPicking, not kNotStarted. Pairs without a rule keep their phase, such as kPicking with marks.
std::int64_t phaseAfterMarks(std::int64_t phase, bool active) {
  const bool finished = phase == pp_pick_phase::kPicked || phase == pp_pick_phase::kDone;
  if (finished || (phase == pp_pick_phase::kNotStarted && active)) return pp_pick_phase::kPicking;
  if (phase == pp_pick_phase::kPicking && !active) return pp_pick_phase::kNotStarted;
  return phase;
}

}  // namespace

QCoro::Task<> ppSetAllStoredStatus(PpStoredStatusReset reset, std::int64_t projectId, std::int64_t status,
                                   std::int64_t pickMode) {
  PpImageRepository images(reset.database);
  PpProjectRepository projects(reset.database);
  auto reading = images.getProjectImages(projectId);
  const std::vector<PpImage> photos = co_await reading;
  std::vector<std::int64_t> ids;
  ids.reserve(photos.size());
  for (const PpImage& photo : photos) ids.push_back(photo.id);
  auto storing = images.updateImagesStatus(std::move(ids), status);
  co_await storing;

  // In mode 0 the new status decides: status 1 on three photos is active, on an empty project not.
  // Other modes go by stars and flags, which this write leaves alone.
  const bool active = pickMode == 0 ? status == 1 && !photos.empty()
                                    : std::ranges::any_of(photos, [](const PpImage& p) { return p.stars > 0 || p.flag > 0; });
  auto readingProject = projects.getProject(projectId);
  const std::optional<PpProject> project = co_await readingProject;
  if (project) {
    const std::int64_t next = phaseAfterMarks(project->pickPhase, active);
    if (next != project->pickPhase) {
      auto moving = projects.updatePickPhase(projectId, next);
      co_await moving;
      if (reset.events) reset.events->emit(QString::fromLatin1(kPpProjectUpdatedEvent), QVariant::fromValue(projectId));
    }
  }
  // Runs even if the phase stayed or the project was not found.
  if (reset.afterStructureChange) reset.afterStructureChange(projectId);
}
