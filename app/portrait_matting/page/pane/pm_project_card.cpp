/*
 * Supplies the matting-specific parts of the shared project card: square metrics, a photo cover
 * and a creation-time line. The card data reads the controller's image map at the moment a cover
 * is built.
 */
#include "portrait_matting/page/pane/pm_project_card.h"

#include <QStringList>

#include "page/component/project_card/square_card_parts.h"

ProjectCardMetrics pmProjectCardMetrics(QSizeF cell) { return squareProjectCardMetrics(cell); }

std::unique_ptr<QWidget> PmProjectCardData::buildCover(QSizeF size) const {
  QStringList photos;
  if (_controller) {
    const auto found = _controller->projectImages().find(_project.id);
    // A project absent from the map keeps an empty path list; the cover still gets the project's
    // own image count, which doesn't depend on the map.
    if (found != _controller->projectImages().end()) {
      for (const PmImage& image : found->second) photos << image.path;
    }
  }
  return squareCardCover(photos, _project.imageCount, size);
}

std::unique_ptr<QWidget> PmProjectCardData::buildDetails(double scale, double width) const {
  return createdAtCardDetails(_project.createdAt, _now, scale, width);
}

std::unique_ptr<ProjectCard> buildPmProjectCard(PmProjectController& controller, int projectIndex, QSizeF cell,
                                                PmProjectCardHooks hooks) {
  return buildListedProjectCard<PmProjectCardData>(controller, projectIndex, pmProjectCardMetrics(cell),
                                                   std::move(hooks));
}
