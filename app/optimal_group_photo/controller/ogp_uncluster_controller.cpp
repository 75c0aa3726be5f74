/*
 * Brings photos into a project from three entry points, which all end in one import coroutine.
 * Each step that waits can outlast the controller, so the coroutines hold a guarded pointer and
 * look at it before touching members again. While an import runs, a counter and a pointer to its
 * service let the app's quit or the page's closing cancel it. The outcome comes back as signals,
 * and a success also as an event on the bus.
 */
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"

#include <exception>
#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "optimal_group_photo/service/import/ogp_import_notices.h"
#include "optimal_group_photo/service/import/ogp_import_sources.h"
#include "utils/app_exiting_event.h"
#include "utils/app_overlay_context.h"
#include "utils/app_running_work.h"
#include "utils/drop_import_paths.h"

namespace {

FilePickerTypeGroup ogpPhotoPickerGroup() {
  QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
  // Drops the first character, so an entry such as ".dng" is listed as "dng", the same bare form
  // as "jpg".
  for (const QString& raw : kCameraRawExtensions()) extensions.push_back(raw.mid(1));
  return {QStringLiteral("images"), extensions};
}

}  // namespace

OgpUnclusterController::OgpUnclusterController(OgpProject project, OgpUnclusterControllerDeps deps, QObject* parent)
    : QObject(parent),
      _project(std::move(project)),
      _deps(std::move(deps)),
      _pickers(withSystemFilePickers(_deps.pickers.value_or(FilePickers{}))) {}

QCoro::Task<> OgpUnclusterController::importFromDroppedImagePaths(QStringList paths) {
  if (paths.isEmpty()) co_return;
  auto importing = _importImages(std::move(paths));
  co_await importing;
}

QCoro::Task<> OgpUnclusterController::selectPhotos() {
  QPointer<OgpUnclusterController> self(this);
  auto picking = _pickers.pickFiles(ogpPhotoPickerGroup());
  QStringList files = co_await picking;
  // The page may close while the dialog is open, so the guard is tested before any member is used.
  // An empty list ends the call without a notice.
  if (!self || files.isEmpty()) co_return;
  auto importing = _importImages(std::move(files));
  co_await importing;
}

QCoro::Task<> OgpUnclusterController::selectFolder() {
  QPointer<OgpUnclusterController> self(this);
  auto picking = _pickers.pickFolder();
  const std::optional<QString> folder = co_await picking;
  // A chosen path must still be an existing folder here; otherwise nothing is walked and no notice
  // appears, unlike a real folder without photos.
  if (!self || !folder || folder->isEmpty() || !QFileInfo(*folder).isDir()) co_return;
  auto importing = _importFromFolder(*folder);
  co_await importing;
}

QCoro::Task<> OgpUnclusterController::_importFromFolder(QString folder) {
  QPointer<OgpUnclusterController> self(this);
  auto walking = ogpImportableFolderFiles(std::move(folder));
  QStringList files = co_await walking;
  if (!self) co_return;
  if (files.isEmpty()) {
    reportFolderWithoutPhotos();
    co_return;
  }
  auto importing = _importImages(std::move(files));
  co_await importing;
}

QCoro::Task<> OgpUnclusterController::_importImages(QStringList paths) {
  QPointer<OgpUnclusterController> self(this);
  const QStringList kept = ogpImportablePaths(paths);
  if (kept.isEmpty()) co_return;
  QWidget* context = _deps.overlayContext ? _deps.overlayContext() : appOverlayContext();
  if (!context) co_return;
  const std::int64_t projectId = _project.id;
  // Everything the import needs after its first wait is taken into locals here. The shared owner,
  // when one is given, keeps the engine alive until this coroutine ends, even if the controller
  // and its dependencies go first.
  const std::shared_ptr<void> engineOwner = _deps.engineOwner;
  OgpImportEngine& engine = _deps.engine;
  EventBus& events = _deps.events;
  OgpImageImportService service(_deps.database, engine, projectId, _deps.clock);
  const AppRunningWorkNotice running(events, QStringLiteral("最佳合照的照片导入"));
  ++_importing;
  _runningService = &service;
  OgpImageImportOutcome outcome;
  // The engine's answer to a cancel is awaited before the import ends, failed or not, so no call is left
  // waiting on it. A failure waits in `failure` meanwhile: no co_await may stand in a handler.
  std::optional<QCoro::Task<>> cancelling;
  std::exception_ptr failure;
  try {
    auto running = _deps.runImport(
        context, kept,
        [&engine, &cancelling] {
          // Repeated stop requests start only one cancel from here, and that one task is awaited
          // below.
          if (!cancelling) cancelling.emplace(engine.cancelImportTasks());
        },
        service);
    outcome = co_await running;
  } catch (...) {
    failure = std::current_exception();
  }
  if (cancelling) {
    try {
      co_await *cancelling;
    } catch (const std::exception&) {
      // The import has ended either way; a failed cancel changes nothing it stored.
    }
  }
  // Runs before the rethrow, so a failed import does not leave isImporting() true.
  if (self && --_importing == 0) _runningService = nullptr;
  // Placed before the guard test: the awaiting caller gets the failure even when the controller
  // has gone.
  if (failure) std::rethrow_exception(failure);
  if (!self) co_return;
  if (outcome.kind == OgpImageImportOutcomeKind::success) events.emit(QStringLiteral("ogp_images_imported"), QVariant::fromValue(projectId));
  if (outcome.unreadableCount > 0) Q_EMIT warned(ogpUnreadablePhotosMessage(outcome.unreadableCount));
  // Sent for every import that returned an outcome, whatever its kind, while the bus event above
  // is kept for success.
  Q_EMIT changed();
}

void OgpUnclusterController::reportFolderWithoutPhotos() { Q_EMIT warned(ogpNoImportablePhotosMessage()); }

void OgpUnclusterController::onInit() {
  _exiting = _deps.events.on(QString::fromLatin1(kAppExitingEvent), [this](const QVariant&) { _cancelRunningImport(); });
}

void OgpUnclusterController::onClose() {
  // The handler captures this controller, so its subscription ends with the page.
  _exiting.cancel();
  _cancelRunningImport();
}

void OgpUnclusterController::_cancelRunningImport() {
  // The engine can be shared with other tools, so without an import of its own this controller
  // leaves the engine's tasks alone.
  if (_importing == 0) return;
  if (_runningService) _runningService->cancelRunning();
  _deps.engine.cancelImportTasks();
  _deps.engine.cancelFaceTasks();
}
