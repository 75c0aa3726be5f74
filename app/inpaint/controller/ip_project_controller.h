// The inpaint project list of the home pane: the shared project list over the tool's projects with each
// card's first photos (coversChanged tells of them). It follows the editor's change notices of projects
// and photos.
#pragma once

#include <QObject>

#include "app_export.h"
#include "controller/project_list/repository_project_list_controller.h"
#include "inpaint/data/ip_image_repository.h"
#include "inpaint/data/ip_project_repository.h"
#include "routes/service_registry.h"

using IpProjectControllerDeps = ToolProjectListDeps;

class APP_EXPORT IpProjectController
    : public RepositoryProjectListController<IpProject, IpImage, IpProjectRepository, IpImageRepository>,
      public RegisteredController {
  Q_OBJECT

 public:
  explicit IpProjectController(IpProjectControllerDeps deps, QObject* parent = nullptr);
  ~IpProjectController() override;

  // Subscribes to the change notices and starts loading the list.
  void onInit() override;
  void onClose() override;
};
