/*
 * Manages a photo-picking controller's life, its background tasks and the order of its photo list.
 * Tasks started here are kept in a pending list that idle() drains. Closing stops new events and
 * work but still starts a last statistics update, so release() hands the object over to be deleted
 * once its work has ended. Ordering rearranges the owned photos in place by name or at random,
 * optionally with the recommended ones first.
 */
#include "pick_photo/controller/pick_photo_controller.h"

#include <QDebug>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <exception>

#include "data/app_database.h"
#include "page/component/common/view_util_dialogs.h"
#include "pick_photo/controller/pick_photo_repositories.h"
#include "pick_photo/service/pp_pick_remote_sync.h"
#include "utils/detached_tasks.h"
#include "utils/file_util.h"

// The repositories are built from deps.clock, which a later initialiser moves away. Members
// initialise in the order the class declares them, so _repositories has to be declared before
// _clock. A missing pick-only set is stored as an empty one, so the two cases look the same
// afterwards.
PickPhotoController::PickPhotoController(PickPhotoControllerDeps deps, PpProject project,
                                         std::optional<QSet<QString>> pickOnlyNormalizedPaths, QObject* parent)
    : QObject(parent),
      _repositories(std::make_shared<Repositories>(deps.database, deps.clock)),
      _events(deps.events),
      _viewUtil(deps.viewUtil),
      _telemetry(deps.telemetry),
      _sizes(deps.sizes),
      _retoucher(deps.preRetouch),
      _watcher(deps.watcher),
      _server(deps.server),
      _imageCache(deps.imageCache),
      _detachedTasks(deps.detachedTasks),
      _clock(std::move(deps.clock)),
      _shuffle(deps.shuffleSeed),
      _ask(std::move(deps.ask)),
      _debugLog(std::move(deps.debugLog)),
      _project(std::move(project)),
      _pickOnly(pickOnlyNormalizedPaths.value_or(QSet<QString>{})) {
  // Callers may supply their own question and log functions; the defaults are a confirmation
  // dialog and qDebug.
  if (!_ask) {
    _ask = [](QWidget* context, QString title, QString content) {
      return ViewUtilDialogs::askConfirmation(context, title, {.content = std::move(content), .contentWidget = nullptr, .maxWidth = std::nullopt});
    };
  }
  if (!_debugLog) _debugLog = [](const QString& line) { qDebug().noquote() << line; };
}

PickPhotoController::~PickPhotoController() = default;

void PickPhotoController::onInit() {
  _closed = false;
  _remoteSync = _events.on(QString::fromLatin1(kPpPickRemoteSyncEvent), [this](const QVariant& value) { _onRemoteSync(value); });
  _start(_initialise());
}

void PickPhotoController::onClose() {
  _closed = true;
  _work.close();
  _remoteSync.cancel();
  _folderWatch.reset();
  // Copied out so that the update below does not need the controller itself.
  const auto repositories = _repositories;
  const std::int64_t projectId = _project.id;
  // The lambda captures nothing on purpose: its parameters are stored in the coroutine's frame,
  // while captures would vanish with the temporary lambda at the first suspension. The shared
  // pointer keeps the repositories alive until the update is done.
  _start([](std::shared_ptr<Repositories> held, std::int64_t id) -> QCoro::Task<> {
    auto counting = held->projects.updateProjectStats(id);
    co_await counting;
  }(repositories, projectId));
  // Sent without waiting for the statistics update to finish.
  _events.emit(QString::fromLatin1(kPpProjectUpdatedEvent), QVariant::fromValue(projectId));
}

namespace {

// A failed step is logged and the steps after it are still waited for.
QCoro::Task<> deleteWhenIdle(std::unique_ptr<RegisteredController> self, QPointer<PickPhotoController> controller) {
  // Work someone else awaits holds a ticket without being pending here: its end is waited for by turns.
  while (controller && (controller->hasPendingWork() || controller->hasRunningWork())) {
    // A failing task must not end the loop, or the controller would be destroyed while other tasks
    // still use it.
    try {
      auto waiting = controller->idle();
      co_await waiting;
    } catch (const std::exception& error) {
      qWarning().noquote() << QStringLiteral("选片页面关闭后的操作失败: ") + QString::fromUtf8(error.what());
    }
    // With nothing pending, idle() returns at once. The short sleep hands control back to the
    // event loop, so that the running work can finish instead of being starved by this loop.
    if (controller && controller->hasRunningWork()) {
      auto turn = QCoro::sleepFor(std::chrono::milliseconds(1));
      co_await turn;
    }
  }
  // Destroys the controller, now that neither pending nor running work is left.
  self.reset();
}

}  // namespace

