/*
 * Imports dropped photos into a project behind a cancellable loading overlay. Paths are filtered,
 * read into entries and inserted in one batch; then the project's stats are updated and the import
 * is announced on the event bus. Missing photo sizes are filled afterwards in the background, with
 * a second notice if there were any to fill. Each import has its own shared run state, which the
 * overlay's cancel and the reading hooks use to reach it. Work that continues past a wait holds
 * copies, since the controller may be destroyed meanwhile.
 */
#include "controller/face_cluster/fc_uncluster_controller.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>

#include <exception>
#include <optional>
#include <utility>

#include "bridge_client/engine_image_tools_api.h"
#include "controller/face_cluster/fc_event_names.h"
#include "data/app_database.h"
#include "controller/face_cluster/fc_uncluster_repositories.h"
#include "utils/import_path_filter.h"
#include "utils/overlay_view_util.h"
#include "utils/view_util_loading.h"

// One import: its cancel flag and its hold on the overlay, which a cancel gives back early.
struct FcUnclusterController::ImportRun {
  int total = 0;
  bool cancelled = false;
  std::optional<LoadingOverlayHold> overlay;

  void cancel() {
    cancelled = true;
    overlay.reset();
  }
  // A cancelled run has given its overlay back, so its late progress must not write over a message
  // that belongs to another import.
  void showMessage(const QString& message) const {
    if (!cancelled) ViewUtilLoading::setMessage(message);
  }
};

FcUnclusterController::FcUnclusterController(Project project, FcUnclusterControllerDeps deps, QObject* parent)
    : QObject(parent),
      _project(std::move(project)),
      _repositories(std::make_shared<Repositories>(deps.database ? *deps.database : AppDatabase::instance())),
      _events(deps.events ? *deps.events : bus()),
      _clock(deps.clock ? std::move(deps.clock) : systemAppClock()),
      _readFile(std::move(deps.readFile)),
      _readDimensions(deps.readDimensions ? std::move(deps.readDimensions) : FcImageDimensionsRead(&EngineImageTools::getImageDimensions)),
      _fileExists(deps.fileExists ? std::move(deps.fileExists)
                                  : FcFileExists([](const QString& path) { return QFileInfo::exists(path); })),
      _debugLog(std::move(deps.debugLog)),
      _pickers(deps.pickers ? std::move(*deps.pickers) : systemFilePickers()),
      _view(deps.view ? std::move(deps.view) : std::make_shared<OverlayViewUtil>()) {}

FcUnclusterController::~FcUnclusterController() = default;

QString FcUnclusterController::importProgressMessage(int done, int total) {
  return QString::fromUtf8("正在导入照片 (%1/%2)").arg(done).arg(total);
}

QCoro::Task<> FcUnclusterController::importFromDroppedImagePaths(QStringList paths) {
  if (paths.isEmpty()) co_return;
  auto importing = _importImages(std::move(paths));
  co_await importing;
}

// Reaches only the import started last, because each new run replaces _currentImport; an earlier
// one can still be cancelled from its own overlay callback.
void FcUnclusterController::cancelImport() {
  if (const auto run = _currentImport.lock(); run && !run->cancelled) run->cancel();
}

QCoro::Task<> FcUnclusterController::idle() const { return _background.idle(); }

// Takes the new count, not a difference. The signal goes out only when isImporting() changes its
// answer, so overlapping imports do not announce each step.
void FcUnclusterController::_setImporting(int importing) {
  const bool was = isImporting();
  _importing = importing;
  if (was != isImporting()) Q_EMIT importingChanged();
}

void FcUnclusterController::_log(const QString& line) const {
  if (_debugLog) {
    _debugLog(line);
  } else {
    qDebug().noquote() << line;
  }
}

