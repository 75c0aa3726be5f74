/*
 * Drives a naming run and offers its body the steps it is built from. Steps that need the flow or
 * its host fetch them anew through flow(), so a flow destroyed during a wait ends the run with
 * FcNamingAbandoned. What has to work without the flow, such as the engine, the clock and the
 * pack, is held by the run itself. report notes the last counts and whether the closing event is
 * out, and execute relies on both when the body fails.
 */
#include "face_cluster/flow/fc_naming_run.h"

#include <QDebug>
#include <QVariant>

#include <exception>
#include <utility>

#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/flow/fc_progress_events.h"
#include "face_cluster/flow/fc_detail_flow_host.h"
#include "face_cluster/data/cluster_repository.h"
#include "service/native/ai_engine_error.h"
#include "service/native/person_name_extractor.h"

FcNamingRun::FcNamingRun(FcNamingFlow& flow, std::shared_ptr<FcNamingPage> page)
    : _flow(&flow),
      _page(std::move(page)),
      _projectId(flow._host.project().id),
      _clusters(std::make_shared<ClusterRepository>(flow._host.context().database, flow._host.context().clock)),
      _engine(flow._host.context().faceClusterService),
      _services(flow._host.context().naming),
      _clock(flow._host.context().clock),
      _running(flow, flow._isRunning),
      _pack(flow._host.context().naming.modelPacks) {
  // A cancel left over from an earlier run would otherwise end this one at its first check.
  flow._cancelled = false;
}

FcNamingRun::~FcNamingRun() = default;

// Both parameters live in the coroutine frame: run outlasts the release of the pack, and body
// keeps the captures that its coroutine may read after a wait.
QCoro::Task<> FcNamingRun::execute(std::shared_ptr<FcNamingRun> run, std::function<QCoro::Task<>(FcNamingRun&)> body) {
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
  // C++ allows no co_await inside a handler, so the handlers above only record the outcome and the
  // release follows here.
  auto releasing = run->_pack.release();
  co_await releasing;
  if (abandoned || !failure) co_return;
  qDebug().noquote() << QStringLiteral("自动命名失败:") << failureText;
  // The dialog closes on a last event; without one it would wait for a run that has ended.
  if (!run->_finished && run->_flow) {
    // Repeats the last reported counts: a run that fails after reporting 3 of 10 closes on 3 of
    // 10.
    run->finish(run->_current, run->_total, QStringLiteral("命名失败: ") + failureText);
  }
  std::rethrow_exception(failure);
}

// Call this again after each co_await, since a reference kept across the wait may dangle.
// FcNamingAbandoned does not derive from std::exception, so the steps' own handlers let it pass up
// to execute.
FcNamingFlow& FcNamingRun::flow() const {
  if (!_flow) throw FcNamingAbandoned{};
  return *_flow;
}

QString FcNamingRun::namedCoversPath() const { return host().namedCoversPath(); }

void FcNamingRun::stopEngineTasks() const { host().stopAllFaceTasks(); }

PersonNameExtractor& FcNamingRun::nameExtractor() const {
  Q_ASSERT(_services.nameExtractor != nullptr);
  return *_services.nameExtractor;
}

void FcNamingRun::report(std::int64_t current, std::int64_t total, const QString& message, bool isRunning) {
  // Reached first, so that a gone flow throws before the counts or the finished mark change.
  EventBus& bus = host().context().eventBus;
  _current = current;
  _total = total;
  if (!isRunning) _finished = true;
  bus.emit(QString::fromLatin1(fc_events::kOcrAutoNameProgress),
           QVariant::fromValue(FcOcrAutoNameProgressEvent{_projectId, current, total, message, isRunning}));
}

void FcNamingRun::notify(InfoBarSeverity severity, const QString& title, const QString& content) const {
  // Called only for its throw: without the flow, the page gets no notice.
  flow();
  _page->notify(severity, title, content);
}

