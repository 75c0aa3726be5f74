/*
 * Supplies what a project card shows: its measures, a cover made from the project's photos, and a
 * creation date line. Sizes follow from the cell width relative to the standard card side, so
 * strip, icon and text grow together. The card itself is assembled by the shared project card code
 * from these parts.
 */
#include "portrait_retouch/page/pane/pr_project_card.h"

#include <QLabel>
#include <QStringList>

#include "page/component/project_card/card_sizes.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/cover_tiles.h"
#include "utils/date_format_util.h"

namespace {

constexpr double kStripHeight = 62;
constexpr double kPlaceholderIconSize = 50;
constexpr double kDateTextSize = 12;

double scaleOf(double width) { return width / project_card_sizes::kFixedSide; }

}  // namespace

ProjectCardMetrics prProjectCardMetrics(QSizeF cell) {
  ProjectCardMetrics metrics = ProjectCardMetrics::fixed();
  metrics.size = cell;
  metrics.scale = scaleOf(cell.width());
  // A cell twice the standard side has scale 2 and an info strip of 124.
  metrics.infoHeight = kStripHeight * metrics.scale;
  return metrics;
}

QString prCreatedAtText(std::int64_t createdAtMs, const QDateTime& now) {
  return QStringLiteral("创建于 ") + DateFormatUtil::format(createdAtMs, now);
}

std::unique_ptr<QWidget> PrProjectCardData::buildCover(QSizeF size) const {
  QStringList paths;
  if (_controller) {
    // A project without an entry in the controller's image map leaves paths empty and gets the
    // placeholder, the same as having no controller.
    const auto found = _controller->projectImages().find(_project.id);
    if (found != _controller->projectImages().end())
      for (const PrImage& image : found->second) paths.push_back(image.path);
  }
  const QSize area = size.toSize();
  if (paths.isEmpty()) {
    auto placeholder = faintCoverBox(area, kPlaceholderIconSize * scaleOf(size.width()));
    placeholder->setObjectName(QStringLiteral("placeholderCover"));
    return placeholder;
  }
  // The count comes from the project record, not from paths, so the two can differ.
  auto mosaic = buildProjectMosaicCover(paths, _project.imageCount, area);
  mosaic->setObjectName(QStringLiteral("photoCover"));
  return mosaic;
}

std::unique_ptr<QWidget> PrProjectCardData::buildDetails(double scale, double width) const {
  const QString text = prCreatedAtText(_project.createdAt, _now);
  auto label = std::make_unique<QLabel>(text);
  label->setObjectName(QStringLiteral("createdAt"));
  QFont font = label->font();
  // The date is sized in pixels and scaled with the card, independent of the application font's
  // size.
  font.setPixelSize(project_card_sizes::px(kDateTextSize * scale));
  label->setFont(font);
  label->setFixedWidth(static_cast<int>(width));
  // Must measure with the scaled font set above; the label's width is fixed, so a longer text ends
  // in an ellipsis instead of being cut off.
  label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, static_cast<int>(width)));
  return label;
}

std::unique_ptr<ProjectCard> buildPrProjectCard(PrProjectController& controller, int projectIndex, QSizeF cell,
                                                PrProjectCardHooks hooks) {
  return buildListedProjectCard<PrProjectCardData>(controller, projectIndex, prProjectCardMetrics(cell),
                                                   std::move(hooks));
}
