// Marks on the open page and the pick phase they move: every mark is stored at once and reaches the
// browsers picking the project.
#include <algorithm>

#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/controller/pick_photo_repositories.h"
#include "pick_photo/service/pp_pick_remote_sync.h"
#include "utils/view_util.h"

namespace {

// Both phases count as completed picking: the guard asks before a tick in either, and
// _applyPhaseRule leaves either one on the next mark.
bool isFinished(std::int64_t phase) { return phase == pp_pick_phase::kPicked || phase == pp_pick_phase::kDone; }

}  // namespace

int PickPhotoController::getSelectedCount() const {
  return static_cast<int>(std::ranges::count_if(_photos, [](const auto& photo) { return photo->status == 1; }));
}

int PickPhotoController::getStarOrFlagPhotoCount() const {
  return static_cast<int>(
      std::ranges::count_if(_photos, [](const auto& photo) { return photo->stars > 0 || photo->flag > 0; }));
}

bool PickPhotoController::isPickActive() const {
  return _pickMode == 0 ? getSelectedCount() > 0 : getStarOrFlagPhotoCount() > 0;
}

std::vector<LocalPhoto*> PickPhotoController::selectedPhotoList() const {
  std::vector<LocalPhoto*> selected;
  for (const auto& photo : _photos)
    if (photo->status == 1) selected.push_back(photo.get());
  return selected;
}

QStringList PickPhotoController::selectedNameList() const {
  QStringList names;
  for (const LocalPhoto* photo : selectedPhotoList()) names.append(photo->fileName);
  return names;
}

// The given photo may be a copy, so the list's own object is looked up by path and changed. It
// changes before the store, and the phase rule then counts the new status. The id and status are
// copied first, because the object may leave the list during the wait.
QCoro::Task<bool> PickPhotoController::check(LocalPhoto& given) {
  LocalPhoto* photo = _photoWithPath(given.path);
  if (!photo) co_return false;
  const WorkTicket ticket = _work.ticket();
  photo->removalPending = false;
  photo->status = photo->status == 0 ? 1 : 0;
  const std::int64_t imageId = photo->imageId;
  const std::int64_t status = photo->status;
  auto storing = _storeMark(imageId, _repositories, _repositories->images.updateImageStatus(imageId, status));
  co_await storing;
  // The mark is stored by now, so the answer stays true on a closed page; only the message is left
  // out.
  if (!ticket) co_return true;
  const QString title = status == 1 ? QStringLiteral("已选择") : _passMode ? QStringLiteral("已删除") : QStringLiteral("已取消");
  _viewUtil.showInfoBar({.content = {}, .title = title, .severity = InfoBarSeverity::Success, .seconds = std::nullopt});
  co_return true;
}

// Only a project with completed picking asks first. After a yes, the change goes through check,
// whose phase rule takes the project back to picking.
QCoro::Task<> PickPhotoController::checkWithPickPhaseGuard(QWidget* context, LocalPhoto& photo) {
  const WorkTicket ticket = _work.ticket();
  if (isFinished(_project.pickPhase)) {
    // The list may change while the question is open, so the reference is not used after it. The
    // photo is found again by id, and if it has gone nothing is ticked.
    const std::int64_t imageId = photo.imageId;
    auto asking = _ask(context, QStringLiteral("继续选片"), QStringLiteral("该项目当前已完成选片，是否确定要继续选片？"));
    const bool confirmed = co_await asking;
    LocalPhoto* still = _photoWithId(imageId);
    if (!confirmed || !ticket || !still) co_return;
    auto checking = check(*still);
    co_await checking;
    co_return;
  }
  auto checking = check(photo);
  co_await checking;
}

// Not a coroutine itself: the photo is changed and its id read before the task is returned, so the
// reference need only be valid during the call. updateFlag works the same way.
QCoro::Task<> PickPhotoController::updateStars(LocalPhoto& photo, std::int64_t stars) {
  photo.stars = stars;
  return _storeMark(photo.imageId, _repositories, _repositories->images.updateImageStars(photo.imageId, stars));
}

QCoro::Task<> PickPhotoController::updateFlag(LocalPhoto& photo, std::int64_t flag) {
  photo.flag = flag;
  return _storeMark(photo.imageId, _repositories, _repositories->images.updateImageFlag(photo.imageId, flag));
}

// `repositories` keeps the repository of `storing` alive while it runs.
QCoro::Task<> PickPhotoController::_storeMark(std::int64_t imageId, std::shared_ptr<Repositories> repositories,
                                              QCoro::Task<> storing) {
  const WorkTicket ticket = _work.ticket();
  co_await storing;
  // A page closed during the store still moves the phase and informs the browsers; only a deleted
  // controller stops here.
  if (!ticket.ownerAlive()) co_return;
  auto announcing = _afterMarkStored(imageId);
  co_await announcing;
  (void)repositories;
}

