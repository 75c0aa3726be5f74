/*
 * Provides what the page's operations share: loading the project's rows into memory, framing long
 * tasks with progress and cancel, and staying alive until running work has ended. _runLongTask
 * resets the flags, opens the dialog, awaits the steps and sees to the last event. Steps report
 * through _emitProgress, and one that reads an engine stream holds an EngineStreamScope so that
 * cancelPipeline can reach it. After writing rows, _finish recounts, reloads and announces. Tasks
 * started without waiting are kept in _pending until idle() or a later _start removes them.
 */
#include "group_photo_roster/controller/gpr_project_detail_controller.h"

#include <QDebug>
#include <QVariant>

#include <exception>
#include <utility>

#include "group_photo_roster/controller/gpr_detail_engine.h"
#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/data/gpr_project_repository.h"
#include "group_photo_roster/data/gpr_store_repository.h"
#include "service/error_format.h"
#include "utils/event_bus.h"

// Members are initialised in declaration order, _deps first, so the repositories must read _deps:
// the deps parameter has already been moved from.
GprProjectDetailController::GprProjectDetailController(GprProject project, GprProjectDetailControllerDeps deps,
                                                       QObject* parent)
    : QObject(parent),
      _deps(std::move(deps)),
      _projectRepository(std::make_unique<GprProjectRepository>(_deps.database, _deps.clock)),
      _storeRepository(std::make_unique<GprStoreRepository>(_deps.database, _deps.clock)),
      _project(std::move(project)) {
  // Choosers the caller leaves out are the system's.
  _deps.pickers = withSystemFilePickers(std::move(_deps.pickers));
}

// Defined here because the unique_ptr members need the complete repository types to delete them.
GprProjectDetailController::~GprProjectDetailController() = default;

void GprProjectDetailController::onInit() {
  // The page's first frame comes before the load, so opening a project never waits on the database.
  _initTimer = _clock().singleShot(kInitDelayMs, [this] { _start(initData()); });
}

void GprProjectDetailController::onClose() {
  // The timer goes first. A running task is only asked to stop and then winds down by itself,
  // while an idle controller has nothing to cancel.
  _initTimer.reset();
  if (_busy) cancelPipeline();
}

// When _work answers true it has taken over the deletion, so the pointer must let go or the
// controller would be deleted twice. Otherwise self still owns the controller and deletes it.
void GprProjectDetailController::release(std::unique_ptr<RegisteredController> self) {
  if (_work.deleteOwnerWhenIdle()) (void)self.release();  // deletes itself after its last run
}

void GprProjectDetailController::_start(QCoro::Task<> task) {
  std::erase_if(_pending, [](const QCoro::Task<>& pending) { return pending.isReady(); });
  _pending.push_back(std::move(task));
}

QCoro::Task<> GprProjectDetailController::idle() {
  // The controller may be deleted while a task is awaited, so the loop tests the guard before it
  // touches _pending again.
  QPointer<GprProjectDetailController> self(this);
  while (self && !_pending.empty()) {
    QCoro::Task<> next = std::move(_pending.front());
    _pending.erase(_pending.begin());
    co_await next;
  }
}

QCoro::Task<> GprProjectDetailController::initData() {
  // Held across the whole load, so that a release in the meantime puts off the deletion until the
  // load has ended.
  WorkTicket ticket = _work.ticket();
  try {
    co_await _loadOrShowError();
  } catch (const std::exception& error) {
    // Without this the page would spin on a load that has already ended.
    _showError(error);
  }
  _loading = false;
  _notify();
}

QCoro::Task<> GprProjectDetailController::_loadOrShowError() {
  const std::int64_t projectId = _project.id;
  if (std::optional<GprProject> row = co_await _projects().getProject(projectId)) _project = std::move(*row);
  _groupImage = co_await _store().getGroupImage(projectId);
  // Catches its own failures, so a photo that cannot be measured does not keep the faces and
  // single photos from loading.
  if (_groupImage && (!_groupImage->width || !_groupImage->height)) co_await _repairGroupImageSize();
  _groupFaces = co_await _store().listGroupFaces(projectId);
  _recycledFaces = co_await _store().listRecycledGroupFaces(projectId);
  _idImages = co_await _store().listIdImages(projectId);
}