void PickPhotoController::release(std::unique_ptr<RegisteredController> self) {
  // The kept task owns the controller from here on; moving the pointer does not move the object,
  // so passing this stays valid.
  if (_detachedTasks != nullptr) {
    _detachedTasks->keep(deleteWhenIdle(std::move(self), this));
    return;
  }
  // On true the ownership is given up, as the controller will delete itself. On false self still
  // owns it and deletes it on return.
  if (_work.deleteOwnerWhenIdle()) (void)self.release();  // deletes itself after its last run
}

void PickPhotoController::_start(QCoro::Task<> task) {
  // Finished tasks are dropped here, so the list does not grow with each start.
  std::erase_if(_pending, [](const QCoro::Task<>& pending) { return pending.isReady(); });
  _pending.push_back(std::move(task));
}

QCoro::Task<> PickPhotoController::idle() {
  // The controller can be destroyed during a wait, so the guard is tested before its members are
  // touched again.
  QPointer<PickPhotoController> self(this);
  while (self && !_pending.empty()) {
    // The task is taken out of the list before the wait, because _start may change the list in the
    // meantime.
    QCoro::Task<> next = std::move(_pending.front());
    _pending.erase(_pending.begin());
    co_await next;
  }
}

void PickPhotoController::_log(const QString& line) const { _debugLog(line); }

// The list keeps ownership; the pointer is valid as long as the photo stays in it. Null when there
// is no match.
LocalPhoto* PickPhotoController::_photoWithId(std::int64_t imageId) const {
  const auto found = std::ranges::find(_photos, imageId, [](const auto& photo) { return photo->imageId; });
  return found == _photos.end() ? nullptr : found->get();
}

LocalPhoto* PickPhotoController::_photoWithPath(const QString& path) const {
  const auto found = std::ranges::find(_photos, path, [](const auto& photo) { return photo->path; });
  return found == _photos.end() ? nullptr : found->get();
}

bool PickPhotoController::_isPinFirst() const { return _settings && _settings->recommendPinFirst > 0; }

void PickPhotoController::applyPhotoListOrdering() {
  const bool random = _settings && _settings->randomOrder >= 1;
  const auto recommended = [](const std::unique_ptr<LocalPhoto>& photo) { return photo->recommended > 0; };
  if (!random) {
    _sortByFileName();
    // The stable partition keeps the name order within both groups: a, b*, c, d* with the starred
    // ones recommended becomes b*, d*, a, c.
    if (_isPinFirst()) std::ranges::stable_partition(_photos, recommended);
  } else if (_isPinFirst()) {
    // The partition returns the range of photos that are not recommended, and its start is the
    // border. Shuffling each side separately keeps the recommended ones in front.
    const auto others = std::ranges::stable_partition(_photos, recommended).begin();
    std::shuffle(_photos.begin(), others, _shuffle);
    std::shuffle(others, _photos.end(), _shuffle);
  } else {
    std::ranges::shuffle(_photos, _shuffle);
  }
  // The epoch stays put for an empty list, but listeners are notified either way.
  if (!_photos.empty()) ++_masonryEpoch;
  _notify();
}

// Natural order of the file names, each name lower-cased once rather than at every comparison.
void PickPhotoController::_sortByFileName() {
  std::vector<std::pair<QString, std::unique_ptr<LocalPhoto>>> keyed;
  keyed.reserve(_photos.size());
  // This leaves null pointers in _photos until the loop below puts the photos back, so nothing may
  // read the list in between.
  for (auto& photo : _photos) keyed.emplace_back(photo->fileName.toLower(), std::move(photo));
  // Names that compare equal keep their previous relative order.
  std::ranges::stable_sort(keyed,
                           [](const auto& a, const auto& b) { return FileUtil::compareLoweredFileNames(a.first, b.first) < 0; });
  for (std::size_t i = 0; i < keyed.size(); ++i) _photos[i] = std::move(keyed[i].second);
}

PickPhotoController* openPickPhotoControllerOf(const ServiceRegistry& registry, std::int64_t projectId) {
  PickPhotoController* open = registry.find<PickPhotoController>();
  // A controller that is already closed, or open on another project, counts as none and gives
  // null.
  return open && !open->isClosed() && open->project().id == projectId ? open : nullptr;
}
