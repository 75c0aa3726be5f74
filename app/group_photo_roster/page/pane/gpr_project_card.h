// The roster's project card: the shared listed project card at the roster's 200 × 174.5 design (a 62-high
// strip whose two lines stand 10 apart), its cover the project's list cover file decoded 400 pixels wide
// and faded in, or a faint photo placeholder; the strip counts the group photo's faces and the single
// photos and gives the relative creation time.
#pragma once

#include <QSizeF>
#include <memory>

#include "app_export.h"
#include "group_photo_roster/controller/gpr_project_controller.h"
#include "group_photo_roster/data/gpr_project.h"
#include "page/component/project_card/listed_project_card.h"
#include "page/component/project_card/project_card.h"

// The height of a card 200 wide.
inline constexpr double kGprProjectCardDesignHeight = 174.5;

// The card's sizes for a cell: scale = width / 200, strip = height × 62 / 174.5.
APP_EXPORT ProjectCardMetrics gprProjectCardMetrics(QSizeF cell);

class APP_EXPORT GprProjectCardData final : public ListedProjectCardData<GprProject, GprProjectController> {
 public:
  using ListedProjectCardData::ListedProjectCardData;

  std::unique_ptr<QWidget> buildCover(QSizeF size) const override;
  std::unique_ptr<QWidget> buildDetails(double scale, double width) const override;
};

using GprProjectCardHooks = ProjectCardHooks<GprProject>;

// The card of the project at `projectIndex` of the controller's list, for a cell of `cell`.
APP_EXPORT std::unique_ptr<ProjectCard> buildGprProjectCard(GprProjectController& controller, int projectIndex,
                                                            QSizeF cell, GprProjectCardHooks hooks);
