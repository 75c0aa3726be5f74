/*
 * Turns a project and the controller's loaded material into a card. buildOgpProjectCard passes the
 * metrics to the shared listed card, for which OgpProjectCardData supplies the cover and the
 * details. buildCover lets ogpCardCoverKind choose between faces, photos and a placeholder; both
 * grids then make their cells through coverCell, which fills gaps and veils the sixth cell. The
 * "+N" comes from the project's stored counts, not from how many images are loaded.
 */
#include "optimal_group_photo/page/pane/ogp_project_card.h"

#include <QLabel>
#include <algorithm>

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/card_count_line.h"
#include "page/component/project_card/card_sizes.h"
#include "page/component/project_card/cover_tiles.h"
#include "utils/date_format_util.h"

namespace {

constexpr int kPhotoDecodeWidth = 132;
constexpr double kPlaceholderIconSize = 50;
// Zero-based index of the sixth cell; it has to stay one below kShownCells, or the veil lands on
// the wrong cell.
constexpr int kVeiledCell = 5;
constexpr std::int64_t kShownCells = 6;
const QColor kPlaceholderIcon(255, 255, 255, 26);

// 1 at the base width; the veil's font and the placeholder's icon grow with the card through this
// factor.
double scaleOf(double cardWidth) { return cardWidth / project_card_sizes::kBaseWidth; }

// The dark layer with "+N" over the sixth cell.
void addOverflowVeil(QWidget* cell, const QString& text, double cardWidth) {
  auto* veil = new QLabel(text, cell);
  veil->setObjectName(QStringLiteral("coverOverflow"));
  veil->setAlignment(Qt::AlignCenter);
  QFont font = veil->font();
  font.setPixelSize(project_card_sizes::px(15 * scaleOf(cardWidth)));
  font.setWeight(QFont::DemiBold);
  veil->setFont(font);
  veil->setStyleSheet(QStringLiteral("QLabel { background: rgba(0, 0, 0, 115); color: white; }"));
  // Taken once and not followed by a layout, so the cell must already have its final size when
  // this is called.
  veil->setGeometry(cell->rect());
}

// A cell of `tile` holding `content` (null: the filler), veiled on the sixth cell when `overflow` is set.
std::unique_ptr<QWidget> coverCell(QSize tile, std::unique_ptr<QWidget> content, int k, const QString& overflow,
                                   double cardWidth) {
  if (!content) content = coverFillerTile(tile);
  // The other cells are returned as they are; only a veiled one needs a parent widget to hold the
  // content and the veil together.
  if (k != kVeiledCell || overflow.isEmpty()) return content;
  auto cell = std::make_unique<QWidget>();
  cell->setFixedSize(tile);
  content->setParent(cell.get());
  content.release()->setGeometry(cell->rect());  // owned by the cell from here on
  // Added after the content, because a later child is stacked above its earlier siblings.
  addOverflowVeil(cell.get(), overflow, cardWidth);
  return cell;
}

}  // namespace

double ogpCoverCellSide(double width) { return coverCellSide(width); }

ProjectCardMetrics ogpProjectCardMetrics(QSizeF cell) {
  ProjectCardMetrics metrics = ProjectCardMetrics::scaledFromDesign(cell, ogpProjectCardTotalHeight());
  metrics.stripPaddingY = 8;
  metrics.stripSpacing = 10;
  return metrics;
}

// Clustering alone decides which map is consulted. A clustered project without loaded faces gets
// the placeholder even when its photos are there, so the cover does not show photos first and then
// switch to faces.
OgpCardCoverKind ogpCardCoverKind(const OgpProject& project,
                                  const std::map<std::int64_t, std::vector<OgpImageModel>>& photos,
                                  const std::map<std::int64_t, std::vector<OgpFaceModel>>& faces) {
  if (project.isClustered) {
    const auto found = faces.find(project.id);
    if (found == faces.end() || found->second.empty()) return OgpCardCoverKind::Placeholder;
    return OgpCardCoverKind::FaceGrid;
  }
  const auto found = photos.find(project.id);
  if (found == photos.end() || found->second.empty()) return OgpCardCoverKind::Placeholder;
  return OgpCardCoverKind::PhotoGrid;
}

// 6 gives an empty text and 9 gives "+3". The empty text is also what tells coverCell to leave the
// veil out.
QString ogpCoverOverflowText(std::int64_t count) {
  return count > kShownCells ? QStringLiteral("+") + QString::number(count - kShownCells) : QString();
}

