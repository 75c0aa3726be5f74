#include "portrait_matting/page/pane/pm_project_card.h"

#include <QFont>
#include <QLabel>
#include <QStringList>

#include "page/component/project_card/card_sizes.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/cover_tiles.h"
#include "utils/date_format_util.h"

namespace {

constexpr double kDesignSide = project_card_sizes::kFixedSide;
constexpr double kDesignInfoHeight = 62;
constexpr double kPlaceholderIconSize = 50;

}  // namespace

ProjectCardMetrics pmProjectCardMetrics(QSizeF cell) {
  ProjectCardMetrics metrics = ProjectCardMetrics::fixed();
  metrics.size = cell;
  metrics.infoHeight = cell.height() * kDesignInfoHeight / kDesignSide;
  metrics.scale = cell.width() / kDesignSide;
  return metrics;
}

std::unique_ptr<QWidget> PmProjectCardData::buildCover(QSizeF size) const {
  const QSize area = size.toSize();
  QStringList photos;
  if (_controller) {
    const auto found = _controller->projectImages().find(_project.id);
    if (found != _controller->projectImages().end()) {
      for (const PmImage& image : found->second) photos << image.path;
    }
  }
  if (photos.isEmpty()) {
    auto placeholder = faintCoverBox(area, kPlaceholderIconSize * area.width() / kDesignSide);
    placeholder->setObjectName(QStringLiteral("placeholderCover"));
    return placeholder;
  }
  auto mosaic = buildProjectMosaicCover(photos, _project.imageCount, area);
  mosaic->setObjectName(QStringLiteral("photoCover"));
  return mosaic;
}

std::unique_ptr<QWidget> PmProjectCardData::buildDetails(double scale, double width) const {
  const QString text = QStringLiteral("创建于 ") + DateFormatUtil::format(_project.createdAt, _now);
  auto label = std::make_unique<QLabel>();
  label->setObjectName(QStringLiteral("createdAt"));
  QFont font = label->font();
  font.setPixelSize(project_card_sizes::px(12 * scale));
  label->setFont(font);
  label->setToolTip(text);
  label->setFixedWidth(static_cast<int>(width));
  label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, static_cast<int>(width)));
  return label;
}

std::unique_ptr<ProjectCard> buildPmProjectCard(PmProjectController& controller, int projectIndex, QSizeF cell,
                                                PmProjectCardHooks hooks) {
  return buildListedProjectCard<PmProjectCardData>(controller, projectIndex, pmProjectCardMetrics(cell),
                                                   std::move(hooks));
}