QCoro::Task<> GprProjectDetailController::_repairGroupImageSize() {
  const std::int64_t projectId = _project.id;
  try {
    const bridge::ImageDimensions size = co_await _engine().imageDimensions(_groupImage->storedPath);
    co_await _store().updateGroupImageDimensions(projectId, size.width, size.height);
    // Read back rather than patched in memory, so the loaded record is the stored one.
    _groupImage = co_await _store().getGroupImage(projectId);
  } catch (const std::exception& error) {
    // The record stays without a size; the photo is still shown, only measured later.
    qDebug().noquote() << QStringLiteral("[GPR] 合影尺寸读取失败:") << QString::fromUtf8(error.what());
  }
}

// The lists are replaced one by one with suspensions between them, but changed() comes once, after
// the last. If a read throws, the parts already replaced stay and no signal is sent.
QCoro::Task<> GprProjectDetailController::refreshAll() {
  const std::int64_t projectId = _project.id;
  if (std::optional<GprProject> row = co_await _projects().getProject(projectId)) _project = std::move(*row);
  _groupImage = co_await _store().getGroupImage(projectId);
  _groupFaces = co_await _store().listGroupFaces(projectId);
  _recycledFaces = co_await _store().listRecycledGroupFaces(projectId);
  _idImages = co_await _store().listIdImages(projectId);
  _notify();
}

bool GprProjectDetailController::enginesReady() const { return _deps.enginesReady(); }

QCoro::Task<bool> GprProjectDetailController::_ensureEngines() {
  if (enginesReady()) co_return true;
  bool loaded = false;
  // Without this function loaded stays false, and the warning below follows at once.
  if (_deps.enginesLoaded) {
    WorkTicket ticket = _work.ticket();
    auto loading = _deps.enginesLoaded();
    loaded = co_await loading;
    if (!ticket) co_return false;  // the page closed during the load
  }
  if (loaded) co_return true;
  _showInfoBar(QStringLiteral("提示"), QStringLiteral("模型尚未初始化，请稍后再试"), InfoBarSeverity::Warning);
  co_return false;
}

void GprProjectDetailController::cancelPipeline() {
  // Steps between engine calls learn of the cancel only from this flag.
  _cancelRequested = true;
  // The engine can only stop all face tasks at once, so it is asked only while a roster stream runs: a
  // cancel between engine steps never stops another tool's job.
  if (!_cancelOpenStream) return;
  // Taking the function out leaves the slot at nullopt, so a second cancel returns above, and a
  // setCancel that comes later can tell that its stream was already cancelled.
  const std::function<void()> cancelStream = std::exchange(_cancelOpenStream, std::nullopt).value();
  if (cancelStream) cancelStream();
  // Not awaited, since this method is synchronous; _pending lets idle() wait for it.
  _start(_cancelEngineFaceTasks());
}

QCoro::Task<> GprProjectDetailController::_cancelEngineFaceTasks() {
  WorkTicket ticket = _work.ticket();
  try {
    co_await _engine().cancelAllFaceTasks();
  } catch (const std::exception& error) {
    // The stream is already left; the engine finishes the task on its own.
    qDebug().noquote() << QStringLiteral("[GPR] 取消人脸任务失败:") << QString::fromUtf8(error.what());
  }
}

void GprProjectDetailController::markPendingRowConnectPrompt() { _pendingRowConnectPrompt = true; }

void GprProjectDetailController::clearPendingRowConnectPrompt() { _pendingRowConnectPrompt = false; }

GprProjectDetailController::EngineStreamScope::EngineStreamScope(GprProjectDetailController& owner,
                                                                 std::function<void()> cancelStream)
    : _owner(&owner) {
  // An empty function still counts as an open stream, because the optional then holds a value: a
  // cancel reaches the engine even before the stream's own cancel is known.
  owner._cancelOpenStream = std::move(cancelStream);
}

void GprProjectDetailController::EngineStreamScope::setCancel(std::function<void()> cancelStream) {
  // Already cancelled before the stream had started: the engine has been told, the stream goes too.
  if (_owner && !_owner->_cancelOpenStream) {
    if (cancelStream) cancelStream();
    return;
  }
  if (_owner) _owner->_cancelOpenStream = std::move(cancelStream);
}

GprProjectDetailController::EngineStreamScope::~EngineStreamScope() {
  // From here on a cancel only sets the flag. There is one slot for all scopes, so two must not
  // overlap: the first to end would clear the other's.
  if (_owner) _owner->_cancelOpenStream = std::nullopt;
}

