/*
 * Fills the shared listed project card with smart pick content: sizes scaled from the design, a
 * cover from the photo paths the controller holds, and a line of counts with the creation time.
 * The card builder works out the metrics for the cell and passes them on with the hooks.
 */
#include "smart_pick/page/pane/sp_project_card.h"

#include "page/component/project_card/card_count_line.h"
#include "smart_pick/page/pane/sp_project_cover.h"
#include "utils/date_format_util.h"

namespace {

constexpr double kDesignInfoHeight = 63;

}  // namespace

ProjectCardMetrics spProjectCardMetrics(QSizeF cell) {
  ProjectCardMetrics metrics = ProjectCardMetrics::scaledFromDesign(cell, kSpCardDesignHeight);
  // The strip keeps its share of the cell's height: a cell 351 high gets 351 × 63 / 175.5 = 126.
  metrics.infoHeight = cell.height() * kDesignInfoHeight / kSpCardDesignHeight;
  metrics.stripPaddingY = 8;
  metrics.stripSpacing = 10;
  return metrics;
}

std::unique_ptr<QWidget> SpProjectCardData::buildCover(QSizeF size) const {
  // Without a controller or an entry for this project the list stays empty, which gives the
  // placeholder cover even when the photo count is above zero.
  std::vector<QString> paths;
  if (_controller) {
    const auto found = _controller->projectImages().find(_project.id);
    if (found != _controller->projectImages().end()) paths = found->second;
  }
  return buildSpProjectCover(paths, _project.totalPhotoCount, size.toSize());
}

std::unique_ptr<QWidget> SpProjectCardData::buildDetails(double scale, double width) const {
  std::vector<CardCount> counts{
      CardCount{CardGlyph::Photo, 14, _project.totalPhotoCount, QStringLiteral("photoCount")}};
  // A count of good photos only once a pick has judged every photo.
  if (_project.pickSessionState == SpPickSessionState::completed) {
    counts.push_back(CardCount{CardGlyph::Check, 12, _project.normalPhotoCount, QStringLiteral("normalCount")});
  }
  return buildCardCountLine(scale, width, counts, DateFormatUtil::format(_project.createdAt, _now));
}

std::unique_ptr<ProjectCard> buildSpProjectCard(SpProjectController& controller, int projectIndex, QSizeF cell,
                                                SpProjectCardHooks hooks) {
  return buildListedProjectCard<SpProjectCardData>(controller, projectIndex, spProjectCardMetrics(cell),
                                                   std::move(hooks));
}
