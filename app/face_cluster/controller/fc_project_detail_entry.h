// The registry's entry for one open project page: it owns the page's detail controller, starts it when
// registered and closes it when removed. The controller's close is asynchronous, which the registry's
// hooks are not, so the entry starts it and lets it finish on its own after the controller is gone. The
// progress dialogs reach the cancel operations through the entry.
#pragma once

#include <cstdint>
#include <memory>

#include "app_export.h"
#include "face_cluster/controller/fc_project_detail_controller.h"
#include "face_cluster/flow/fc_progress_job_control.h"
#include "routes/service_registry.h"

class ViewUtil;

class APP_EXPORT FcProjectDetailEntry final : public RegisteredController, public FcProgressJobControl {
 public:
  // `view` is the one the controller's context refers to; the entry keeps it alive as long as the controller.
  FcProjectDetailEntry(std::shared_ptr<ViewUtil> view, std::unique_ptr<FcProjectDetailController> controller);
  ~FcProjectDetailEntry() override;

  // The controller registered for the project; null when no page of it is open.
  static FcProjectDetailController* find(const ServiceRegistry& registry, std::int64_t projectId);

  FcProjectDetailController& controller() const { return *_controller; }

  void onInit() override;
  void onClose() override;

  void cancelClustering() override;
  void cancelExport() override;
  void cancelOcrAutoNaming() override;
  void cancelImportTargetPerson() override;

 private:
  std::shared_ptr<ViewUtil> _view;
  std::unique_ptr<FcProjectDetailController> _controller;
};
