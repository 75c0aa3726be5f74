// The best group photo's project card: the shared project card at the tool's 200 × 195 design (a cover of
// two rows of three above a 62-high strip), its cover built from the project list controller's material —
// person faces once the project is clustered, its first photos before — with "+N" on the sixth cell when
// more persons or photos than six exist, and the strip's photo count, person count and creation time.
// It is the shared listed project card: it follows the list controller.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_controller.h"
#include "page/component/project_card/listed_project_card.h"
#include "page/component/project_card/project_card.h"

// The design sizes: a cell side of a width, the cover of two 66-pixel rows and their gap at width 200, and
// the card with its 62-high strip.
APP_EXPORT double ogpCoverCellSide(double width);
inline constexpr double ogpCoverSixCellGridHeight() { return 133; }
inline constexpr double ogpProjectCardTotalHeight() { return ogpCoverSixCellGridHeight() + 62; }

// The card's sizes for a cell: scale = width / 200, strip = height × 62 / 195, padded 8 above and below.
APP_EXPORT ProjectCardMetrics ogpProjectCardMetrics(QSizeF cell);

enum class OgpCardCoverKind { Placeholder, FaceGrid, PhotoGrid };

// Faces for a clustered project, photos otherwise; the placeholder while that material has not been
// loaded (a project with nothing to show never waits) and when there is none.
APP_EXPORT OgpCardCoverKind ogpCardCoverKind(const OgpProject& project,
                                             const std::map<std::int64_t, std::vector<OgpImageModel>>& photos,
                                             const std::map<std::int64_t, std::vector<OgpFaceModel>>& faces);
// "+" and what exceeds six, for the sixth cell; empty for six or fewer.
APP_EXPORT QString ogpCoverOverflowText(std::int64_t count);

// The face grid over the card's width in `availableHeight`: the cover paths in order, plain squares where a
// position holds no path, and "+N" on the sixth cell for more than six persons.
APP_EXPORT std::unique_ptr<QWidget> buildOgpFaceCoverGrid(double cardWidth, double availableHeight,
                                                          const OgpCoverAvatars& coverPaths, std::int64_t personCount);
// The photo grid: the first six photos decoded 132 pixels wide, each covering its cell, fillers for the
// rest, and "+N" from the stored photo count.
APP_EXPORT std::unique_ptr<QWidget> buildOgpPhotoCoverGrid(double cardWidth, double availableHeight,
                                                           const std::vector<OgpImageModel>& photos,
                                                           std::int64_t photoCount);

class APP_EXPORT OgpProjectCardData final : public ListedProjectCardData<OgpProject, OgpProjectController> {
 public:
  using ListedProjectCardData::ListedProjectCardData;

  std::unique_ptr<QWidget> buildCover(QSizeF size) const override;
  std::unique_ptr<QWidget> buildDetails(double scale, double width) const override;
  // The cluster count of a clustered project, else the stored person count.
  std::int64_t shownPersonCount() const;
};

using OgpProjectCardHooks = ProjectCardHooks<OgpProject>;

// The card of the project at `projectIndex` of the controller's list, for a cell of `cell`.
APP_EXPORT std::unique_ptr<ProjectCard> buildOgpProjectCard(OgpProjectController& controller, int projectIndex,
                                                            QSizeF cell, OgpProjectCardHooks hooks);