std::unique_ptr<QWidget> buildOgpFaceCoverGrid(double cardWidth, double availableHeight,
                                               const OgpCoverAvatars& coverPaths, std::int64_t personCount) {
  const double side = sixCellCoverSide(cardWidth, availableHeight);
  const QString overflow = ogpCoverOverflowText(personCount);
  return buildSixCellCoverGrid(cardWidth, side, [&](int k, QSize tile) {
    std::unique_ptr<QWidget> face;
    // An index past the end or an entry without a path leaves face null, which coverCell replaces
    // with a filler. The faces after a gap therefore keep their own positions instead of moving
    // up.
    if (k < static_cast<int>(coverPaths.size()) && coverPaths[static_cast<std::size_t>(k)])
      face = std::make_unique<CoverAvatarImage>(*coverPaths[static_cast<std::size_t>(k)], tile.width(), 0);
    return coverCell(tile, std::move(face), k, overflow, cardWidth);
  });
}

std::unique_ptr<QWidget> buildOgpPhotoCoverGrid(double cardWidth, double availableHeight,
                                                const std::vector<OgpImageModel>& photos, std::int64_t photoCount) {
  const double side = sixCellCoverSide(cardWidth, availableHeight);
  const QString overflow = ogpCoverOverflowText(photoCount);
  return buildSixCellCoverGrid(cardWidth, side, [&](int k, QSize tile) {
    std::unique_ptr<QWidget> photo;
    if (k < static_cast<int>(photos.size())) {
      // When no image widget can be created, photo stays null and the cell falls back to the
      // filler. The inner lambda copies tile, since it may be called after this cell's callback
      // has returned and its parameter is gone.
      auto created = FadeInImageWidget::create(
          FadeInImageSource{.filePath = photos[static_cast<std::size_t>(k)].path, .cacheWidth = kPhotoDecodeWidth},
          ImageFit::Cover, [tile] { return coverFillerTile(tile); });
      if (created) photo = std::move(*created);
    }
    return coverCell(tile, std::move(photo), k, overflow, cardWidth);
  });
}

// Clustering switches the count as it switches the cover, so the number in the strip agrees with
// the one behind the face grid's "+N".
std::int64_t OgpProjectCardData::shownPersonCount() const {
  return _project.isClustered ? _project.clusterCount : _project.personCount;
}

std::unique_ptr<QWidget> OgpProjectCardData::buildCover(QSizeF size) const {
  const QSize area = size.toSize();
  // Without a controller the kind is Placeholder, so the two branches that dereference _controller
  // are reached only when it exists.
  const OgpCardCoverKind kind =
      _controller ? ogpCardCoverKind(_project, _controller->projectImages(), _controller->projectCoverFaces())
                  : OgpCardCoverKind::Placeholder;
  std::unique_ptr<QWidget> grid;
  if (kind == OgpCardCoverKind::FaceGrid) {
    // Faces and avatar paths are kept in separate maps, so a project can have faces but no paths
    // yet. An empty set then gives a grid of fillers, still with the right "+N".
    const auto paths = _controller->projectCoverAvatars().find(_project.id);
    grid = buildOgpFaceCoverGrid(size.width(), size.height(),
                                 paths == _controller->projectCoverAvatars().end() ? OgpCoverAvatars{} : paths->second,
                                 _project.clusterCount);
    grid->setObjectName(QStringLiteral("faceCover"));
  } else if (kind == OgpCardCoverKind::PhotoGrid) {
    // at() finds its entry here, because PhotoGrid is returned only for a project with a non-empty
    // list in this same map.
    grid = buildOgpPhotoCoverGrid(size.width(), size.height(), _controller->projectImages().at(_project.id),
                                  _project.imageCount);
    grid->setObjectName(QStringLiteral("photoCover"));
  } else {
    // The placeholder takes the whole area and is returned directly; only the grids go through the
    // region built at the end.
    auto placeholder = faintCoverBox(area, kPlaceholderIconSize * scaleOf(size.width()), kPlaceholderIcon);
    placeholder->setObjectName(QStringLiteral("placeholderCover"));
    return placeholder;
  }
  return buildTopCentredCoverRegion(area, std::move(grid));
}

std::unique_ptr<QWidget> OgpProjectCardData::buildDetails(double scale, double width) const {
  return buildCardCountLine(scale, width,
                            {
                                CardCount{CardGlyph::Photo, 14, _project.imageCount, QStringLiteral("imageCount")},
                                CardCount{CardGlyph::Person, 12, shownPersonCount(), QStringLiteral("personCount")},
                            },
                            DateFormatUtil::format(_project.createdAt, _now));
}

std::unique_ptr<ProjectCard> buildOgpProjectCard(OgpProjectController& controller, int projectIndex, QSizeF cell,
                                                 OgpProjectCardHooks hooks) {
  return buildListedProjectCard<OgpProjectCardData>(controller, projectIndex, ogpProjectCardMetrics(cell),
                                                    std::move(hooks));
}
