// The target-person import of the project detail controller: reference photos in, one target person per
// group of faces the engine finds, with one reference face each. A new import replaces all target persons.
#include <QDebug>
#include <QFileInfo>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "bridge_client/engine_image_tools_api.h"
#include "controller/face_cluster/fc_progress_events.h"
#include "controller/face_cluster/fc_project_detail_controller.h"
#include "data/face_cluster/target_person_repository.h"
#include "page/face_cluster/fc_job_progress_dialogs.h"
#include "service/native/ai_engine_error.h"
#include "utils/view_util.h"

namespace {

constexpr double kSinglePortraitSimilarity = 0.9;
constexpr double kGroupPhotoSimilarity = 0.55;
// The engine job's own progress fills this share of the bar, after what comes before it.
constexpr double kEngineProgressStart = 0.2;
constexpr double kEngineProgressShare = 0.7;
constexpr char16_t kImportFailedPrefix[] = u"导入失败: ";

InfoBarOptions infoBar(InfoBarSeverity severity, const QString& title, const QString& content) {
  InfoBarOptions options;
  options.severity = severity;
  options.title = title;
  options.content = content;
  return options;
}

}  // namespace

// One import from the deletion of the old target persons to the stored new ones. It leaves the ending
// (message, progress, info bar) in the controller's import state and in `notice`; the caller reports it.
// Once the controller has gone it stops at its next step and touches nothing more.
class FcProjectDetailController::TargetPersonImport {
 public:
  TargetPersonImport(FcProjectDetailController& controller, QStringList paths, bool singlePersonPhotos)
      : _controller(&controller),
        _targetPersons(std::make_shared<TargetPersonRepository>(controller._context.database, controller._context.clock)),
        _service(controller._context.faceClusterService),
        _readDimensions(controller._readTargetPhotoDimensions
                            ? controller._readTargetPhotoDimensions
                            : FcImageDimensionsRead(&EngineImageTools::getImageDimensions)),
        _projectId(controller._project.id),
        _paths(std::move(paths)),
        _singlePersonPhotos(singlePersonPhotos) {}

  QCoro::Task<> run() {
    try {
      auto steps = _steps();
      co_await steps;
    } catch (const std::exception& error) {
      // The engine's own words when it raised the error, else the error's text.
      _fail(aiEngineErrorText(error));
    }
  }

  bool gone() const { return _controller.isNull(); }
  // The old target persons were deleted, so the count the page shows is stale.
  bool clearedOld() const { return _clearedOld; }
  const std::optional<InfoBarOptions>& notice() const { return _notice; }

 private:
  QCoro::Task<> _steps() {
    _stage(0.05, QStringLiteral("正在清除旧数据..."));
    auto deleting = _targetPersons->deleteAllTargetPersons(_projectId);
    co_await deleting;
    _clearedOld = true;
    if (_stopped()) {
      _end(QString::fromUtf16(kFcCancelledMessage));
      co_return;
    }

    _stage(0.1, QStringLiteral("正在保存照片信息..."));
    std::vector<TargetPersonImageInsertData> photos;
    QStringList kept;
    for (const QString& path : std::as_const(_paths)) {
      const QFileInfo file(path);
      if (!file.isFile()) continue;  // gone from disk (or not a file at all): skipped without a word
      auto measuring = _readDimensions(path);
      const bridge::ImageDimensions size = co_await measuring;
      if (gone()) co_return;
      photos.push_back({path, size.width, size.height, file.size()});
      kept.append(path);
    }
    if (kept.isEmpty()) {
      const QString noPhotos = QStringLiteral("没有有效的照片文件");
      _notice = infoBar(InfoBarSeverity::Warning, QStringLiteral("提示"), noPhotos);
      _end(noPhotos);
      co_return;
    }
    auto inserting = _targetPersons->batchInsertTargetPersonImages(std::move(photos), _projectId);
    const QHash<QString, std::int64_t> photoIds = co_await inserting;
    // A cancel meanwhile asked the engine to stop before there was a job; the job must not start now.
    if (_stopped()) {
      _end(QString::fromUtf16(kFcCancelledMessage));
      co_return;
    }

    _stage(kEngineProgressStart, QStringLiteral("正在检测和归类目标人物..."));
    auto following = _followEngineJob(kept);
    const bool finished = co_await following;
    if (!finished) {
      _end(QString::fromUtf16(kFcCancelledMessage));
      co_return;
    }

    auto fetching = _service.getLastClusterResult();
    bridge::ClusterResult result = co_await fetching;
    if (gone()) co_return;
    if (!result.success) {
      const std::optional<QString> error =
          result.error_message ? std::optional(QString::fromStdString(*result.error_message)) : std::nullopt;
      _notice = infoBar(InfoBarSeverity::Error, QStringLiteral("错误"), aiEngineMessageFromText(error));
      _end(error.value_or(QString::fromUtf16(ai_engine_texts::kMissingJobError)));
      co_return;
    }
    if (result.total_faces == 0) {
      const QString noFaces = QStringLiteral("未检测到人脸");
      _notice = infoBar(InfoBarSeverity::Warning, QStringLiteral("提示"), noFaces);
      _end(noFaces);
      co_return;
    }

    _stage(0.9, QStringLiteral("正在保存目标人物..."));
    const std::uint64_t clusterCount = result.total_clusters;
    auto saving = _targetPersons->saveTargetPersonClusterResult(
        std::move(result.clusters), std::move(result.image_results), photoIds, _projectId);
    co_await saving;
    _notice = infoBar(InfoBarSeverity::Success, QStringLiteral("成功"),
                      QStringLiteral("目标人物导入完成：%1 个目标人物").arg(clusterCount));
    _end(QStringLiteral("完成！"), 1);
  }

