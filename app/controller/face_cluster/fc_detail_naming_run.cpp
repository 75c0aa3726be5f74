#include "controller/face_cluster/fc_detail_naming_run.h"

#include <QDebug>
#include <QVariant>

#include <exception>
#include <utility>

#include "controller/face_cluster/fc_event_names.h"
#include "controller/face_cluster/fc_progress_events.h"
#include "data/face_cluster/cluster_repository.h"
#include "page/face_cluster/fc_job_progress_dialogs.h"
#include "service/native/ai_engine_error.h"
#include "service/native/person_name_extractor.h"

namespace {


}  // namespace

FcProjectDetailController::NamingRun::NamingRun(FcProjectDetailController& controller)
    : _controller(&controller),
      _projectId(controller._project.id),
      _clusters(std::make_shared<ClusterRepository>(controller._context.database, controller._context.clock)),
      _engine(controller._context.faceClusterService),
      _services(controller._context.naming),
      _clock(controller._context.clock),
      _running(controller, &FcProjectDetailController::_isOcrAutoNaming),
      _pack(controller._context.naming.modelPacks) {
  controller._ocrAutoNamingCancelled = false;
}

FcProjectDetailController::NamingRun::~NamingRun() = default;

QCoro::Task<> FcProjectDetailController::NamingRun::execute(std::shared_ptr<NamingRun> run,
                                                            std::function<QCoro::Task<>(NamingRun&)> body) {
  std::exception_ptr failure;
  QString failureText;
  bool abandoned = false;
  try {
    auto running = body(*run);
    co_await running;
  } catch (const FcNamingAbandoned&) {
    abandoned = true;
  } catch (const std::exception& error) {
    failure = std::current_exception();
    failureText = aiEngineErrorText(error);
  } catch (...) {
    failure = std::current_exception();  // passed on below, after the pack is back
  }
  auto releasing = run->_pack.release();
  co_await releasing;
  if (abandoned || !failure) co_return;
  qDebug().noquote() << QStringLiteral("自动命名失败:") << failureText;
  // The dialog closes on a last event; without one it would wait for a run that has ended.
  if (!run->_finished && run->_controller) {
    run->finish(run->_current, run->_total, QStringLiteral("命名失败: ") + failureText);
  }
  std::rethrow_exception(failure);
}

FcProjectDetailController& FcProjectDetailController::NamingRun::controller() const {
  if (!_controller) throw FcNamingAbandoned{};
  return *_controller;
}

PersonNameExtractor& FcProjectDetailController::NamingRun::nameExtractor() const {
  return _services.nameExtractor != nullptr ? *_services.nameExtractor : PersonNameExtractor::instance();
}

void FcProjectDetailController::NamingRun::report(std::int64_t current, std::int64_t total, const QString& message,
                                                  bool isRunning) {
  FcProjectDetailController& owner = controller();
  _current = current;
  _total = total;
  if (!isRunning) _finished = true;
  owner._emitOcrProgress(current, total, message, isRunning);
}

void FcProjectDetailController::NamingRun::showInfoBar(InfoBarSeverity severity, const QString& title,
                                                       const QString& content) const {
  InfoBarOptions options;
  options.severity = severity;
  options.title = title;
  options.content = content;
  controller()._context.view.showInfoBar(options);
}

bool FcProjectDetailController::NamingRun::modelsReady() {
  if (controller()._ensureModelsAndEnginesReady()) return true;
  finish(0, 0, QStringLiteral("模型尚未初始化，请稍后再试"));
  return false;
}

QCoro::Task<> FcProjectDetailController::NamingRun::resetNamingMarks(bool fileNameFlag) {
  auto setting = controller()._setFileNameAutoNamedFlag(fileNameFlag);
  co_await setting;
  auto clearing = _clusters->clearNamedCoverImagePathByProject(_projectId);
  co_await clearing;
  valueOrThrow(controller()._clearNamedCoverFiles());
}

QCoro::Task<bool> FcProjectDetailController::NamingRun::takeOcrPack(std::int64_t total) {
  std::optional<QString> failure;
  try {
    auto taking = _pack.take(QString::fromLatin1(kOcrPack));
    co_await taking;
  } catch (const std::exception& error) {
    failure = aiEngineErrorText(error);
  }
  if (!failure) co_return true;
  showInfoBar(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("OCR 模型加载失败: ") + *failure);
  finish(0, total, QStringLiteral("OCR 模型加载失败"));
  co_return false;
}

QCoro::Task<bool> FcProjectDetailController::NamingRun::initializeNameExtractor(std::int64_t total) {
  report(0, total, QStringLiteral("正在初始化 OCR..."), true);
  std::optional<QString> failure;
  try {
    auto initializing = nameExtractor().initialize();
    co_await initializing;
  } catch (const std::exception& error) {
    failure = aiEngineErrorText(error);
  }
  if (failure) {
    showInfoBar(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("OCR 初始化失败: ") + *failure);
    finish(0, total, QStringLiteral("OCR 初始化失败"));
    co_return false;
  }
  if (cancelled()) {
    finish(0, total, QString::fromUtf16(kFcCancelledMessage));
    co_return false;
  }
  co_return true;
}

QCoro::Task<> FcProjectDetailController::NamingRun::openProgressDialog(QWidget* context) {
  FcProjectDetailController& owner = controller();
  FcEventProgressDialog::open(context, std::make_unique<OcrAutoNameProgressDialog>(
                                           _projectId, owner._progressJobControl(), owner._context.eventBus));
  auto waiting = _clock->sleepFor(kNamingDialogDelayMs);  // so that the dialog hears the first event
  co_await waiting;
}

QCoro::Task<> FcProjectDetailController::NamingRun::closingRefresh() {
  auto refreshing = controller().refreshProject();
  co_await refreshing;
  EventBus& bus = controller()._context.eventBus;
  const QVariant projectId = QVariant::fromValue<qint64>(_projectId);
  bus.emit(QString::fromLatin1(fc_events::kClustersUpdated), projectId);
  bus.emit(QString::fromLatin1(fc_events::kProjectUpdated), projectId);
}

QCoro::Task<QStringList> FcProjectDetailController::NamingRun::recognisedLines(QString path, bool fastOcr) const {
  QStringList lines;
  try {
    auto reading = _engine.ocrDetect(path, fastOcr);
    lines = co_await reading;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("[OCR] 图片 ") + path + QStringLiteral(" 识别失败: ") +
                              aiEngineErrorText(error);
    co_return QStringList{};
  }
  qDebug().noquote() << QStringLiteral("[OCR] 图片 ") + path + QStringLiteral(" 识别到文本: [") +
                            lines.join(QStringLiteral(", ")) + u']';
  co_return lines;
}
