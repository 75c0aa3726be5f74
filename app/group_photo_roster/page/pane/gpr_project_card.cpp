/*
 * Supplies the roster's own parts of the shared project card: its metrics, cover and details line.
 * buildGprProjectCard joins them by handing the card data type and the metrics for the cell to the
 * shared builder. The cover comes from the controller's cover table, and each way of not getting
 * an image ends in the same placeholder.
 */
#include "group_photo_roster/page/pane/gpr_project_card.h"

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/card_count_line.h"
#include "page/component/project_card/card_sizes.h"
#include "page/component/project_card/cover_tiles.h"
#include "utils/date_format_util.h"

namespace {

constexpr int kCoverDecodeWidth = 400;
constexpr double kPlaceholderIconSize = 50;
constexpr double kStripSpacing = 10;

// Scale relative to the 200-wide design: a cover 300 wide gives 1.5, so the placeholder icon grows
// from 50 to 75.
double scaleOf(double cardWidth) { return cardWidth / project_card_sizes::kBaseWidth; }

std::unique_ptr<QWidget> placeholderCover(QSize area) {
  auto placeholder = faintCoverBox(area, kPlaceholderIconSize * scaleOf(area.width()));
  placeholder->setObjectName(QStringLiteral("placeholderCover"));
  return placeholder;
}

}  // namespace

ProjectCardMetrics gprProjectCardMetrics(QSizeF cell) {
  ProjectCardMetrics metrics = ProjectCardMetrics::scaledFromDesign(cell, kGprProjectCardDesignHeight);
  // The line spacing is set after scaling, so the metrics hold 10 for every cell size.
  metrics.stripSpacing = kStripSpacing;
  return metrics;
}

std::unique_ptr<QWidget> GprProjectCardData::buildCover(QSizeF size) const {
  // Rounded to whole pixels once, so that the photo and the placeholder get the same size.
  const QSize area = size.toSize();
  if (!_controller) return placeholderCover(area);
  const auto found = _controller->covers().find(_project.id);
  // A project may be absent from the table or have an entry without a path; both show the
  // placeholder.
  if (found == _controller->covers().end() || !found->second) return placeholderCover(area);
  // The fallback captures the area by value, so it does not depend on this call's locals when the
  // image widget runs it.
  auto created = FadeInImageWidget::create(FadeInImageSource{.filePath = *found->second, .cacheWidth = kCoverDecodeWidth},
                                           ImageFit::Cover, [area] { return placeholderCover(area); });
  // Creation can fail, and its result may be dereferenced only after this check.
  if (!created) return placeholderCover(area);
  std::unique_ptr<FadeInImageWidget> cover = std::move(*created);
  cover->setObjectName(QStringLiteral("photoCover"));
  cover->setFixedSize(area);
  return cover;
}

std::unique_ptr<QWidget> GprProjectCardData::buildDetails(double scale, double width) const {
  // The counts and the creation date come from the card's own project value; the date is formatted
  // against _now, not against a clock read here.
  return buildCardCountLine(scale, width,
                            {
                                CardCount{CardGlyph::Person, 14, _project.groupFaceCount, QStringLiteral("groupFaceCount")},
                                CardCount{CardGlyph::Contact, 12, _project.idPhotoCount, QStringLiteral("idPhotoCount")},
                            },
                            DateFormatUtil::format(_project.createdAt, _now));
}

std::unique_ptr<ProjectCard> buildGprProjectCard(GprProjectController& controller, int projectIndex, QSizeF cell,
                                                 GprProjectCardHooks hooks) {
  return buildListedProjectCard<GprProjectCardData>(controller, projectIndex, gprProjectCardMetrics(cell),
                                                    std::move(hooks));
}
