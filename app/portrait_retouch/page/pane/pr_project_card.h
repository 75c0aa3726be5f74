// The retouch project card: the shared listed project card, square (220 × 220 at its design, a 62-high
// strip), with the project's first three photos as the cover mosaic ("共N张" over the third when the
// project holds more) and "创建于 " with the relative creation date under the name.
#pragma once

#include <QSizeF>
#include <QString>
#include <memory>

#include "app_export.h"
#include "page/component/project_card/listed_project_card.h"
#include "page/component/project_card/project_card.h"
#include "portrait_retouch/controller/pr_project_controller.h"
#include "portrait_retouch/data/pr_project.h"

// The card for a square cell: every size scales by the cell's width over 220.
APP_EXPORT ProjectCardMetrics prProjectCardMetrics(QSizeF cell);
// "创建于 " and the relative date of `createdAtMs` seen at `now`.
APP_EXPORT QString prCreatedAtText(std::int64_t createdAtMs, const QDateTime& now);

class APP_EXPORT PrProjectCardData final : public ListedProjectCardData<PrProject, PrProjectController> {
 public:
  using ListedProjectCardData::ListedProjectCardData;

  std::unique_ptr<QWidget> buildCover(QSizeF size) const override;
  std::unique_ptr<QWidget> buildDetails(double scale, double width) const override;
};

using PrProjectCardHooks = ProjectCardHooks<PrProject>;

// The card of the project at `projectIndex` of the controller's list, for a cell of `cell`.
APP_EXPORT std::unique_ptr<ProjectCard> buildPrProjectCard(PrProjectController& controller, int projectIndex,
                                                           QSizeF cell, PrProjectCardHooks hooks);
