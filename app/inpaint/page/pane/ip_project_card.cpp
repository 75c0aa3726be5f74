/*
 * Supplies the inpaint-specific parts of a project card, the cover and the details line, and hands
 * layout and drawing to the shared square card helpers.
 */
#include "inpaint/page/pane/ip_project_card.h"

#include <QStringList>

#include "page/component/project_card/square_card_parts.h"

std::unique_ptr<QWidget> IpProjectCardData::buildCover(QSizeF size) const {
  QStringList photos;
  // The paths stay empty without a controller, for an empty project or when the controller has no
  // entry for it. The stored count is still passed on, so a project of 5 without an entry gives no
  // paths and 5.
  if (_controller && _project.imageCount >= 1) {
    const auto found = _controller->projectImages().find(_project.id);
    if (found != _controller->projectImages().end()) {
      for (const IpImage& image : found->second) photos << image.path;
    }
  }
  return squareCardCover(photos, _project.imageCount, size);
}

std::unique_ptr<QWidget> IpProjectCardData::buildDetails(double scale, double width) const {
  return createdAtCardDetails(_project.createdAt, _now, scale, width);
}

std::unique_ptr<ProjectCard> buildIpProjectCard(IpProjectController& controller, int projectIndex, QSizeF cell,
                                                ProjectCardHooks<IpProject> hooks) {
  return buildListedProjectCard<IpProjectCardData>(controller, projectIndex, squareProjectCardMetrics(cell),
                                                   std::move(hooks));
}