QCoro::Task<> FcUnclusterController::_importImages(QStringList files) {
  // Filtering comes before the count and the overlay, so the total covers only files that will be
  // read, and a drop of nothing but skipped paths ends without a flicker.
  files.removeIf([](const QString& path) { return shouldSkipPathForUserFolderImport(path); });
  if (files.isEmpty()) co_return;

  QPointer<FcUnclusterController> self(this);
  auto run = std::make_shared<ImportRun>();
  run->total = static_cast<int>(files.size());
  _currentImport = run;
  _setImporting(_importing + 1);
  // The callback holds the run weakly because the run owns this overlay; a shared pointer kept
  // there would make the run keep itself alive.
  run->overlay.emplace(LoadingAcquireOptions{
      .message = importProgressMessage(0, run->total),
      .onCancel = [weakRun = std::weak_ptr<ImportRun>(run)] {
        if (const auto live = weakRun.lock(); live && !live->cancelled) live->cancel();
      },
      .progress = std::nullopt,
  });
  // The local copy keeps the clock alive through the sleep even if the controller is destroyed.
  const auto clock = _clock;
  auto pausing = clock->sleepFor(kOverlayPaintDelayMs);
  co_await pausing;
  if (!self) co_return;

  auto storing = _storeAndAnnounce(run, std::move(files));
  co_await storing;
  if (!self) co_return;
  _setImporting(_importing - 1);
  run->overlay.reset();  // a cancel has given it back already
}

QCoro::Task<> FcUnclusterController::_storeAndAnnounce(std::shared_ptr<ImportRun> run, QStringList files) {
  QPointer<FcUnclusterController> self(this);
  // Copied before the first wait so that a started import can still save and update the stats once
  // the controller is gone.
  const auto repositories = _repositories;
  const std::int64_t projectId = _project.id;
  try {
    FcImportReadHooks hooks{
        .isCancelled = [run] { return run->cancelled; },
        .onFileDone = [run](int done) { run->showMessage(importProgressMessage(done, run->total)); },
        .onFailure = [self](const QString& path, const QString& error) {
          if (self) self->_log(QString::fromUtf8("处理图片失败: ") + path + QString::fromUtf8(", 错误: ") + error);
        },
    };
    auto reading = readImportEntries(std::move(files), _readFile, std::move(hooks));
    std::vector<FcImageInsertEntry> entries = co_await reading;
    // Last point at which a cancel prevents the insert; one that arrives during the save does not
    // undo it.
    if (!entries.empty() && !run->cancelled) {
      run->showMessage(QString::fromUtf8("正在保存照片信息..."));
      auto saving = repositories->images.batchInsertImages(entries, projectId);
      co_await saving;
    }
    // The cancel flag is not consulted here: a cancel during the insert can leave new rows, and
    // the stats have to count them.
    if (!entries.empty()) {
      run->showMessage(QString::fromUtf8("正在更新项目信息..."));
      co_await repositories->projects.updateProjectStats(projectId);
      if (!self) co_return;
      // Announced before the sizes are filled, so listeners need not wait for the measuring.
      _events.emit(QString::fromLatin1(fc_events::kImagesImported), QVariant::fromValue<qint64>(projectId));
      _startSizeFilling();
    }
    if (self) Q_EMIT changed();
  } catch (const std::exception& error) {
    if (self) _log(QString::fromUtf8("导入照片失败: ") + QString::fromUtf8(error.what()));
  }
}

// Runs after the import; it may outlive the controller and touches only what it was handed.
QCoro::Task<> FcUnclusterController::_fillSizesAndAnnounce(std::shared_ptr<Repositories> repositories, EventBus* events,
                                                          std::int64_t projectId, FcImageDimensionsRead readDimensions,
                                                          FcFileExists fileExists) {
  try {
    auto filling = fillMissingImageSizes(repositories->images, projectId, readDimensions, fileExists);
    // Sends the same notice as the import, so listeners reload and pick up the sizes.
    if (co_await filling) {
      events->emit(QString::fromLatin1(fc_events::kImagesImported), QVariant::fromValue<qint64>(projectId));
    }
  } catch (const std::exception& error) {
    qDebug().noquote() << "filling photo sizes ended:" << error.what();  // not the user's concern
  }
}

void FcUnclusterController::_startSizeFilling() {
  // The bus goes in as a bare pointer and must therefore outlive the background task; the other
  // arguments are passed as copies.
  _background.start(_fillSizesAndAnnounce(_repositories, &_events, _project.id, _readDimensions, _fileExists));
}
