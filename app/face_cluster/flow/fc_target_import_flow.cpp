#include "face_cluster/flow/fc_target_import_flow.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QVariant>

#include <exception>
#include <optional>
#include <utility>

#include "bridge_client/engine_image_tools_api.h"
#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/flow/fc_detail_flow_host.h"
#include "face_cluster/data/target_person_repository.h"
#include "service/native/ai_engine_error.h"

namespace {

constexpr double kSinglePortraitSimilarity = 0.9;
constexpr double kGroupPhotoSimilarity = 0.55;
// The engine job's own progress fills this share of the bar, after what comes before it.
constexpr double kEngineProgressStart = 0.2;
constexpr double kEngineProgressShare = 0.7;
constexpr char16_t kImportFailedPrefix[] = u"导入失败: ";

InfoBarOptions importNotice(InfoBarSeverity severity, const QString& title, const QString& content) {
  InfoBarOptions options;
  options.severity = severity;
  options.title = title;
  options.content = content;
  return options;
}

}  // namespace

// One import from the deletion of the old target persons to the stored new ones. It leaves the ending
// (message, progress) in the flow's state and the notice in `notice`; the flow reports both. Once the flow
// has gone it stops at its next step and touches nothing more.
class FcTargetImportFlow::Run {
 public:
  Run(FcTargetImportFlow& flow, QStringList paths, bool singlePersonPhotos)
      : _flow(&flow),
        _targetPersons(
            std::make_shared<TargetPersonRepository>(flow._host.context().database, flow._host.context().clock)),
        _service(flow._host.context().faceClusterService),
        _readDimensions(flow._readPhotoDimensions ? flow._readPhotoDimensions
                                                  : FcImageDimensionsRead(&EngineImageTools::getImageDimensions)),
        _projectId(flow._host.project().id),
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

  bool gone() const { return _flow.isNull(); }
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
      _end(fcCancelledMessage());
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
      _notice = importNotice(InfoBarSeverity::Warning, QStringLiteral("提示"), noPhotos);
      _end(noPhotos);
      co_return;
    }
    auto inserting = _targetPersons->batchInsertTargetPersonImages(std::move(photos), _projectId);
    const QHash<QString, std::int64_t> photoIds = co_await inserting;
    // A cancel meanwhile asked the engine to stop before there was a job; the job must not start now.
    if (_stopped()) {
      _end(fcCancelledMessage());
      co_return;
    }

    _stage(kEngineProgressStart, QStringLiteral("正在检测和归类目标人物..."));
    // Held until the result is taken: the engine keeps one clustering result for every tool.
    auto locking = _service.lockHeldResult();
    EngineHeldResultLock::Guard heldResult = co_await locking;
    if (gone()) co_return;
    auto following = _followEngineJob(kept);
    const bool finished = co_await following;
    if (!finished) {
      _end(fcCancelledMessage());
      co_return;
    }

    auto fetching = _service.getLastClusterResult();
    bridge::ClusterResult result = co_await fetching;
    heldResult.release();
    if (gone()) co_return;
    if (!result.success) {
      const std::optional<QString> error =
          result.error_message ? std::optional(QString::fromStdString(*result.error_message)) : std::nullopt;
      _notice = importNotice(InfoBarSeverity::Error, QStringLiteral("错误"), aiEngineMessageFromText(error));
      _end(error.value_or(QString::fromUtf16(ai_engine_texts::kMissingJobError)));
      co_return;
    }
    if (result.total_faces == 0) {
      const QString noFaces = QStringLiteral("未检测到人脸");
      _notice = importNotice(InfoBarSeverity::Warning, QStringLiteral("提示"), noFaces);
      _end(noFaces);
      co_return;
    }

    _stage(0.9, QStringLiteral("正在保存目标人物..."));
    const std::uint64_t clusterCount = result.total_clusters;
    auto saving = _targetPersons->saveTargetPersonClusterResult(
        std::move(result.clusters), std::move(result.image_results), photoIds, _projectId);
    co_await saving;
    _notice = importNotice(InfoBarSeverity::Success, QStringLiteral("成功"),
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
        if (!gone()) _flow->_host.stopAllFaceTasks();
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
    _flow->_progress = progress;
    _flow->_message = message;
    _flow->_report();
  }

  // The import ends with `message` (and `progress` when given); the flow reports it. The cancelled text is
  // kept for the user's own cancel: a job stopped by someone else is a failure, so the dialog closes.
  void _end(const QString& message, std::optional<double> progress = std::nullopt) {
    if (gone()) return;
    const bool stoppedElsewhere = message == QStringView(kFcCancelledMessage) && !_flow->_cancelled;
    _flow->_message = stoppedElsewhere ? QString::fromUtf16(kImportFailedPrefix) + message : message;
    if (progress) _flow->_progress = *progress;
  }

  // A cancelled import that fails on its way out still ends as cancelled, without a word.
  void _fail(const QString& error) {
    qDebug().noquote() << QStringLiteral("导入目标人物错误: ") + error;
    if (gone()) return;
    if (_flow->_cancelled) {
      _end(fcCancelledMessage());
      return;
    }
    _notice = importNotice(InfoBarSeverity::Error, QStringLiteral("错误"), QString::fromUtf16(kImportFailedPrefix) + error);
  }

  // A cancel, or the flow has gone.
  bool _stopped() const { return gone() || _flow->_cancelled; }

  QPointer<FcTargetImportFlow> _flow;
  std::shared_ptr<TargetPersonRepository> _targetPersons;
  FaceClusterService _service;
  FcImageDimensionsRead _readDimensions;
  std::int64_t _projectId;
  QStringList _paths;
  bool _singlePersonPhotos;
  bool _clearedOld = false;
  std::optional<InfoBarOptions> _notice;
};

