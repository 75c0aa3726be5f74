// One naming run of a naming flow: the running mark, the model pack held for the run, the progress events
// with their one closing event, the page's dialog and notices, and the checks that the flow is still there
// after every wait.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "app_export.h"
#include "face_cluster/service/fc_model_pack_hold.h"
#include "face_cluster/flow/fc_naming_types.h"
#include "face_cluster/flow/fc_naming_flow.h"
#include "face_cluster/flow/fc_running_mark.h"
#include "service/native/face_cluster_service.h"
#include "utils/app_clock.h"

class ClusterRepository;
class FcDetailFlowHost;
class PersonNameExtractor;

// The flow went away while the run waited: the run stops without touching it.
struct FcNamingAbandoned {};

class APP_EXPORT FcNamingRun {
 public:
  static constexpr char kOcrPack[] = "ocr";

  FcNamingRun(FcNamingFlow& flow, std::shared_ptr<FcNamingPage> page);
  ~FcNamingRun();
  FcNamingRun(const FcNamingRun&) = delete;
  FcNamingRun& operator=(const FcNamingRun&) = delete;

  // Runs `body` to its end. A held pack is given back exactly once on every way out. A body that fails
  // before its closing event gets one with the error, then the failure passes on; a flow that went away
  // ends the run quietly.
  static QCoro::Task<> execute(std::shared_ptr<FcNamingRun> run, std::function<QCoro::Task<>(FcNamingRun&)> body);

  std::int64_t projectId() const { return _projectId; }
  // The folder of the persons' named covers; throws FcNamingAbandoned once the flow has gone.
  QString namedCoversPath() const;
  ClusterRepository& clusters() const { return *_clusters; }
  const FaceClusterService& engine() const { return _engine; }
  PersonNameExtractor& nameExtractor() const;
  const std::shared_ptr<AppClock>& clock() const { return _clock; }
  FcModelPackHold& pack() { return _pack; }
  bool isPageOpen() const { return _page->isOpen(); }
  // Throws FcNamingAbandoned once the flow has gone.
  bool cancelled() const { return flow()._cancelled; }
  // Asks the engine to stop its face jobs, without waiting.
  void stopEngineTasks() const;

  // Publishes (current, total, message, running); a clear running flag closes the run's reporting.
  void report(std::int64_t current, std::int64_t total, const QString& message, bool isRunning);
  void finish(std::int64_t current, std::int64_t total, const QString& message) { report(current, total, message, false); }
  bool hasFinished() const { return _finished; }
  void notify(InfoBarSeverity severity, const QString& title, const QString& content) const;

  // Waits out a basic model load in flight; true when the models are there and the page has not closed.
  // Without the models it warns, closes the reporting and gives false; throws FcNamingAbandoned once the
  // flow has gone.
  QCoro::Task<bool> modelsLoaded();
  // The project's file-name flag, the persons' named covers and the folder that holds them.
  QCoro::Task<> resetNamingMarks(bool fileNameFlag);
  // Takes the text-recognition pack; on failure tells the user, closes the reporting and gives false.
  QCoro::Task<bool> takeOcrPack(std::int64_t total);
  // Readies the name extractor; on failure tells the user, closes the reporting and gives false.
  QCoro::Task<bool> initializeNameExtractor(std::int64_t total);
  // Opens the page's naming progress dialog (while the page is there), then waits for it to listen.
  QCoro::Task<> openProgressDialog();
  // Reloads the project and announces the changed names.
  QCoro::Task<> closingRefresh();
  // The text lines the engine recognises on the photo; none (logged) when recognition fails.
  QCoro::Task<QStringList> recognisedLines(QString path, bool fastOcr) const;

 private:
  // Throws FcNamingAbandoned once the flow has gone.
  FcNamingFlow& flow() const;
  FcDetailFlowHost& host() const { return flow()._host; }

  QPointer<FcNamingFlow> _flow;
  std::shared_ptr<FcNamingPage> _page;
  std::int64_t _projectId;
  std::shared_ptr<ClusterRepository> _clusters;
  FaceClusterService _engine;
  FcNamingServices _services;
  std::shared_ptr<AppClock> _clock;
  FcRunningMark _running;
  FcModelPackHold _pack;
  std::int64_t _current = 0;
  std::int64_t _total = 0;
  bool _finished = false;
};
