// The controller of one face-clustering project's detail page: the project, its photos and its number of
// target persons, the first load and the refreshes, the page's flows (clustering, target-person import,
// the two namings, the exports and the scene split), which it owns and hosts, and the shutdown that stops
// engine work this page started. The page rebuilds on `changed`, which the flows' notices also reach;
// progress dialogs follow the progress events on the event bus.
//
// Closing stops the engine's face tasks only while one of this controller's flows runs: the engine's stop
// reaches every face task, and a job another tool started must not die because this page went away.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app_export.h"
#include "face_cluster/flow/fc_progress_job_control.h"
#include "face_cluster/flow/fc_project_detail_context.h"
#include "face_cluster/flow/fc_clustering_flow.h"
#include "face_cluster/flow/fc_detail_flow_host.h"
#include "face_cluster/flow/fc_export_flow.h"
#include "face_cluster/flow/fc_ocr_naming_flow.h"
#include "face_cluster/flow/fc_reference_naming_flow.h"
#include "face_cluster/flow/fc_scene_split_flow.h"
#include "face_cluster/flow/fc_target_import_flow.h"
#include "data/face/image_model.h"
#include "face_cluster/data/fc_project.h"
#include "utils/app_clock.h"
#include "utils/app_file_system.h"
#include "utils/event_bus.h"

class APP_EXPORT FcProjectDetailController : public QObject, public FcProgressJobControl, public FcDetailFlowHost {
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
  QCoro::Task<> refreshProject() override;

  // The cancel buttons of the progress dialogs, passed on to the flows. The first three also ask the
  // engine to stop every face task, without waiting for it; the export notices its flag between two files.
  void cancelClustering() override;
  void cancelImportTargetPerson() override;
  void cancelOcrAutoNaming() override;
  void cancelExport() override;

  const FcProjectDetailContext& context() const override { return _context; }
  const Project& project() const override { return _project; }
  const std::vector<ImageModel>& images() const override { return _images; }
  bool isLoading() const { return _isLoading; }
  std::int64_t targetPersonCount() const { return _targetPersonCount; }
  bool isFileNameAutoNamed() const { return _isFileNameAutoNamed; }
  bool enginesInitialized() const override;
  QCoro::Task<bool> enginesLoaded() override;
  // True once onClose has started.
  bool isClosed() const override { return _closed; }
  // One of the page's cancellable flows (clustering, target-person import, export, naming) is under way.
  bool hasRunningFlow() const;

  // The page's flows.
  FcClusteringFlow& clustering() { return _clustering; }
  FcTargetImportFlow& targetImport() { return _targetImport; }
  FcOcrNamingFlow& ocrNaming() { return _ocrNaming; }
  FcReferenceNamingFlow& referenceNaming() { return _referenceNaming; }
  FcExportFlow& exports() { return _exports; }
  FcSceneSplitFlow& sceneSplit() { return _sceneSplit; }

  Q_SIGNAL void changed();

 private:
  struct Repositories;

  void _onImagesChanged(const QVariant& projectId);
  void _onTargetPersonsUpdated(const QVariant& projectId);
  bool _isThisProject(const QVariant& projectId) const;
  void _useProject(const Project& project);
  void _removeHandlers();

  // What the flows reach of the controller besides the above (FcDetailFlowHost).
  bool lastClusterResultInUse() const override;
  void stopAllFaceTasks() override;
  QCoro::Task<> loadTargetPersonCount() override;
  // The progress dialogs' cancel buttons reach this controller while it lives, for its own project only.
  FcProgressJobControlLookup progressJobControl() override;
  QCoro::Task<> setFileNameAutoNamedFlag(bool flag) override;
  QString namedCoversPath() const override;
  AppFsResult<void> clearNamedCoverFiles() override;

  Project _project;
  std::vector<ImageModel> _images;
  bool _isLoading = true;
  std::int64_t _targetPersonCount = 0;
  bool _isFileNameAutoNamed = false;
  FcProjectDetailContext _context;
  std::shared_ptr<Repositories> _repositories;
  std::unique_ptr<AppTimer> _initTimer;
  bool _closed = false;
  EventSubscription _imagesImportedCallback;
  EventSubscription _imagesDeletedCallback;
  EventSubscription _targetPersonsUpdatedCallback;

  // Last, so that they go first: a flow reaches the rest of the controller while it exists.
  FcClusteringFlow _clustering{*this};
  FcTargetImportFlow _targetImport{*this};
  FcOcrNamingFlow _ocrNaming{*this};
  FcReferenceNamingFlow _referenceNaming{*this};
  FcExportFlow _exports{*this};
  FcSceneSplitFlow _sceneSplit{*this};
};