FcTargetImportFlow::FcTargetImportFlow(FcDetailFlowHost& host, QObject* parent) : QObject(parent), _host(host) {}

QCoro::Task<> FcTargetImportFlow::start(std::shared_ptr<Page> page, QStringList imagePaths, bool singlePersonPhotos,
                                        std::function<void()> onCompleted) {
  if (_isImporting || imagePaths.isEmpty()) co_return;
  if (_host.lastClusterResultInUse()) co_return;  // a clustering run would use the engine's one last result too
  // Busy from here on, so that neither a second import nor a clustering run starts while the models load or
  // the dialog settles, and a cancel in that time is not wiped out. Cleared by hand at the end: the last
  // report may already start the next.
  _isImporting = true;
  QPointer<FcTargetImportFlow> self(this);
  auto loading = fcModelsLoaded(_host, *page);
  const bool loaded = co_await loading;
  if (!self) co_return;
  if (!loaded || _host.isClosed()) {
    _isImporting = false;  // nothing was reported yet
    co_return;
  }
  _cancelled = false;
  _progress = 0;
  _message = QStringLiteral("准备开始...");
  if (page->isOpen()) page->openImportProgress(_host.project().id, std::move(onCompleted), _host.progressJobControl());

  const std::shared_ptr<AppClock> clock = _host.context().clock;
  co_await clock->sleepFor(kDialogDelayMs);  // so that the dialog hears the first report
  if (!self) co_return;
  _report();

  Run importRun(*this, std::move(imagePaths), singlePersonPhotos);
  auto importing = importRun.run();
  co_await importing;
  if (!self) co_return;
  if (importRun.clearedOld()) {
    auto counting = _reloadCount();
    co_await counting;
    if (!self) co_return;
  }
  _isImporting = false;
  _cancelled = false;
  _report();
  if (importRun.notice()) page->showNotice(*importRun.notice());
}

void FcTargetImportFlow::_emitProgress() {
  _host.context().eventBus.emit(
      QString::fromLatin1(fc_events::kTargetPersonImportProgress),
      QVariant::fromValue(FcTargetPersonImportProgressEvent{_host.project().id, _progress, _message, _isImporting}));
}

void FcTargetImportFlow::_report() {
  _emitProgress();
  if (!_host.isClosed()) Q_EMIT changed();
}

QCoro::Task<> FcTargetImportFlow::_reloadCount() {
  try {
    co_await _host.loadTargetPersonCount();
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("刷新目标人物数量失败:") << QString::fromUtf8(error.what());
  }
}
