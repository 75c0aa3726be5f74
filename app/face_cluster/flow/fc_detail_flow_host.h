// What the flows of a project's detail page reach of the controller that owns them: its services, the
// project and its photos as last loaded, the page's close, the engine's stop and the naming marks that
// several flows share. The controller outlives its flows; a run that outlives its flow reaches nothing of
// it.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <vector>

#include "app_export.h"
#include "face_cluster/flow/fc_progress_job_control.h"
#include "face_cluster/flow/fc_project_detail_context.h"
#include "face_cluster/flow/fc_flow_page.h"
#include "data/face/image_model.h"
#include "face_cluster/data/fc_project.h"
#include "utils/app_file_system.h"

class APP_EXPORT FcDetailFlowHost {
 public:
  virtual ~FcDetailFlowHost() = default;

  virtual const FcProjectDetailContext& context() const = 0;
  virtual const Project& project() const = 0;
  virtual const std::vector<ImageModel>& images() const = 0;
  // True once the page's close has started.
  virtual bool isClosed() const = 0;
  // The basic models are loaded.
  virtual bool enginesInitialized() const = 0;
  // Waits out a basic model load in flight, then tells whether the basic models are loaded.
  virtual QCoro::Task<bool> enginesLoaded() = 0;
  // Reloads project, photos and target-person count; nothing once the page has closed.
  virtual QCoro::Task<> refreshProject() = 0;
  // Re-reads the number of target persons the page shows.
  virtual QCoro::Task<> loadTargetPersonCount() = 0;
  // A clustering run or a target-person import starts or runs: both use the engine's one last result.
  virtual bool lastClusterResultInUse() const = 0;
  // Starts the engine's stop of every face task, without waiting; a failure is logged.
  virtual void stopAllFaceTasks() = 0;
  // Where the progress dialogs find the cancel operations of this page's flows.
  virtual FcProgressJobControlLookup progressJobControl() = 0;

  // The naming marks: the project's file-name flag (stored, mirrored and notified) and the folder of the
  // persons' named covers, deleted when it exists.
  virtual QCoro::Task<> setFileNameAutoNamedFlag(bool flag) = 0;
  virtual QString namedCoversPath() const = 0;
  virtual AppFsResult<void> clearNamedCoverFiles() = 0;
};

// Waits out a basic model load in flight; true when the models are there, otherwise warns on `page` and gives
// false. Reaches nothing of `host` after the wait: the caller checks that its flow and the page are still there.
APP_EXPORT QCoro::Task<bool> fcModelsLoaded(FcDetailFlowHost& host, FcFlowPage& page);