QCoro::Task<bool> FcNamingRun::modelsLoaded() {
  auto loading = fcModelsLoaded(host(), *_page);
  const bool loaded = co_await loading;
  // A closed page gives false without a closing event, whereas missing models send one below.
  if (loaded) co_return !host().isClosed();
  finish(0, 0, QStringLiteral("模型尚未初始化，请稍后再试"));
  co_return false;
}

QCoro::Task<> FcNamingRun::resetNamingMarks(bool fileNameFlag) {
  auto setting = host().setFileNameAutoNamedFlag(fileNameFlag);
  co_await setting;
  auto clearing = _clusters->clearNamedCoverImagePathByProject(_projectId);
  co_await clearing;
  // The files go last: if deleting them fails, the stored cover paths are already cleared and none
  // points to a missing file.
  valueOrThrow(host().clearNamedCoverFiles());
}

QCoro::Task<bool> FcNamingRun::takeOcrPack(std::int64_t total) {
  std::optional<QString> failure;
  try {
    auto taking = _pack.take(QString::fromLatin1(kOcrPack));
    co_await taking;
  } catch (const std::exception& error) {
    failure = aiEngineErrorText(error);
  }
  // On false the notice and the closing event are already out, so the caller has only to return.
  if (!failure) co_return true;
  notify(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("OCR 模型加载失败: ") + *failure);
  finish(0, total, QStringLiteral("OCR 模型加载失败"));
  co_return false;
}

QCoro::Task<bool> FcNamingRun::initializeNameExtractor(std::int64_t total) {
  report(0, total, QStringLiteral("正在初始化 OCR..."), true);
  std::optional<QString> failure;
  try {
    auto initializing = nameExtractor().initialize();
    co_await initializing;
  } catch (const std::exception& error) {
    failure = aiEngineErrorText(error);
  }
  if (failure) {
    notify(InfoBarSeverity::Error, QStringLiteral("错误"), QStringLiteral("OCR 初始化失败: ") + *failure);
    finish(0, total, QStringLiteral("OCR 初始化失败"));
    co_return false;
  }
  // Catches a cancel made during the initialization. The failure is tested first, so a run that
  // both failed and was cancelled closes with the failure.
  if (cancelled()) {
    finish(0, total, fcCancelledMessage());
    co_return false;
  }
  co_return true;
}

QCoro::Task<> FcNamingRun::openProgressDialog() {
  // Use this reference only before the sleep; the flow may be gone afterwards.
  FcDetailFlowHost& owner = host();
  if (_page->isOpen()) _page->openNamingProgress(_projectId, owner.progressJobControl());
  auto waiting = _clock->sleepFor(FcNamingFlow::kDialogDelayMs);  // so that the dialog hears the first event
  co_await waiting;
}

QCoro::Task<> FcNamingRun::closingRefresh() {
  // The reload comes before the events, so that the host already holds the new data when they go
  // out.
  auto refreshing = host().refreshProject();
  co_await refreshing;
  EventBus& bus = host().context().eventBus;
  // std::int64_t is long on some platforms while qint64 is long long; naming the type keeps the
  // variant's stored type the same on each.
  const QVariant projectId = QVariant::fromValue<qint64>(_projectId);
  bus.emit(QString::fromLatin1(fc_events::kClustersUpdated), projectId);
  bus.emit(QString::fromLatin1(fc_events::kProjectUpdated), projectId);
}

QCoro::Task<QStringList> FcNamingRun::recognisedLines(QString path, bool fastOcr) const {
  QStringList lines;
  try {
    auto reading = _engine.ocrDetect(path, fastOcr);
    lines = co_await reading;
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("[OCR] 图片 ") + path + QStringLiteral(" 识别失败: ") +
                              aiEngineErrorText(error);
    // An empty list therefore means either a photo without text or a failed recognition, and one
    // unreadable photo does not end the run.
    co_return QStringList{};
  }
  qDebug().noquote() << QStringLiteral("[OCR] 图片 ") + path + QStringLiteral(" 识别到文本: [") +
                            lines.join(QStringLiteral(", ")) + u']';
  co_return lines;
}
