// One naming run of a project detail controller, shared by naming from recognised text and naming from
// reference photos: the running mark, the model pack held for the run, the progress events with their one
// closing event, and the checks that the controller is still there after every wait.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "controller/face_cluster/fc_model_pack_hold.h"
#include "controller/face_cluster/fc_project_detail_controller.h"
#include "utils/view_util.h"

class ClusterRepository;
class PersonNameExtractor;

// The controller went away while the run waited: the run stops without touching it.
struct FcNamingAbandoned {};

class FcProjectDetailController::NamingRun {
 public:
  static constexpr char kOcrPack[] = "ocr";

  explicit NamingRun(FcProjectDetailController& controller);
  ~NamingRun();
  NamingRun(const NamingRun&) = delete;
  NamingRun& operator=(const NamingRun&) = delete;

  // Runs `body` to its end. A held pack is given back exactly once on every way out. A body that fails
  // before its closing event gets one with the error, then the failure passes on; a controller that went
  // away ends the run quietly.
  static QCoro::Task<> execute(std::shared_ptr<NamingRun> run, std::function<QCoro::Task<>(NamingRun&)> body);

  // Throws FcNamingAbandoned once the controller has gone.
  FcProjectDetailController& controller() const;
  std::int64_t projectId() const { return _projectId; }
  QString namedCoversPath() const { return controller().namedCoversPath(); }
  ClusterRepository& clusters() const { return *_clusters; }
  const FaceClusterService& engine() const { return _engine; }
  PersonNameExtractor& nameExtractor() const;
  const std::shared_ptr<AppClock>& clock() const { return _clock; }
  FcModelPackHold& pack() { return _pack; }
  bool cancelled() const { return controller()._ocrAutoNamingCancelled; }
  // Asks the engine to stop its face jobs, without waiting.
  void stopEngineTasks() const { controller().stopAllFaceTasks(); }

  // Publishes (current, total, message, running); a clear running flag closes the run's reporting.
  void report(std::int64_t current, std::int64_t total, const QString& message, bool isRunning);
  void finish(std::int64_t current, std::int64_t total, const QString& message) { report(current, total, message, false); }
  bool hasFinished() const { return _finished; }
  void showInfoBar(InfoBarSeverity severity, const QString& title, const QString& content) const;

  // True when the models are ready; otherwise warns, closes the reporting and gives false.
  bool modelsReady();
  // The project's file-name flag, the persons' named covers and the folder that holds them.
  QCoro::Task<> resetNamingMarks(bool fileNameFlag);
  // Takes the text-recognition pack; on failure tells the user, closes the reporting and gives false.
  QCoro::Task<bool> takeOcrPack(std::int64_t total);
  // Readies the name extractor; on failure tells the user, closes the reporting and gives false.
  QCoro::Task<bool> initializeNameExtractor(std::int64_t total);
  // Opens the naming progress dialog over `context`, then waits for it to listen.
  QCoro::Task<> openProgressDialog(QWidget* context);
  // Reloads the project and announces the changed names.
  QCoro::Task<> closingRefresh();
  // The text lines the engine recognises on the photo; none (logged) when recognition fails.
  QCoro::Task<QStringList> recognisedLines(QString path, bool fastOcr) const;

 private:
  QPointer<FcProjectDetailController> _controller;
  std::int64_t _projectId;
  std::shared_ptr<ClusterRepository> _clusters;
  FaceClusterService _engine;
  FcNamingServices _services;
  std::shared_ptr<AppClock> _clock;
  RunningFlow _running;
  FcModelPackHold _pack;
  std::int64_t _current = 0;
  std::int64_t _total = 0;
  bool _finished = false;
};