void GprProjectDetailController::_emitProgress(const QString& message, bool running, double fraction) {
  if (!running) {
    // Applies only while _busy is set. For example, steps that end with _finishWith set
    // _finalPublished, and a later failure message is then dropped. Outside a long task each last
    // event goes through.
    if (_busy && _finalPublished) return;
    _finalPublished = true;
  }
  const GprProgressEvent event{_project.id, fraction, message, running};
  _deps.events.emit(QString::fromLatin1(kGprProgressEventName), QVariant::fromValue(event));
}

void GprProjectDetailController::_emitPhaseProgress(const QString& message, double t, double start, double end) {
  _emitProgress(message, true, gprMapProgressSpan(t, start, end));
}

QCoro::Task<> GprProjectDetailController::_openImportProgressDialog(GprPageHandle page) {
  QPointer<GprProjectDetailController> self(this);
  // The dialog may keep this callback longer than the controller lives, hence the guarded pointer.
  std::function<void()> onCancel = [self] {
    if (self) self->cancelPipeline();
  };
  co_await _openProgressDialog(page, std::move(onCancel));
}

QCoro::Task<> GprProjectDetailController::_openProgressDialog(GprPageHandle page, std::function<void()> onCancel) {
  if (!page) co_return;
  if (_deps.openProgressDialog) _deps.openProgressDialog(*page, _project.id, std::move(onCancel));
  // Lets the dialog listen before the first event arrives.
  co_await _clock().sleepFor(kProgressDialogSettleMs);
}

void GprProjectDetailController::_announce() {
  // Sent as qlonglong so that the payload has the same QVariant type on every platform, whatever
  // std::int64_t is there.
  _deps.events.emit(QString::fromLatin1(kGprProjectUpdatedEventName), QVariant::fromValue<qlonglong>(_project.id));
}

// The order matters: the recount is stored first so that the refresh reads the new figures, and
// listeners are told last, when everything is in place.
QCoro::Task<> GprProjectDetailController::_finish() {
  co_await _projects().updateProjectStats(_project.id);
  co_await refreshAll();
  _announce();
}

// The last event follows the refresh, so the lists are already new when the dialog closes. If
// _finish throws, no event is sent here and _runLongTask reports the failure.
QCoro::Task<> GprProjectDetailController::_finishWith(QString message) {
  co_await _finish();
  _emitFinal(message);
}

void GprProjectDetailController::_showInfoBar(const QString& title, const QString& content,
                                              InfoBarSeverity severity) const {
  _deps.view.showInfoBar(InfoBarOptions{content, title, severity, std::nullopt});
}

void GprProjectDetailController::_showError(const QString& text) const {
  _showInfoBar(QStringLiteral("错误"), text, InfoBarSeverity::Error);
}

void GprProjectDetailController::_showError(const std::exception& error) const { _showError(formatUserError(error)); }

QCoro::Task<bool> GprProjectDetailController::_runLongTask(GprPageHandle page, GprBusyTest busyTest,
                                                           std::function<QCoro::Task<>()> steps) {
  // Tested before the engines too, so a refused task neither waits for a model load nor shows its
  // warning.
  if (busyTest == GprBusyTest::refuseWhenBusy && _busy) co_return false;
  if (!co_await _ensureEngines()) co_return false;
  if (!page) co_return false;
  if (busyTest == GprBusyTest::refuseWhenBusy && _busy) co_return false;  // another run began during the load
  WorkTicket ticket = _work.ticket();
  _busy = true;
  // Both flags are reset before the first step, or a cancel or last event of the previous run
  // would count for this one.
  _cancelRequested = false;
  _finalPublished = false;
  _notify();
  try {
    co_await _openImportProgressDialog(page);
    co_await steps();
  } catch (const std::exception& error) {
    _showError(error);
    // Dropped by _emitProgress if the steps had already published their last event; the error bar
    // is shown either way.
    _emitFinal(QString::fromUtf8(gpr_final_message::kFailed));
  }
  // The dialog closes only on a last event, so a way out that published none still ends it.
  if (!_finalPublished) {
    _emitFinal(QString::fromUtf8(_cancelRequested ? gpr_final_message::kCancelled : gpr_final_message::kDone));
  }
  // Cleared only after the last event, because _emitProgress filters duplicates only while _busy
  // is set.
  _busy = false;
  _notify();
  // True means that the task ran, also when it failed or was cancelled; false means that it never
  // started.
  co_return true;
}
