// The pre-retouch: every photo of a project that names a portrait-retouch preset gets a retouched copy in
// the project's cache folder, one at a time, while the page is open.
#include <QDir>

#include <algorithm>
#include <exception>
#include <set>

#include "pick_photo/controller/pick_photo_controller.h"
#include "pick_photo/controller/pick_photo_repositories.h"
#include "utils/next_emission.h"

namespace {

// An empty stored path counts as no copy, the same as an absent one.
bool lacksCopy(const LocalPhoto& photo) { return !photo.retouchedPath || photo.retouchedPath->isEmpty(); }

}  // namespace

QCoro::Task<> PickPhotoController::_runPreRetouch() {
  const WorkTicket ticket = _work.ticket();
  // Without a preset, or with a copy for every photo, the run ends before it touches the disk or
  // reports progress. An empty photo list ends here too, since none_of holds for it.
  if (!_project.presetId || std::ranges::none_of(_photos, [](const auto& photo) { return lacksCopy(*photo); })) co_return;
  const std::int64_t presetId = *_project.presetId;
  PpPreRetouch& retoucher = _retoucher;
  auto looking = retoucher.presetExists(presetId);
  const bool exists = co_await looking;
  if (!ticket || !exists) co_return;

  // Copies are named by photo id: photos of different subfolders may share a file name.
  _preRetouch.cacheFolder = QDir(_project.path).filePath(QStringLiteral(".vexilo_cache/%1").arg(_project.id));
  QDir().mkpath(_preRetouch.cacheFolder);
  _preRetouch.total = static_cast<int>(_photos.size());
  // Copies already recorded count at once: with 10 photos of which 4 have copies, progress opens
  // at 4 of 10.
  _preRetouch.done = static_cast<int>(std::ranges::count_if(_photos, [](const auto& photo) { return !lacksCopy(*photo); }));
  _preRetouch.running = true;
  _notify();

  // Its destructor clears the running flag on each way out of the coroutine from here on, an
  // exception included.
  const PreRetouchRunning running{this, ticket};

  // The set outlives the single pass. A photo whose retouch failed still lacks a copy, so without
  // this memory it would be picked again in each pass and the loop would not end.
  std::set<std::int64_t> tried;
  for (;;) {
    auto passing = _retouchPass(presetId, tried);
    const bool more = co_await passing;
    if (more) continue;
    if (!ticket || _photosBeingAdded == 0) break;
    co_await nextEmission(this, &PickPhotoController::changed);  // a photo about to join is waited for
  }
}

PickPhotoController::PhotoAddition::PhotoAddition(PickPhotoController& owner)
    : controller(&owner), ticket(owner._work.ticket()) {
  ++owner._photosBeingAdded;
}

// Runs also when an addition gives up without a photo. The count drops before the notice, so a
// listener that looks again sees the new number.
PickPhotoController::PhotoAddition::~PhotoAddition() {
  if (!ticket.ownerAlive()) return;
  --controller->_photosBeingAdded;
  controller->_notify();
}

PickPhotoController::PreRetouchRunning::~PreRetouchRunning() {
  if (!ticket.ownerAlive()) return;
  controller->_preRetouch.running = false;
  controller->_notify();
}

// True means that this pass had photos to work on, even if all of them failed, and the caller then
// looks for more. False means nothing was left or the page's work has ended.
QCoro::Task<bool> PickPhotoController::_retouchPass(std::int64_t presetId, std::set<std::int64_t>& tried) {
  const WorkTicket ticket = _work.ticket();
  // Ids are collected first because _photos can grow or shrink during the waits below, which would
  // break an iteration over it.
  std::vector<std::int64_t> ids;
  for (const auto& photo : _photos)
    if (lacksCopy(*photo) && !tried.contains(photo->imageId)) ids.push_back(photo->imageId);
  if (ids.empty()) co_return false;
  const auto repositories = _repositories;
  PpPreRetouch& retoucher = _retoucher;
  for (const std::int64_t imageId : ids) {
    if (!ticket) co_return false;
    const LocalPhoto* photo = _photoWithId(imageId);
    tried.insert(imageId);
    if (!photo || !lacksCopy(*photo)) continue;  // removed or retouched meanwhile
    // Copied before the wait: the photo may be gone by the time a failure is logged.
    const QString fileName = photo->fileName;
    const QString output = QDir(_preRetouch.cacheFolder).filePath(QStringLiteral("%1.jpg").arg(imageId));
    try {
      auto retouching = retoucher.retouch(photo->path, output, presetId);
      co_await retouching;
    } catch (const std::exception& error) {
      if (!ticket.ownerAlive()) co_return false;
      _log(QStringLiteral("初修失败: ") + fileName + QStringLiteral(": ") + QString::fromUtf8(error.what()));
      continue;
    }
    if (!ticket) co_return false;
    auto storing = repositories->images.updateImageRetouchedPath(imageId, output);
    co_await storing;
    if (!ticket) co_return false;
    // Looked up again, as the pointer from before the waits may no longer be valid.
    LocalPhoto* stored = _photoWithId(imageId);
    if (!stored) continue;
    stored->retouchedPath = output;
    ++_preRetouch.done;
    _preRetouch.total = static_cast<int>(_photos.size());
    _notify();
    _server.afterImageChange(_project.id, imageId);
  }
  _preRetouch.total = static_cast<int>(_photos.size());
  co_return true;
}
