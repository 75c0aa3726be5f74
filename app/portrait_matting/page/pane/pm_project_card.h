// The matting project card: the shared listed project card, square, its cover the mosaic of the project's
// first three photos (veiled with "共N张" when it holds more), and below the name "创建于 " with the
// creation time.
#pragma once

#include <QDateTime>
#include <QSizeF>
#include <memory>

#include "app_export.h"
#include "page/component/project_card/listed_project_card.h"
#include "page/component/project_card/project_card.h"
#include "portrait_matting/controller/pm_project_controller.h"

// The card's sizes for a cell: square, scaled from its 220 × 220 design with a 62-high strip.
APP_EXPORT ProjectCardMetrics pmProjectCardMetrics(QSizeF cell);

class APP_EXPORT PmProjectCardData final : public ListedProjectCardData<PmProject, PmProjectController> {
 public:
  using ListedProjectCardData::ListedProjectCardData;

  std::unique_ptr<QWidget> buildCover(QSizeF size) const override;
  std::unique_ptr<QWidget> buildDetails(double scale, double width) const override;
};

using PmProjectCardHooks = ProjectCardHooks<PmProject>;

// The card of the project at `projectIndex` of the controller's list, for a cell of `cell`.
APP_EXPORT std::unique_ptr<ProjectCard> buildPmProjectCard(PmProjectController& controller, int projectIndex,
                                                           QSizeF cell, PmProjectCardHooks hooks);
