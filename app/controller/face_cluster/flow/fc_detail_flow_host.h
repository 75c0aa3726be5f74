// What the flows of a project's detail page reach of the controller that owns them: its services, the
// project and its photos as last loaded, and the page's close. The controller outlives its flows; a run
// that outlives its flow reaches nothing of it.
#pragma once

#include <qcoro/qcorotask.h>

#include <vector>

#include "app_export.h"
#include "controller/face_cluster/fc_project_detail_context.h"
#include "data/face_cluster/fc_image_model.h"
#include "data/face_cluster/fc_project.h"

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
  // Reloads project, photos and target-person count; nothing once the page has closed.
  virtual QCoro::Task<> refreshProject() = 0;
};
