/*
 * Runs one project's detail page: it loads the project and its photos, imports files, drives the
 * analysis loop and hands photos to the export. Changes go to the database first; a reload then
 * brings them into _project and _images, and listeners are notified. Reloads pass through one
 * queue, so two never overlap. The current analysis run is known by _pickRun and _runNumber, and a
 * newer number makes an older loop drop out. Work that nobody awaits is kept in _detached;
 * coroutines hold Shared and a QPointer, because the controller may be deleted at any suspension.
 */
#include "smart_pick/controller/sp_project_detail_controller.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "page/component/common/view_util_loading.h"
#include "smart_pick/controller/sp_photo_export.h"
#include "smart_pick/controller/sp_photo_import.h"
#include "smart_pick/data/sp_image_repository.h"
#include "smart_pick/data/sp_project_repository.h"
#include "smart_pick/service/sp_smart_pick_analysis_service.h"
#include "utils/drop_import_paths.h"
#include "utils/safe_directory_walk.h"
#include "utils/shared_completion.h"

SpDetailContext::~SpDetailContext() = default;

// Shared with running work, so that a loop or an import outliving the controller still finds them.
struct SpProjectDetailController::Shared {
  Shared(const SpProjectDetailDeps& deps)
      : projects(deps.database, deps.clock),
        images(deps.database, deps.clock),
        analysis(deps.database, deps.engine),
        events(deps.events),
        imageDimensions(deps.imageDimensions),
        rootContext(deps.rootContext),
        openFiles(deps.openFiles),
        chooseFolder(deps.chooseFolder),
        clock(deps.clock),
        debugLog(deps.debugLog),
        fileSize(deps.fileSize) {}

  SpProjectRepository projects;
  SpImageRepository images;
  SpSmartPickAnalysisService analysis;
  // A reference, so the bus must outlive running work too, not just the controller.
  EventBus& events;
  std::function<QCoro::Task<bridge::ImageDimensions>(QString)> imageDimensions;
  std::shared_ptr<SpDetailContext> rootContext;
  std::function<QStringList(const QString&, const QStringList&)> openFiles;
  std::function<QString()> chooseFolder;
  std::shared_ptr<AppClock> clock;
  std::function<void(const QString&)> debugLog;
  std::function<std::optional<qint64>(const QString&)> fileSize;
};

