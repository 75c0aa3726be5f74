// The controller of one face-clustering project's detail page: the project, its photos and its number of
// target persons, the busy and progress state of the page's long flows with one cancel flag per kind of
// flow, the first load and the refreshes, and the shutdown that stops engine work this page started. The
// page rebuilds on `changed`; progress dialogs follow the progress events on the event bus.
//
// Closing stops the engine's face tasks only while one of this controller's flows runs: the engine's stop
// reaches every face task, and a job another tool started must not die because this page went away.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "data/face_cluster/fc_image_model.h"
#include "data/face_cluster/fc_project.h"
#include "service/native/face_cluster_service.h"
#include "utils/app_clock.h"
#include "utils/app_file_system.h"
#include "utils/event_bus.h"

class AppDatabase;
class ClusterRepository;
class FcSceneRepository;
class ImageRepository;
class ProjectRepository;
class TargetPersonRepository;
class ViewUtil;

// What the controller works with; everything referenced must outlive the controller.
struct APP_EXPORT FcProjectDetailContext {
  AppDatabase& database;
  FaceClusterService faceClusterService;
  // The model initialisation manager's ready flag (ModelInitManager::isReady): the basic models are loaded.
  std::function<bool()> enginesInitialized;
  ViewUtil& view;
  EventBus& eventBus;
  std::shared_ptr<AppClock> clock;
};

class APP_EXPORT FcProjectDetailController : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kInitDelayMs = 300;
  static constexpr qint64 kCloseSettleMs = 300;
  static constexpr qint64 kCloseFailurePauseMs = 500;

  FcProjectDetailController(Project project, FcProjectDetailContext context, QObject* parent = nullptr);
  ~FcProjectDetailController() override;

  // Subscribes to the project's change notices and loads the page's data after kInitDelayMs.
  void onInit();
  // Stops the flows that run (and then the engine's face tasks) and unsubscribes. May be dropped unawaited:
  // it finishes, and does nothing more, once the controller is gone.
  QCoro::Task<> onClose();
  QCoro::Task<> initData();
  // Reloads project, photos and target-person count; nothing when the project is gone or the page closed.
  QCoro::Task<> refreshProject();

  // The cancel buttons of the progress dialogs. The first three also ask the engine to stop every face
  // task, without waiting for it; the export notices its flag between two files.
  void cancelClustering();
  void cancelImportTargetPerson();
  void cancelOcrAutoNaming();
  void cancelExport();

  const Project& project() const { return _project; }
  const std::vector<ImageModel>& images() const { return _images; }
  bool isLoading() const { return _isLoading; }
  std::int64_t targetPersonCount() const { return _targetPersonCount; }
  bool isClustering() const { return _isClustering; }
  double clusteringProgress() const { return _clusteringProgress; }
  QString clusteringMessage() const { return _clusteringMessage; }
  bool isImportingTargetPerson() const { return _isImportingTargetPerson; }
  double importProgress() const { return _importProgress; }
  QString importMessage() const { return _importMessage; }
  bool isExporting() const { return _isExporting; }
  bool isOcrAutoNaming() const { return _isOcrAutoNaming; }
  bool isFileNameAutoNamed() const { return _isFileNameAutoNamed; }
  bool enginesInitialized() const;
  // True once onClose has started.
  bool isClosed() const { return _closed; }
  // One of the page's cancellable flows (clustering, target-person import, export, naming) is under way.
  bool hasRunningFlow() const;

  Q_SIGNAL void changed();

 protected:
  // What the page's flows share; they are members of this class.
  // Marks a flow running while it lives (the flag of isExporting, isOcrAutoNaming, ...), so that the close
  // sees it; harmless when it outlives the controller.
  class RunningFlow {
   public:
    RunningFlow(FcProjectDetailController& controller, bool FcProjectDetailController::*flag);
    RunningFlow(const RunningFlow&) = delete;
    RunningFlow& operator=(const RunningFlow&) = delete;
    ~RunningFlow();

   private:
    QPointer<FcProjectDetailController> _controller;
    bool FcProjectDetailController::*_flag;
  };

  // True when the models are ready; otherwise shows the warning and gives false.
  bool _ensureModelsAndEnginesReady();
  QCoro::Task<> _loadTargetPersonCount();
  // Stores the project's file-name naming flag, mirrors it and notifies.
  QCoro::Task<> _setFileNameAutoNamedFlag(bool flag);
  // Deletes the project's folder of named covers when it exists.
  AppFsResult<void> _clearNamedCoverFiles();
  QString _namedCoversPath() const;
  void _emitOcrProgress(std::int64_t current, std::int64_t total, const QString& message, bool isRunning);
  void _emitExportProgress(const QString& message, bool isRunning, double progress);
  void _emitImportProgress();

  Project _project;
  std::vector<ImageModel> _images;
  bool _isLoading = true;
  std::int64_t _targetPersonCount = 0;
  bool _isClustering = false;
  double _clusteringProgress = 0;
  QString _clusteringMessage;
  bool _clusteringCancelled = false;
  bool _isImportingTargetPerson = false;
  double _importProgress = 0;
  QString _importMessage;
  bool _importCancelled = false;
  bool _isExporting = false;
  bool _exportCancelled = false;
  bool _isOcrAutoNaming = false;
  bool _ocrAutoNamingCancelled = false;
  bool _isFileNameAutoNamed = false;

 private:
  struct Repositories;

  void _onImagesChanged(const QVariant& projectId);
  void _onTargetPersonsUpdated(const QVariant& projectId);
  bool _isThisProject(const QVariant& projectId) const;
  // Starts the engine's stop of every face task without waiting; a failure is logged.
  void _requestStopAllFaceTasks();
  void _useProject(const Project& project);
  void _removeHandlers();

  FcProjectDetailContext _context;
  std::shared_ptr<Repositories> _repositories;
  std::unique_ptr<AppTimer> _initTimer;
  bool _closed = false;
  EventSubscription _imagesImportedCallback;
  EventSubscription _imagesDeletedCallback;
  EventSubscription _targetPersonsUpdatedCallback;
};
