#include "face_cluster/controller/fc_uncluster_controller.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "bridge_client/engine_image_tools_api.h"
#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/controller/fc_uncluster_repositories.h"
#include "face_cluster/service/fc_unreadable_photos.h"
#include "data/app_database.h"
#include "page/component/common/view_util_loading.h"
#include "utils/import_path_filter.h"
#include "utils/view_util.h"

// One import: its cancel flag and its hold on the overlay, which a cancel gives back early.
struct FcUnclusterController::ImportRun {
  int total = 0;
  bool cancelled = false;
  std::optional<LoadingOverlayHold> overlay;

  void cancel() {
    cancelled = true;
    overlay.reset();
  }
  void showMessage(const QString& message) const {
    if (!cancelled) ViewUtilLoading::setMessage(message);
  }
};

FcUnclusterController::FcUnclusterController(Project project, FcUnclusterControllerDeps deps, QObject* parent)
    : QObject(parent),
      _project(std::move(project)),
      _repositories(std::make_shared<Repositories>(deps.database)),
      _events(deps.events),
      _clock(std::move(deps.clock)),
      _readFile(std::move(deps.readFile)),
      _readDimensions(deps.readDimensions ? std::move(deps.readDimensions) : FcImageDimensionsRead(&EngineImageTools::getImageDimensions)),
      _fileExists(deps.fileExists ? std::move(deps.fileExists)
                                  : FcFileExists([](const QString& path) { return QFileInfo::exists(path); })),
      _debugLog(std::move(deps.debugLog)),
      _pickers(deps.pickers ? std::move(*deps.pickers) : systemFilePickers()),
      _view(std::move(deps.view)) {
  Q_ASSERT(_clock);
  if (!_view) throw std::invalid_argument("FcUnclusterController needs a ViewUtil for its bars");
}

FcUnclusterController::~FcUnclusterController() = default;

QString FcUnclusterController::importProgressMessage(int done, int total) {
  return QString::fromUtf8("正在导入照片 (%1/%2)").arg(done).arg(total);
}

void FcUnclusterController::_warn(ViewUtil& view, const QString& content) {
  InfoBarOptions options;
  options.severity = InfoBarSeverity::Warning;
  options.title = QString::fromUtf8("提示");
  options.content = content;
  view.showInfoBar(options);
}

void FcUnclusterController::_reportUnreadable(ViewUtil& view, int count) {
  if (count > 0) _warn(view, fcUnreadablePhotosMessage(count));
}

QCoro::Task<> FcUnclusterController::importFromDroppedImagePaths(QStringList paths) {
  if (paths.isEmpty()) co_return;
  auto importing = _importImages(std::move(paths));
  co_await importing;
}

void FcUnclusterController::cancelImport() {
  if (const auto run = _currentImport.lock(); run && !run->cancelled) run->cancel();
}

QCoro::Task<> FcUnclusterController::idle() const { return _background.idle(); }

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
  files.removeIf([](const QString& path) { return shouldSkipPathForUserFolderImport(path); });
  if (files.isEmpty()) co_return;

  QPointer<FcUnclusterController> self(this);
  auto run = std::make_shared<ImportRun>();
  run->total = static_cast<int>(files.size());
  _currentImport = run;
  _setImporting(_importing + 1);
  run->overlay.emplace(LoadingAcquireOptions{
      .message = importProgressMessage(0, run->total),
      .onCancel = [weakRun = std::weak_ptr<ImportRun>(run)] {
        if (const auto live = weakRun.lock(); live && !live->cancelled) live->cancel();
      },
      .progress = std::nullopt,
  });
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
    std::optional<ImportReport> report;
    if (!run->cancelled) {
      report.emplace();
      report->skipped = run->total - static_cast<int>(entries.size());
      for (const FcImageInsertEntry& entry : entries) report->importedPaths << entry.path;
    }
    if (!entries.empty() && !run->cancelled) {
      run->showMessage(QString::fromUtf8("正在保存照片信息..."));
      auto saving = repositories->images.batchInsertImages(entries, projectId);
      co_await saving;
    }
    if (!entries.empty()) {
      run->showMessage(QString::fromUtf8("正在更新项目信息..."));
      co_await repositories->projects.updateProjectStats(projectId);
      if (!self) co_return;
      _events.emit(QString::fromLatin1(fc_events::kImagesImported), QVariant::fromValue<qint64>(projectId));
      _startSizeFilling(std::move(report));
    } else if (report && self) {
      _reportUnreadable(*_view, report->skipped);  // nothing to measure: every chosen file is gone
    }
    if (self) Q_EMIT changed();
  } catch (const std::exception& error) {
    if (self) _log(QString::fromUtf8("导入照片失败: ") + QString::fromUtf8(error.what()));
  }
}

// Runs after the import; it may outlive the controller and touches only what it was handed.
QCoro::Task<> FcUnclusterController::_fillSizesAndAnnounce(SizeFill fill) {
  try {
    auto filling = fillMissingImageSizes(fill.repositories->images, fill.projectId, fill.readDimensions, fill.fileExists);
    const FcSizeFillOutcome outcome = co_await filling;
    if (outcome.hadMissingSizes) {
      fill.events->emit(QString::fromLatin1(fc_events::kImagesImported), QVariant::fromValue<qint64>(fill.projectId));
    }
    if (!fill.report) co_return;
    // Only this import's rows: an older photo the engine refused was reported by its own import.
    const QSet<QString> imported(fill.report->importedPaths.cbegin(), fill.report->importedPaths.cend());
    int unreadable = fill.report->skipped;
    for (const QString& path : outcome.unreadablePaths) unreadable += imported.contains(path) ? 1 : 0;
    _reportUnreadable(*fill.view, unreadable);
  } catch (const std::exception& error) {
    qDebug().noquote() << "filling photo sizes ended:" << error.what();  // not the user's concern
  }
}

void FcUnclusterController::_startSizeFilling(std::optional<ImportReport> report) {
  _background.start(_fillSizesAndAnnounce(SizeFill{.repositories = _repositories,
                                                   .events = &_events,
                                                   .projectId = _project.id,
                                                   .readDimensions = _readDimensions,
                                                   .fileExists = _fileExists,
                                                   .view = _view,
                                                   .report = std::move(report)}));
}
