/*
 * Fills the shared card's cover, details and badge for one face-clustering project. buildCover()
 * lets fcCardCoverKind() choose from the maps the controller already holds, then builds the avatar
 * grid, the photo grid or the placeholder. The lookups after that choice rely on it, so the two
 * must change together. Sizes are given for a card 200 pixels wide and multiplied by a scale.
 */
#include "face_cluster/page/pane/fc_project_card.h"

#include <QHBoxLayout>
#include <QLabel>

#include "face_cluster/controller/fc_project_controller.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/card_glyphs.h"
#include "page/component/project_card/card_sizes.h"
#include "page/component/project_card/cover_tiles.h"
#include "utils/app_clock.h"
#include "utils/date_format_util.h"

namespace {

// Twice the 66 pixels that the avatar cover works out for a tile on a 200-pixel card. It is not
// scaled, so larger cards use the same decode width.
constexpr int kPhotoDecodeWidth = 132;
constexpr double kPlaceholderIconSize = 50;

QLabel* detailLabel(const QString& text, double fontSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(project_card_sizes::px(fontSize));
  label->setFont(font);
  return label;
}

}  // namespace

FcCardCoverKind fcCardCoverKind(const Project& project, const FcRecentImages& previewImages,
                                const std::map<std::int64_t, std::vector<FaceModel>>& coverFaces) {
  // isClustered alone picks the map to look in: a clustered project without faces gets the
  // placeholder even when it has photos.
  if (project.isClustered) {
    const auto faces = coverFaces.find(project.id);
    // A missing entry and an empty list count the same, as they do for photos below.
    if (faces == coverFaces.end() || faces->second.empty()) return FcCardCoverKind::Placeholder;
    return FcCardCoverKind::AvatarGrid;
  }
  const auto photos = previewImages.find(project.id);
  if (photos == previewImages.end() || photos->second.empty()) return FcCardCoverKind::Placeholder;
  return FcCardCoverKind::PhotoGrid;
}

std::unique_ptr<QWidget> buildFcAvatarCover(const FcCoverAvatars& avatars, QSize area) {
  // Two pixels are taken off before the split into three: a width of 200 gives 66, and 250 gives
  // about 82.67.
  const double side = (area.width() - 2) / 3.0;
  // The tile builder refers to `avatars`, so it has to run before this function returns;
  // buildCover() may pass a temporary.
  auto grid = buildCoverTileGrid(area, [&avatars, side](int k, QSize tile) -> std::unique_ptr<QWidget> {
    // The list may be short or hold empty slots: with four avatars, tile 4 and later ones get
    // null.
    if (k >= static_cast<int>(avatars.size()) || !avatars[static_cast<std::size_t>(k)]) return nullptr;
    auto cell = std::make_unique<QWidget>();
    cell->setFixedSize(tile);
    auto* avatar = new CoverAvatarImage(*avatars[static_cast<std::size_t>(k)], side, 0, cell.get());
    avatar->move((tile.width() - avatar->width()) / 2, (tile.height() - avatar->height()) / 2);
    return cell;
  });
  grid->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 13);"));
  // Qt paints a style sheet background on a QWidget subclass only with this attribute or a paint
  // event that draws it.
  grid->setAttribute(Qt::WA_StyledBackground);
  return grid;
}

std::unique_ptr<QWidget> buildFcPhotoCover(const std::vector<ImageModel>& photos, QSize area) {
  return buildCoverTileGrid(area, [&photos](int k, QSize tile) -> std::unique_ptr<QWidget> {
    if (k >= static_cast<int>(photos.size())) return nullptr;
    // Copied into the fallback builder, which then keeps no reference to this call's locals.
    const QSize iconTile = tile;
    auto created = FadeInImageWidget::create(
        FadeInImageSource{.filePath = photos[static_cast<std::size_t>(k)].path, .cacheWidth = kPhotoDecodeWidth},
        ImageFit::Cover,
        [iconTile] { return faintCoverBox(iconTile, std::min(iconTile.width(), iconTile.height()) / 3.0); });
    // A photo for which no image widget could be made gets the same faint box, so its tile is not
    // left null.
    if (!created) return faintCoverBox(tile, std::min(tile.width(), tile.height()) / 3.0);
    return std::move(*created);
  });
}

std::unique_ptr<QWidget> FcProjectCardData::buildCover(QSizeF size) const {
  const QSize area = size.toSize();
  // A cover 300 pixels wide gives 1.5, which makes the placeholder icon 75 pixels.
  const double scale = area.width() / 200.0;
  // Without a controller the kind is Placeholder, which is why the other two cases may dereference
  // it unchecked.
  const FcCardCoverKind kind = _controller
                                   ? fcCardCoverKind(_project, _controller->previewImages(), _controller->coverFaces())
                                   : FcCardCoverKind::Placeholder;
  switch (kind) {
    case FcCardCoverKind::AvatarGrid: {
      // The kind was chosen from coverFaces(), a different map, so the avatars may still lack an
      // entry; the grid is then built from an empty list.
      const auto avatars = _controller->coverAvatars().find(_project.id);
      auto cover =
          buildFcAvatarCover(avatars == _controller->coverAvatars().end() ? FcCoverAvatars{} : avatars->second, area);
      cover->setObjectName(QStringLiteral("avatarCover"));
      return cover;
    }
    case FcCardCoverKind::PhotoGrid: {
      // at() cannot throw here, since PhotoGrid is chosen only when the project has a non-empty
      // entry.
      auto cover = buildFcPhotoCover(_controller->previewImages().at(_project.id), area);
      cover->setObjectName(QStringLiteral("photoCover"));
      return cover;
    }
    case FcCardCoverKind::Placeholder:
      break;
  }
  auto cover = faintCoverBox(area, kPlaceholderIconSize * scale);
  cover->setObjectName(QStringLiteral("placeholderCover"));
  return cover;
}

std::unique_ptr<QWidget> FcProjectCardData::buildDetails(double scale, double width) const {
  auto row = std::make_unique<QWidget>();
  row->setFixedWidth(static_cast<int>(width));
  auto* layout = new QHBoxLayout(row.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const auto addCount = [&](CardGlyph glyph, std::int64_t count, const QString& name) {
    layout->addWidget(new CardGlyphWidget(glyph, 12 * scale, Qt::white, row.get()));
    layout->addSpacing(project_card_sizes::px(5 * scale));
    QLabel* label = detailLabel(QString::number(count), 12 * scale, row.get());
    label->setObjectName(name);
    layout->addWidget(label);
  };
  addCount(CardGlyph::Photo, _project.imageCount, QStringLiteral("imageCount"));
  layout->addSpacing(project_card_sizes::px(15 * scale));
  addCount(CardGlyph::Person, _project.personCount, QStringLiteral("personCount"));
  // Takes up the spare width, which keeps the counts at the left and the creation time at the
  // right edge.
  layout->addStretch();
  QLabel* created = detailLabel(DateFormatUtil::format(_project.createdAt, _now), 10 * scale, row.get());
  created->setObjectName(QStringLiteral("createdAt"));
  layout->addWidget(created);
  return row;
}

QString FcProjectCardData::badge() const { return _project.isClustered ? QStringLiteral("已分片") : QString(); }

std::unique_ptr<ProjectCard> buildFcProjectCard(FcProjectController& controller, int projectIndex, QSizeF cell,
                                                FcProjectCardHooks hooks) {
  return buildListedProjectCard<FcProjectCardData>(controller, projectIndex, ProjectCardMetrics::scaled(cell),
                                                   std::move(hooks));
}
