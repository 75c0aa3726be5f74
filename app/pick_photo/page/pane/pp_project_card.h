// The pick project card: the shared listed project card at its 220 × 222 design with a 65-high strip, its
// cover the mosaic of the project's first three photos (retouched files where they exist, "共N张" over the
// third when the project holds more), "创建于 " with the creation time under the name and the pick phase
// badge at the strip's right end. Its menu leads with "项目设置" and, once the client has confirmed
// (phase 2), "标记为已完成".
#pragma once

#include <QSizeF>
#include <QStringList>
#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/project_card/listed_project_card.h"
#include "page/component/project_card/project_card.h"
#include "pick_photo/controller/pp_project_controller.h"

inline constexpr double kPpCardDesignWidth = 220;
inline constexpr double kPpCardDesignHeight = 222;
inline constexpr double kPpCardDesignStrip = 65;

// The card's sizes for a cell, scaled from its design.
APP_EXPORT ProjectCardMetrics ppProjectCardMetrics(QSizeF cell);

// The files the cover shows: each cover's retouched file when it has one, else its photo.
APP_EXPORT QStringList ppCoverFiles(const std::vector<PpImage>& covers);

class APP_EXPORT PpProjectCardData final : public ListedProjectCardData<PpProject, PpProjectController> {
 public:
  using ListedProjectCardData::ListedProjectCardData;

  std::unique_ptr<QWidget> buildCover(QSizeF size) const override;
  std::unique_ptr<QWidget> buildDetails(double scale, double width) const override;
  std::unique_ptr<QWidget> buildStripEnd(double scale) const override;
};

struct PpProjectCardHooks {
  ProjectCardHooks<PpProject> card;  // open, rename, remove and the clock
  std::function<void(const PpProject&)> settings;
  std::function<void(const PpProject&)> markDone;
};

// The card's own menu entries for the project: "项目设置", and "标记为已完成" in phase 2.
APP_EXPORT std::vector<ProjectCardMenuAction> ppProjectCardMenu(const PpProject& project,
                                                                const PpProjectCardHooks& hooks);

// The card of the project at `projectIndex` of the controller's list, for a cell of `cell`.
APP_EXPORT std::unique_ptr<ProjectCard> buildPpProjectCard(PpProjectController& controller, int projectIndex,
                                                           QSizeF cell, PpProjectCardHooks hooks);
