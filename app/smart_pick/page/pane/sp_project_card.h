// The smart pick project card: the shared listed card, 200 × 175.5 at its design width, its 16:9 cover the
// project's first two photos, and below the name the photo count, the count of photos without issues and
// the creation time.
#pragma once

#include <QSizeF>
#include <memory>

#include "app_export.h"
#include "page/component/project_card/listed_project_card.h"
#include "page/component/project_card/project_card.h"
#include "smart_pick/controller/sp_project_controller.h"

inline constexpr double kSpCardDesignHeight = 175.5;

// The card's sizes for a cell: scaled from its 200 × 175.5 design with a 63-high strip.
APP_EXPORT ProjectCardMetrics spProjectCardMetrics(QSizeF cell);

class APP_EXPORT SpProjectCardData final : public ListedProjectCardData<SpProject, SpProjectController> {
 public:
  using ListedProjectCardData::ListedProjectCardData;

  std::unique_ptr<QWidget> buildCover(QSizeF size) const override;
  std::unique_ptr<QWidget> buildDetails(double scale, double width) const override;
};

using SpProjectCardHooks = ProjectCardHooks<SpProject>;

APP_EXPORT std::unique_ptr<ProjectCard> buildSpProjectCard(SpProjectController& controller, int projectIndex,
                                                           QSizeF cell, SpProjectCardHooks hooks);