namespace {

const QString kUpdatedEvent = QStringLiteral("sp_project_updated");

QString importProgressText(int done, int total) {
  return QStringLiteral("正在导入照片 (%1/%2)").arg(done).arg(total);
}

// Rethrows the failure to get at its text. It must hold a std::exception; the callers here capture
// theirs in handlers for exactly that type.
QString messageOf(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
}

// To the given log, or the debug log when none was given.
void writeDebug(const std::function<void(const QString&)>& log, const QString& line) {
  if (log) {
    log(line);
  } else {
    qDebug().noquote() << line;
  }
}

// A null context counts as a view that has gone, so callers need no null check of their own.
bool mounted(const std::shared_ptr<SpDetailContext>& context) { return context && context->isMounted(); }

// Turns a task that may fail into one that logs its failure and ends normally. The log function
// and prefix are taken by value because the coroutine can outlive the caller's variables.
QCoro::Task<> logFailure(QCoro::Task<> task, std::function<void(const QString&)> log, QString prefix) {
  std::exception_ptr failure;
  try {
    co_await task;
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (failure) log(prefix + messageOf(failure));
}

// Completes when `ended` does or after `limitMs` on the clock, whichever comes first.
QCoro::Task<> waitAtMost(std::shared_ptr<SharedCompletion> ended, std::shared_ptr<AppClock> clock, qint64 limitMs) {
  auto either = std::make_shared<SharedCompletion>();
  const std::unique_ptr<AppTimer> limit = clock->singleShot(limitMs, [either] { either->complete(); });
  // Not awaited: it may go on after the limit has passed, so it holds its own pointers to both
  // completions. They are parameters, not captures, because captures would be destroyed with this
  // temporary lambda while the coroutine is still suspended.
  auto follower = [](std::shared_ptr<SharedCompletion> ended, std::shared_ptr<SharedCompletion> either) -> QCoro::Task<> {
    try {
      auto waiting = SharedCompletion::wait(ended);
      co_await waiting;
    } catch (const std::exception&) {
      // A failed loop has ended too.
    }
    either->complete();
  }(std::move(ended), either);
  auto waiting = SharedCompletion::wait(either);
  co_await waiting;
}

}  // namespace

SpProjectDetailController::SpProjectDetailController(SpProjectDetailDeps deps, QObject* parent)
    : QObject(parent), _shared(std::make_shared<Shared>(deps)), _project(std::move(deps.project)) {}

SpProjectDetailController::~SpProjectDetailController() {
  // Callers still waiting for a reload that will not run go on from the event loop.
  if (_queuedReload) SharedCompletion::completeLater(std::exchange(_queuedReload, nullptr));
}

// Keeps a task nobody awaits alive until it has ended. Finished ones are dropped at the next call,
// so the list does not grow with every reload. The log goes through `shared`, which stays valid
// without the controller.
void SpProjectDetailController::_keep(QCoro::Task<> task) {
  std::erase_if(_detached, [](const QCoro::Task<>& kept) { return kept.isReady(); });
  const auto shared = _shared;
  _detached.push_back(logFailure(
      std::move(task), [shared](const QString& line) { writeDebug(shared->debugLog, line); },
      QStringLiteral("智能选片: ")));
}

void SpProjectDetailController::_emitUpdated() { _shared->events.emit(kUpdatedEvent, QVariant::fromValue(_project.id)); }

void SpProjectDetailController::onInit() {
  const QPointer<SpProjectDetailController> self(this);
  // The bus carries the notices of all projects, so the payload must be this project's id. The
  // controller's own _emitUpdated uses the same event and therefore leads here too.
  _updated = _shared->events.on(kUpdatedEvent, [self](const QVariant& payload) {
    if (!self || !payload.canConvert<qint64>() || payload.toLongLong() != self->_project.id) return;
    self->_keep(self->refreshProject());
  });
  // The first load starts from a timer and not inside onInit. The timer is held in a member, and
  // the callback checks that the controller still exists.
  _initTimer = _shared->clock->singleShot(0, [self] {
    if (self) self->_keep(self->initData());
  });
}

void SpProjectDetailController::onClose() { _shared->events.off(_updated); }

// Takes over the controller's ownership. Without a run it is deleted when this returns; with one,
// the deletion waits until the loop has ended, however it ended.
void SpProjectDetailController::release(std::unique_ptr<RegisteredController> self) {
  if (!_pickRun) return;  // deleted with `self`
  const std::shared_ptr<SharedCompletion> loop = _pickRun;
  _keep([](QPointer<SpProjectDetailController> controller, std::shared_ptr<SharedCompletion> loop) -> QCoro::Task<> {
    try {
      auto waiting = SharedCompletion::wait(loop);
      co_await waiting;
    } catch (const std::exception&) {
      // Reported by the loop itself.
    }
    // Deferred because this coroutine is itself kept in the controller's _detached: deleting
    // directly would destroy it while it is running.
    if (controller) controller->deleteLater();
  }(this, loop));
  static_cast<void>(self.release());  // deleteLater owns it from here on
}

// The reference is short-lived: with a filter it points to _shown, which the next call overwrites,
// and without one to _images, which a reload replaces.
const std::vector<SpImage>& SpProjectDetailController::displayImages() const {
  if (_display.filterKind == SpPhotoFilterKind::all) return _images;
  _shown = spFilteredImages(_images, _display.filterKind);
  return _shown;
}

void SpProjectDetailController::setFilterKind(SpPhotoFilterKind kind) {
  if (_display.setFilterKind(kind)) _notify();
}
void SpProjectDetailController::setPickListLayout(int value) {
  if (_display.setPickListLayout(value)) _notify();
}
void SpProjectDetailController::setPickThumbFit(int value) {
  if (_display.setPickThumbFit(value)) _notify();
}
void SpProjectDetailController::setPickShowPhotoInfo(int value) {
  if (_display.setPickShowPhotoInfo(value)) _notify();
}
void SpProjectDetailController::setGridThumbnailFromSliderT(double t) {
  if (_display.setGridThumbnailFromSliderT(t)) _notify();
}

// A failure is held back until the loading state is cleared, so the page does not stay in it, and
// is then rethrown for the caller, which logs it through _keep. A project row that is not found
// leaves the one given at construction.
QCoro::Task<> SpProjectDetailController::initData() {
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  std::exception_ptr failure;
  try {
    auto reading = shared->projects.getProject(_project.id);
    const std::optional<SpProject> found = co_await reading;
    if (!self) co_return;
    if (found) _project = *found;
    auto reloading = refreshProject();
    co_await reloading;
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  _loading = false;
  _notify();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> SpProjectDetailController::refreshProject() {
  auto queued = _queueReload({.whole = true, .imageIds = {}});
  co_await queued;
}

QCoro::Task<> SpProjectDetailController::refreshImages(std::vector<std::int64_t> imageIds) {
  auto queued = _queueReload({.whole = false, .imageIds = std::move(imageIds)});
  co_await queued;
}

// Joins the waiting reload, or makes one, and returns when that reload is done. If calls for
// photos {3, 5} and {5, 7} arrive while another reload runs, one further reload reads {3, 5, 7};
// if a whole reload is also asked for, the ids no longer matter.
QCoro::Task<> SpProjectDetailController::_queueReload(ReloadScope scope) {
  // A reload that has not started yet also serves this caller: it starts after the call, and it reads
  // what every caller it serves asked for.
  if (!_queuedReload) {
    _queuedReload = std::make_shared<SharedCompletion>();
    _queuedScope = {};
  }
  _queuedScope.whole = _queuedScope.whole || scope.whole;
  if (!_queuedScope.whole) {
    std::vector<std::int64_t>& ids = _queuedScope.imageIds;
    ids.insert(ids.end(), scope.imageIds.begin(), scope.imageIds.end());
  }
  // Held before the pump is started: a QCoro task runs at once up to its first suspension, so the
  // pump may already have taken _queuedReload out of the member when _keep returns.
  const std::shared_ptr<SharedCompletion> mine = _queuedReload;
  if (!_reloadRunning) _keep(_pumpReloads());
  auto waiting = SharedCompletion::wait(mine);
  co_await waiting;
}

// The one place where reloads run, one batch after another until none is queued. _reloadRunning
// keeps a second pump from starting beside it.
QCoro::Task<> SpProjectDetailController::_pumpReloads() {
  const QPointer<SpProjectDetailController> self(this);
  _reloadRunning = true;
  while (self && _queuedReload) {
    // The batch leaves the members before its reading begins. A call that arrives during the
    // reading makes a new batch, since this one may already have read past that caller's change.
    const std::shared_ptr<SharedCompletion> batch = std::exchange(_queuedReload, nullptr);
    ReloadScope scope = std::exchange(_queuedScope, {});
    // Sorted first because unique removes only neighbouring repeats: {5, 3, 5} becomes {3, 5, 5}
    // and then {3, 5}.
    std::ranges::sort(scope.imageIds);
    const auto repeated = std::ranges::unique(scope.imageIds);
    scope.imageIds.erase(repeated.begin(), repeated.end());
    std::exception_ptr failure;
    try {
      auto reloading = _refreshProjectCore(std::move(scope));
      co_await reloading;
    } catch (const std::exception&) {
      failure = std::current_exception();  // this batch's callers get it; the chain goes on
    }
    batch->complete(failure);
  }
  if (self) _reloadRunning = false;
}

// Reads the project row, then the asked photos or all of them, and notifies once at the end. If
// the row is gone, the shown state stays as it was and nobody is notified. After each await `self`
// is tested before a member is touched.
QCoro::Task<> SpProjectDetailController::_refreshProjectCore(ReloadScope scope) {
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  const std::int64_t projectId = _project.id;
  auto reading = shared->projects.getProject(projectId);
  const std::optional<SpProject> row = co_await reading;
  if (!self || !row) co_return;
  _project = *row;
  bool replaced = false;
  if (!scope.whole) {
    auto listing = shared->images.getProjectImagesByIds(projectId, scope.imageIds);
    std::vector<SpImage> rows = co_await listing;
    if (!self) co_return;
    replaced = _replaceImageRows(scope.imageIds, std::move(rows));
  }
  // Also reached when a partial reload met a photo that the list does not have: its place is
  // unknown, so the whole list is read.
  if (!replaced) {
    auto listing = shared->images.getProjectImages(projectId);
    std::vector<SpImage> photos = co_await listing;
    if (!self) co_return;
    _images = std::move(photos);
  }
  // Finished before the notification, so that listeners see the last photo's result and the
  // completed session together.
  auto finalizing = _tryFinalizePickSessionIfAllDone();
  co_await finalizing;
  if (!self) co_return;
  // A filter whose drop-down is gone (a stop, the last mark cleared) would hide photos nobody can bring back.
  if (!spFilterChoosable(_project.pickSessionState, _images)) _display.setFilterKind(SpPhotoFilterKind::all);
  _notify();
}

// Puts fresh rows in the places of the old ones, which keeps the list's order. With photos 1, 2, 3
// in the list, 2 and 3 asked for and only 2 returned, 2 is replaced and 3 removed. An unknown id
// gives false before anything has changed.
bool SpProjectDetailController::_replaceImageRows(const std::vector<std::int64_t>& asked, std::vector<SpImage> rows) {
  std::unordered_map<std::int64_t, std::size_t> positions;
  positions.reserve(_images.size());
  for (std::size_t k = 0; k < _images.size(); ++k) positions.emplace(_images[k].id, k);
  std::unordered_set<std::int64_t> returned;
  for (const SpImage& photo : rows) {
    if (!positions.contains(photo.id)) return false;
    returned.insert(photo.id);
  }
  for (SpImage& photo : rows) _images[positions.at(photo.id)] = std::move(photo);
  // An asked photo that came back no more has been deleted: it leaves the list as a whole reload drops it.
  std::unordered_set<std::int64_t> gone;
  for (const std::int64_t id : asked) {
    if (!returned.contains(id)) gone.insert(id);
  }
  // Erasing comes last because it shifts the photos behind the gap, and the indexes in `positions`
  // would no longer fit.
  if (!gone.empty()) std::erase_if(_images, [&gone](const SpImage& photo) { return gone.contains(photo.id); });
  return true;
}

// Completes a running session once every photo is analysed. The empty list is excluded explicitly,
// because all_of is true for it and a project without photos would count as done.
QCoro::Task<> SpProjectDetailController::_tryFinalizePickSessionIfAllDone() {
  if (_project.pickSessionState != SpPickSessionState::running || _images.empty()) co_return;
  const bool allDone = std::all_of(_images.begin(), _images.end(), [](const SpImage& image) {
    return image.analysisFinished();
  });
  if (!allDone) co_return;
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  const std::int64_t projectId = _project.id;
  auto completing = shared->projects.completePickSession(projectId);
  co_await completing;
  // Read again because the completion changed the row in the database, while _project still holds
  // the running state.
  auto reading = shared->projects.getProject(projectId);
  const std::optional<SpProject> row = co_await reading;
  if (self && row) _project = *row;
  auto counting = shared->projects.updateProjectStats(projectId);
  co_await counting;
}

// Import.

QCoro::Task<> SpProjectDetailController::selectPhotos() {
  if (!_shared->openFiles) co_return;
  QStringList extensions;
  for (const QString& extension : kDropExtSmartPick()) extensions << extension.mid(1);
  const QStringList files = _shared->openFiles(QStringLiteral("images"), extensions);
  if (files.isEmpty()) co_return;
  auto importing = importImages(files);
  co_await importing;
}

QCoro::Task<> SpProjectDetailController::selectFolder() {
  if (!_shared->chooseFolder) co_return;
  const QString folder = _shared->chooseFolder();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) co_return;
  auto importing = importFromFolder(folder);
  co_await importing;
}

// Walks the folder and imports the files that qualify. Each path goes through spImportCandidates
// alone, so a folder follows the same rules as directly chosen files. When nothing qualifies, the
// import and its overlay do not start.
QCoro::Task<> SpProjectDetailController::importFromFolder(QString directory) {
  const QPointer<SpProjectDetailController> self(this);
  QStringList kept;
  QCoro::AsyncGenerator<AppDirEntry> walk = safeDirectoryEntities(std::move(directory));
  auto it = co_await walk.begin();
  while (it != walk.end()) {
    const AppDirEntry& entry = *it;
    if (entry.type == AppEntryType::File && !spImportCandidates({entry.path}).isEmpty()) kept << entry.path;
    co_await ++it;
  }
  if (!self || kept.isEmpty()) co_return;
  auto importing = importImages(kept);
  co_await importing;
}

QCoro::Task<> SpProjectDetailController::importFromDroppedImagePaths(QStringList paths) {
  if (paths.isEmpty()) co_return;
  auto importing = importImages(std::move(paths));
  co_await importing;
}

// Reads the files, stores their rows, updates the counts and then starts the measuring of
// dimensions without waiting for it. Failures are logged here and not passed on, so callers cannot
// tell a failed import from a good one by an exception.
QCoro::Task<> SpProjectDetailController::importImages(QStringList files) {
  const QStringList candidates = spImportCandidates(files);
  if (candidates.isEmpty()) co_return;
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  const std::int64_t projectId = _project.id;
  _importCancelled = false;
  const int total = int(candidates.size());
  // A deleted controller counts as a cancel, so the reading starts no further files for a page
  // that has gone.
  const std::function<bool()> cancelled = [self] { return !self || self->_importCancelled; };
  const auto setMessage = ViewUtilLoading::showLoadingWithProgress(importProgressText(0, total), [self] {
    if (self) self->cancelImport();
  });
  // Silent after a cancel, because cancelImport has already released the overlay this text belongs
  // to.
  const std::function<void(const QString&)> showMessage = [cancelled, setMessage](const QString& message) {
    if (!cancelled()) setMessage(message);
  };
  std::exception_ptr failure;
  try {
    auto settling = shared->clock->sleepFor(kImportSettleMs);
    co_await settling;
    auto reading = spReadImportRows(
        candidates, {.cancelled = cancelled,
                     .onDone = [showMessage, total](int done) { showMessage(importProgressText(done, total)); },
                     .debugLog = [shared](const QString& line) { writeDebug(shared->debugLog, line); },
                     .fileSize = shared->fileSize});
    const QList<QVariantMap> rows = co_await reading;
    // Tested once more after the reading, since a cancel during it still returns the rows read so
    // far; those are not stored.
    if (!rows.isEmpty() && !cancelled()) {
      showMessage(QStringLiteral("正在保存照片信息..."));
      auto inserting = shared->images.batchInsertImages(rows, projectId);
      co_await inserting;
    }
    // Runs after a cancel as well: an insert that has begun is awaited to its end, and the counts
    // must then include its photos.
    if (!rows.isEmpty()) {
      showMessage(QStringLiteral("正在更新项目信息..."));
      auto counting = shared->projects.updateProjectStats(projectId);
      co_await counting;
      if (self) {
        _emitUpdated();
        // Set before the filling starts, so that dimensionsFilled waits for this import's filling.
        // _fillMissingDimensions handles its own std::exception failures, so `done` is completed
        // after those too.
        _dimensionsFilled = std::make_shared<SharedCompletion>();
        _keep([](QCoro::Task<> filling, std::shared_ptr<SharedCompletion> done) -> QCoro::Task<> {
          co_await filling;
          done->complete();
        }(_fillMissingDimensions(), _dimensionsFilled));
      }
    }
    if (self) _notify();
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (failure) writeDebug(shared->debugLog, QStringLiteral("导入照片失败: ") + messageOf(failure));
  // After a cancel the overlay is already released, so it is not hidden a second time.
  if (!cancelled()) ViewUtilLoading::hideLoading();
}

// Sets the flag that the import polls and frees the overlay at once, without waiting for reads in
// flight. A repeated call does nothing, so the overlay is released once per import.
void SpProjectDetailController::cancelImport() {
  if (_importCancelled) return;
  _importCancelled = true;
  ViewUtilLoading::release();
}

QCoro::Task<> SpProjectDetailController::dimensionsFilled() {
  if (!_dimensionsFilled) co_return;
  auto waiting = SharedCompletion::wait(_dimensionsFilled);
  co_await waiting;
}

// Measures photos one by one and reloads the project once at the end. The loop needs only
// `shared`, so it goes on when the controller is deleted; just the reload is then left out.
QCoro::Task<> SpProjectDetailController::_fillMissingDimensions() {
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  const std::int64_t projectId = _project.id;
  try {
    auto reading = shared->images.getImagesWithoutDimensions(projectId);
    const std::vector<SpImage> missing = co_await reading;
    if (missing.empty() || !shared->imageDimensions) co_return;
    for (const SpImage& photo : missing) {
      try {
        // A file that has been moved or deleted since its import is skipped and keeps empty
        // dimensions.
        if (!QFileInfo::exists(photo.path)) continue;
        auto measuring = shared->imageDimensions(photo.path);
        const bridge::ImageDimensions size = co_await measuring;
        auto storing = shared->images.updateImageDimensions(photo.id, size.width, size.height);
        co_await storing;
      } catch (const std::exception&) {
        // This photo keeps empty dimensions; the next follows.
      }
    }
    if (!self) co_return;
    auto reloading = refreshProject();
    co_await reloading;
  } catch (const std::exception&) {
    // Dimensions are a convenience: the photos stay without them.
  }
}

// Pick session.

QCoro::Task<std::optional<QString>> SpProjectDetailController::_enginesNotReady(
    const std::shared_ptr<SpDetailContext>& context) {
  // Gives the reason why the analysis cannot start, or none when it can. The reason is returned
  // even when the view has gone and no bar can show it, so the caller still refrains from
  // starting.
  const auto shared = _shared;
  auto checking = shared->analysis.ensureEnginesReady();
  std::optional<QString> message = co_await checking;
  if (message && mounted(context)) {
    context->showInfoBar({.content = *message, .title = QStringLiteral("无法开始"),
                          .severity = InfoBarSeverity::Warning, .seconds = std::nullopt});
  }
  co_return message;
}

// The reload comes first because it may itself complete the session. The counts follow, and the
// event goes out last, so that other listeners read the updated counts.
QCoro::Task<> SpProjectDetailController::_afterSessionChange() {
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  const std::int64_t projectId = _project.id;
  auto reloading = refreshProject();
  co_await reloading;
  auto counting = shared->projects.updateProjectStats(projectId);
  co_await counting;
  if (self) _emitUpdated();
}

// False without a message when there are no photos, after a warning bar when the engines are not
// ready, and also when the controller went during the check. After true the caller may use its
// members again.
QCoro::Task<bool> SpProjectDetailController::_readyToStart(std::shared_ptr<SpDetailContext> context) {
  if (_images.empty()) co_return false;
  const QPointer<SpProjectDetailController> self(this);
  auto checking = _enginesNotReady(context);
  const std::optional<QString> notReady = co_await checking;
  co_return self && !notReady;
}

// Asks the current loop to stop and waits for it, at most kLoopWaitMs. False means that the
// controller has gone. The stop request stays set until _beginSession clears it for the next run.
QCoro::Task<bool> SpProjectDetailController::_takeOverPickLoop() {
  const QPointer<SpProjectDetailController> self(this);
  _pickStopRequested = true;
  ++_runNumber;  // a loop still finishing after the wait drops its answers
  if (_pickRun) {
    auto waiting = waitAtMost(_pickRun, _shared->clock, kLoopWaitMs);
    co_await waiting;
  }
  if (!self) co_return false;
  // Forgotten even if the loop is still finishing. That loop later finds that _pickRun is not its
  // own and leaves the member alone.
  _pickRun = nullptr;
  co_return true;
}

QCoro::Task<> SpProjectDetailController::startSmartPick(std::shared_ptr<SpDetailContext> context) {
  auto checking = _readyToStart(context);
  if (!co_await checking) co_return;
  auto beginning = _beginSession(_shared->images.resetAiAndAnalysisForProject(_project.id), std::move(context));
  co_await beginning;
}

// The reset is finished before the session is marked running. _tryFinalizePickSessionIfAllDone
// completes a running session whose photos are all analysed, so a reload that met old results in
// between could end the new session before its loop starts.
QCoro::Task<> SpProjectDetailController::_beginSession(QCoro::Task<> resetting,
                                                       std::shared_ptr<SpDetailContext> context) {
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  const std::int64_t projectId = _project.id;
  co_await resetting;
  auto starting = shared->projects.startPickSession(projectId);
  co_await starting;
  if (!self) co_return;
  auto announcing = _afterSessionChange();
  co_await announcing;
  if (!self) co_return;
  // Cleared right before the loop starts: a request left over from _takeOverPickLoop would make
  // the new run stop at its first check.
  _pickStopRequested = false;
  // Started also when the view has gone meanwhile (its bars then go to the root context): the session is
  // marked running and needs its run.
  _startPickLoop(mounted(context) ? context : shared->rootContext);
  _notify();
}

// The loop is taken over before the database is changed, so that its results do not arrive after
// the reset. Once begun, the stop and the reset both run to their end even if the controller goes
// between them.
QCoro::Task<> SpProjectDetailController::stopSmartPick() {
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  const std::int64_t projectId = _project.id;
  auto takingOver = _takeOverPickLoop();
  if (!co_await takingOver) co_return;
  auto stopping = shared->projects.stopPickSession(projectId);
  co_await stopping;
  auto resetting = shared->images.resetAiAndAnalysisForProject(projectId);
  co_await resetting;
  if (!self) co_return;
  auto announcing = _afterSessionChange();
  co_await announcing;
  if (self) _notify();
}

// The engines are checked before the running loop is taken over, so when they are not ready the
// current run goes on undisturbed.
QCoro::Task<> SpProjectDetailController::reanalyzeSmartPick(std::shared_ptr<SpDetailContext> context) {
  auto checking = _readyToStart(context);
  if (!co_await checking) co_return;
  auto takingOver = _takeOverPickLoop();
  if (!co_await takingOver) co_return;
  auto beginning =
      _beginSession(_shared->images.resetAllIssueMarksAndAnalysisForProject(_project.id), std::move(context));
  co_await beginning;
}

// Settings are compared as JSON text, and equal text does nothing, not even a new run. Changed
// settings are saved and announced first, so they remain when the view has gone or the engines are
// not ready and no run follows.
QCoro::Task<> SpProjectDetailController::applyDetectionSettingsAndReanalyze(std::shared_ptr<SpDetailContext> context,
                                                                            SpSmartPickSettings settings) {
  const QString json = settings.toJson();
  if (json == _project.settingsJson) co_return;
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  const SpProject changed = _project.copyWith(
      {.updatedAt = shared->clock->now().toMSecsSinceEpoch(), .settingsJson = json});
  auto writing = shared->projects.updateProject(changed);
  co_await writing;
  if (!self) co_return;
  auto reloading = refreshProject();
  co_await reloading;
  if (!self) co_return;
  _emitUpdated();
  if (!mounted(context)) co_return;
  auto rerunning = reanalyzeSmartPick(context);
  co_await rerunning;
}

void SpProjectDetailController::_startPickLoop(std::shared_ptr<SpDetailContext> context) {
  const std::uint64_t runNumber = ++_runNumber;
  auto ended = std::make_shared<SharedCompletion>();
  // Set before the loop coroutine is created, which runs at once up to its first suspension and
  // may compare _pickRun with `ended` before _keep returns.
  _pickRun = ended;
  _keep(_runPickLoop(std::move(context), runNumber, ended));
}

QCoro::Task<> SpProjectDetailController::pickLoopEnded() {
  if (!_pickRun) co_return;
  auto waiting = SharedCompletion::wait(_pickRun);
  co_await waiting;
}

// Runs the analysis for the project and reports its progress, its message and its end. Each loop
// carries the number it was started with: if run 4 is taken over, _runNumber becomes 5 and the
// next loop gets 6, so run 4 sees itself superseded even after _pickStopRequested is cleared.
QCoro::Task<> SpProjectDetailController::_runPickLoop(std::shared_ptr<SpDetailContext> context,
                                                      std::uint64_t runNumber,
                                                      std::shared_ptr<SharedCompletion> ended) {
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  const std::int64_t projectId = _project.id;
  const std::function<bool()> superseded = [self, runNumber] { return !self || self->_runNumber != runNumber; };
  const std::function<bool()> stopRequested = [self, superseded] {
    return superseded() || self->_pickStopRequested;
  };
  std::exception_ptr failure;
  try {
    // After each reported change only the named photos are read again, not the whole list.
    // Progress still notifies while a stop is merely requested, but no longer once another run has
    // taken over.
    auto running = shared->analysis.runForProject(
        stopRequested,
        [self](std::vector<std::int64_t> changedImageIds) -> QCoro::Task<> {
          if (!self) co_return;
          auto reloading = self->refreshImages(std::move(changedImageIds));
          co_await reloading;
        },
        [self, superseded](int, int) {
          if (!superseded()) self->_notify();
        },
        projectId, _project.settings(), superseded);
    const std::optional<QString> message = co_await running;
    if (message && !stopRequested() && mounted(context)) {
      context->showInfoBar({.content = *message, .title = QStringLiteral("挑图异常"),
                            .severity = InfoBarSeverity::Error, .seconds = std::nullopt});
    }
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  try {
    // Also done after a failed run, so that the page shows what was reached. A stopped loop leaves
    // it out, because whoever took over reloads and announces the change.
    if (!stopRequested()) {
      auto announcing = _afterSessionChange();
      co_await announcing;
    }
  } catch (const std::exception&) {
    // The first failure is kept, as it is nearer to the cause than one from the reload that
    // followed.
    if (!failure) failure = std::current_exception();
  }
  if (self) {
    if (_pickRun == ended) _pickRun = nullptr;
    _notify();
  }
  // Completed after _pickRun is cleared, so that whoever waited finds no current run. The failure
  // goes both to the waiters and, by the rethrow, to the log of _keep.
  ended->complete(failure);
  if (failure) std::rethrow_exception(failure);
}

// The kind `all` stands for no filter and not for a mark, so it is ignored. The mark and the
// counts are written even if the controller goes meanwhile; the reload and the event need it and
// are then left out.
QCoro::Task<> SpProjectDetailController::setManualFlagFromMenu(std::int64_t imageId, SpPhotoFilterKind kind,
                                                               bool value) {
  if (kind == SpPhotoFilterKind::all) co_return;
  const QPointer<SpProjectDetailController> self(this);
  const auto shared = _shared;
  const std::int64_t projectId = _project.id;
  auto marking = shared->images.applyIssueMarkFromMenu(imageId, kind, value);
  co_await marking;
  auto counting = shared->projects.updateProjectStats(projectId);
  co_await counting;
  if (!self) co_return;
  auto reloading = refreshProject();
  co_await reloading;
  if (self) _emitUpdated();
}

QCoro::Task<> SpProjectDetailController::exportPhotosWithOptions(std::shared_ptr<SpDetailContext> context,
                                                                 QString destination, bool companions,
                                                                 std::vector<SpImage> photos,
                                                                 std::optional<QString> companionFolder) {
  // The request holds its own copy of the name and the photos, so a reload during the export does
  // not change what is copied. showInfoBar uses the context without a null check and relies on
  // `mounted` being asked first, which is false for a null context.
  auto exporting = spExportPhotos(
      {.projectName = _project.name,
       .destination = std::move(destination),
       .companions = companions,
       .photos = std::move(photos),
       .companionFolder = std::move(companionFolder)},
      {.mounted = [context] { return mounted(context); },
       .showInfoBar = [context](const InfoBarOptions& options) { context->showInfoBar(options); }});
  co_await exporting;
}