// The phase moves first, so the page and the browsers hear of the mark when the phase already fits
// it. The notification here is needed even so, since _changePhase sends none when the phase stays
// the same.
QCoro::Task<> PickPhotoController::_afterMarkStored(std::int64_t imageId) {
  const WorkTicket ticket = _work.ticket();
  auto moving = _applyPhaseRule();
  co_await moving;
  if (!ticket.ownerAlive()) co_return;
  _notify();
  _server.afterImageChange(_project.id, imageId);
}

// Does not go through _storeMark: a recommendation does not count in isPickActive, so it must not
// move the phase.
QCoro::Task<> PickPhotoController::toggleRecommended(LocalPhoto& photo) {
  const WorkTicket ticket = _work.ticket();
  photo.recommended = photo.recommended < 1 ? 1 : 0;
  const std::int64_t imageId = photo.imageId;
  const auto repositories = _repositories;
  auto storing = repositories->images.updateImageRecommended(imageId, photo.recommended);
  co_await storing;
  if (!ticket.ownerAlive()) co_return;
  // With pinned photos first, the mark changes the photo's place in the list. The ordering
  // notifies by itself, hence the either-or.
  if (_isPinFirst()) {
    applyPhotoListOrdering();
  } else {
    _notify();
  }
  _server.afterImageChange(_project.id, imageId);
}

void PickPhotoController::markRemovalPending(const QString& path) {
  LocalPhoto* photo = _photoWithPath(path);
  if (!photo || photo->removalPending) return;
  photo->removalPending = true;
  _notify();
}

// Stores the tags and remark that the photo already holds, so the caller sets them beforehand. The
// phase is left alone.
QCoro::Task<> PickPhotoController::updateTagsAndRemark(LocalPhoto& photo) {
  const WorkTicket ticket = _work.ticket();
  const std::int64_t imageId = photo.imageId;
  const auto repositories = _repositories;
  auto storing = repositories->images.updateImageTagsAndRemark(imageId, photo.tags, photo.remark);
  co_await storing;
  if (!ticket.ownerAlive()) co_return;
  _notify();
  _server.afterImageChange(_project.id, imageId);
}

// One batch store and one notice for the whole project take the place of a store and a notice per
// photo. The statuses change in memory first, so the phase rule afterwards judges the new state.
QCoro::Task<> PickPhotoController::setAllStatus(std::int64_t status) {
  const WorkTicket ticket = _work.ticket();
  std::vector<std::int64_t> ids;
  for (const auto& photo : _photos) {
    photo->status = status;
    ids.push_back(photo->imageId);
  }
  const auto repositories = _repositories;
  auto storing = repositories->images.updateImagesStatus(std::move(ids), status);
  co_await storing;
  if (!ticket.ownerAlive()) co_return;
  auto moving = _applyPhaseRule();
  co_await moving;
  if (!ticket.ownerAlive()) co_return;
  _notify();
  _server.afterProjectStructureChange(_project.id);
}

// Runs after a mark has changed. In tick mode, the first selected photo takes a project from not
// started to picking, and unticking the last one takes it back. A completed project returns to
// picking on any change, whatever is still marked. In all other cases `next` stays equal to the
// current phase and _changePhase does nothing.
QCoro::Task<> PickPhotoController::_applyPhaseRule() {
  const std::int64_t phase = _project.pickPhase;
  const bool active = isPickActive();
  std::int64_t next = phase;
  if (isFinished(phase) || (phase == pp_pick_phase::kNotStarted && active)) {
    next = pp_pick_phase::kPicking;
  } else if (phase == pp_pick_phase::kPicking && !active) {
    next = pp_pick_phase::kNotStarted;
  }
  auto changing = _changePhase(next);
  co_await changing;
}

QCoro::Task<> PickPhotoController::_changePhase(std::int64_t phase) {
  if (phase == _project.pickPhase) co_return;
  const WorkTicket ticket = _work.ticket();
  const std::int64_t projectId = _project.id;
  const auto repositories = _repositories;
  auto storing = repositories->projects.updatePickPhase(projectId, phase);
  co_await storing;
  if (!ticket.ownerAlive()) co_return;
  // The phase in memory follows only after the store, so a store that throws leaves the old phase
  // in place and nobody is told of a change.
  _project = _project.withPickPhase(std::clamp<std::int64_t>(phase, pp_pick_phase::kNotStarted, pp_pick_phase::kDone));
  _events.emit(QString::fromLatin1(kPpProjectUpdatedEvent), QVariant::fromValue(projectId));
  _notify();
  _server.afterProjectStructureChange(projectId);
}

// Needs at least one mark of the kind the pick mode counts, and does nothing when picking is
// already completed.
QCoro::Task<> PickPhotoController::confirmPickFloating() {
  if (!isPickActive() || isFinished(_project.pickPhase)) co_return;
  auto changing = _changePhase(pp_pick_phase::kPicked);
  co_await changing;
}

// The marks stay as they are; only the phase goes back, and it goes to picking even when nothing
// is marked.
QCoro::Task<> PickPhotoController::revokePickFloating() {
  if (!isFinished(_project.pickPhase)) co_return;
  auto changing = _changePhase(pp_pick_phase::kPicking);
  co_await changing;
}
