// The inpaint project card: the shared listed project card, square, its cover the mosaic of the project's
// first three photos (veiled with "共N张" when it holds more), and below the name "创建于 " with the creation
// time.
#pragma once

#include <QSizeF>
#include <memory>

#include "app_export.h"
#include "inpaint/controller/ip_project_controller.h"
#include "page/component/project_card/listed_project_card.h"
#include "page/component/project_card/project_card.h"

class APP_EXPORT IpProjectCardData final : public ListedProjectCardData<IpProject, IpProjectController> {
 public:
  using ListedProjectCardData::ListedProjectCardData;

  std::unique_ptr<QWidget> buildCover(QSizeF size) const override;
  std::unique_ptr<QWidget> buildDetails(double scale, double width) const override;
};

// The card of the project at `projectIndex` of the controller's list, for a cell of `cell`.
APP_EXPORT std::unique_ptr<ProjectCard> buildIpProjectCard(IpProjectController& controller, int projectIndex,
                                                           QSizeF cell, ProjectCardHooks<IpProject> hooks);