  // Reads the engine job's progress into the import state; false when the import was cancelled meanwhile.
  QCoro::Task<bool> _followEngineJob(const QStringList& paths) {
    FaceClusterOptions options;
    options.useWholeImageIfNoFace = _singlePersonPhotos;
    const double similarity = _singlePersonPhotos ? kSinglePortraitSimilarity : kGroupPhotoSimilarity;
    EngineStream<bridge::ClusterProgress> stream =
        _service.clusterWithProgress(paths, _singlePersonPhotos, similarity, options);
    while (std::optional<bridge::ClusterProgress> item = co_await stream.next()) {
      if (_stopped()) {
        // Closing the stream alone leaves the job running to its end, over the engine's last result.
        if (!gone()) _controller->stopAllFaceTasks();
        stream.cancel();
        co_return false;
      }
      _stage(item->progress * kEngineProgressShare + kEngineProgressStart, QString::fromStdString(item->message));
    }
    co_return !_stopped();
  }

  // A step of a running import: the dialog and the page show it.
  void _stage(double progress, const QString& message) {
    if (gone()) return;
    _controller->_importProgress = progress;
    _controller->_importMessage = message;
    _controller->_reportImport();
  }

  // The import ends with `message` (and `progress` when given); the caller reports it. The cancelled text
  // is kept for the user's own cancel: a job stopped by someone else is a failure, so the dialog closes.
  void _end(const QString& message, std::optional<double> progress = std::nullopt) {
    if (gone()) return;
    const bool stoppedElsewhere = message == QStringView(kFcCancelledMessage) && !_controller->_importCancelled;
    _controller->_importMessage = stoppedElsewhere ? QString::fromUtf16(kImportFailedPrefix) + message : message;
    if (progress) _controller->_importProgress = *progress;
  }

  // A cancelled import that fails on its way out still ends as cancelled, without a word.
  void _fail(const QString& error) {
    qDebug().noquote() << QStringLiteral("导入目标人物错误: ") + error;
    if (gone()) return;
    if (_controller->_importCancelled) {
      _end(QString::fromUtf16(kFcCancelledMessage));
      return;
    }
    _notice = infoBar(InfoBarSeverity::Error, QStringLiteral("错误"), QString::fromUtf16(kImportFailedPrefix) + error);
  }

  // A cancel, or the controller has gone.
  bool _stopped() const { return gone() || _controller->_importCancelled; }

  QPointer<FcProjectDetailController> _controller;
  std::shared_ptr<TargetPersonRepository> _targetPersons;
  FaceClusterService _service;
  FcImageDimensionsRead _readDimensions;
  std::int64_t _projectId;
  QStringList _paths;
  bool _singlePersonPhotos;
  bool _clearedOld = false;
  std::optional<InfoBarOptions> _notice;
};

QCoro::Task<> FcProjectDetailController::importTargetPersons(QWidget* context, QStringList imagePaths,
                                                             bool singlePersonPhotos, std::function<void()> onCompleted) {
  if (_isImportingTargetPerson || imagePaths.isEmpty()) co_return;
  if (_clustering.isBusy()) co_return;  // both would use the engine's one last result
  if (!_ensureModelsAndEnginesReady()) co_return;
  // Busy from here on, so that a second import cannot start while the dialog settles, and a cancel in
  // that time is not wiped out. Cleared by hand at the end: the last report may already start the next.
  _isImportingTargetPerson = true;
  _importCancelled = false;
  _importProgress = 0;
  _importMessage = QStringLiteral("准备开始...");
  _openTargetPersonImportDialog(context, std::move(onCompleted));

  QPointer<FcProjectDetailController> self(this);
  const std::shared_ptr<AppClock> clock = _context.clock;
  co_await clock->sleepFor(kImportDialogDelayMs);  // so that the dialog hears the first report
  if (!self) co_return;
  _reportImport();

  TargetPersonImport importRun(*this, std::move(imagePaths), singlePersonPhotos);
  auto importing = importRun.run();
  co_await importing;
  if (!self) co_return;
  if (importRun.clearedOld()) {
    auto counting = _reloadCountAfterImport();
    co_await counting;
    if (!self) co_return;
  }
  _isImportingTargetPerson = false;
  _importCancelled = false;
  _reportImport();
  if (importRun.notice()) _context.view.showInfoBar(*importRun.notice());
}

void FcProjectDetailController::_openTargetPersonImportDialog(QWidget* context, std::function<void()> onCompleted) {
  if (context == nullptr) return;  // no page to show it over
  FcEventProgressDialog::open(context, std::make_unique<TargetPersonImportProgressDialog>(
                                           _project.id, std::move(onCompleted), progressJobControl(),
                                           _context.eventBus));
}

void FcProjectDetailController::_reportImport() {
  _emitImportProgress();
  if (!_closed) Q_EMIT changed();
}

// Also after an import that ended without new persons: the old ones are gone and the page must not
// offer them any more. A failed read leaves the count as it was; the import's ending is reported anyway.
QCoro::Task<> FcProjectDetailController::_reloadCountAfterImport() {
  try {
    co_await _loadTargetPersonCount();
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("刷新目标人物数量失败:") << QString::fromUtf8(error.what());
  }
}
