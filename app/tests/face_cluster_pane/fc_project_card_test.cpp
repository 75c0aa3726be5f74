// The face-clustering project card: what its cover shows and when, the tiles of the 3 × 3 covers, the
// counts, date and badge of its strip, its proportions at other cell sizes, and a cover that follows the
// preview material as it arrives.
#include "face_cluster/page/pane/fc_project_card.h"

#include <QDateTime>

#include <optional>

#include "support/database_hold.h"
#include "face_cluster_pane/fc_pane_fixture.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/card_glyphs.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/cover_tiles.h"
#include "page/component/project_card/create_project_card.h"
#include "utils/date_format_util.h"

namespace fc_test {
namespace {

Project project(std::int64_t id, bool clustered, std::int64_t images, std::int64_t clusters) {
  Project value;
  value.id = id;
  value.isClustered = clustered;
  value.imageCount = images;
  value.clusterCount = clusters;
  return value;
}

TEST(FcCardCoverKindTest, PersonsForClusteredProjectsPhotosOtherwisePlaceholderUntilThereIsMaterial) {
  const FcRecentImages photos{{1, {ImageModel{}}}, {3, {}}};
  const std::map<std::int64_t, std::vector<FaceModel>> faces{{2, {FaceModel{}}}, {4, {}}};
  struct Case {
    const char* name;
    Project project;
    FcCardCoverKind expected;
  };
  const Case cases[] = {
      {"photos arrived", project(1, false, 5, 0), FcCardCoverKind::PhotoGrid},
      {"photos not loaded yet", project(9, false, 5, 0), FcCardCoverKind::Placeholder},
      {"no photos at all", project(9, false, 0, 0), FcCardCoverKind::Placeholder},
      {"an empty photo list", project(3, false, 5, 0), FcCardCoverKind::Placeholder},
      {"faces arrived", project(2, true, 5, 3), FcCardCoverKind::AvatarGrid},
      {"faces not loaded yet", project(9, true, 5, 3), FcCardCoverKind::Placeholder},
      {"clustered without persons", project(9, true, 5, 0), FcCardCoverKind::Placeholder},
      {"an empty face list", project(4, true, 5, 3), FcCardCoverKind::Placeholder},
      {"clustered shows persons, not photos", project(1, true, 5, 3), FcCardCoverKind::Placeholder},
  };
  for (const Case& c : cases) EXPECT_EQ(fcCardCoverKind(c.project, photos, faces), c.expected) << c.name;
}

TEST(CoverTileGridTest, NineTilesWithOnePixelGapsFillTheArea) {
  for (const QSize area : {QSize(200, 198), QSize(300, 297), QSize(151, 100)}) {
    SCOPED_TRACE(area.width());
    for (int k = 0; k < 9; ++k) {
      const QRect tile = coverGridTile(k, area);
      EXPECT_GT(tile.width(), 0);
      if (k % 3 < 2) {
        EXPECT_EQ(coverGridTile(k + 1, area).left(), tile.right() + 2) << "a 1-pixel gap on the right of " << k;
      }
      if (k / 3 < 2) {
        EXPECT_EQ(coverGridTile(k + 3, area).top(), tile.bottom() + 2) << "a 1-pixel gap below " << k;
      }
    }
    EXPECT_EQ(coverGridTile(0, area).topLeft(), QPoint(0, 0));
    EXPECT_EQ(coverGridTile(8, area).right(), area.width() - 1);
    EXPECT_EQ(coverGridTile(8, area).bottom(), area.height() - 1);
  }
}

// A plain image of `size` saved in `folder` under `name`.
QString savedImage(const QTemporaryDir& folder, const QString& name, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QString path = folder.path() + u'/' + name;
  EXPECT_TRUE(image.save(path));
  return path;
}

TEST(CoverTileGridTest, AvatarCoverShowsTheFirstNinePresentPathsAsSquaresOfAThirdOfTheWidth) {
  QTemporaryDir files;
  const QString good = savedImage(files, QStringLiteral("f.jpg"), QSize(64, 64));
  FcCoverAvatars avatars{good, std::nullopt, files.path() + QStringLiteral("/missing.jpg")};
  for (int i = 0; i < 8; ++i) avatars.push_back(good);  // eleven: two too many

  const auto cover = buildFcAvatarCover(avatars, QSize(200, 198));
  const QList<CoverAvatarImage*> shown = cover->findChildren<CoverAvatarImage*>();
  ASSERT_EQ(shown.size(), 8) << "nine tiles, one without a path";
  for (CoverAvatarImage* avatar : shown) EXPECT_EQ(avatar->width(), 66);
  int placeholders = 0;
  for (CoverAvatarImage* avatar : shown) placeholders += avatar->showsPlaceholder() ? 1 : 0;
  EXPECT_EQ(placeholders, 1) << "the unreadable file";
}

TEST(CoverTileGridTest, PhotoCoverDecodesEachPhotoAt132PixelsWide) {
  QTemporaryDir files;
  ImageModel readable;
  readable.path = savedImage(files, QStringLiteral("p.png"), QSize(400, 300));
  ImageModel broken;
  broken.path = files.path() + QStringLiteral("/gone.png");

  const auto cover = buildFcPhotoCover({readable, broken}, QSize(200, 198));
  const QList<FadeInImageWidget*> images = cover->findChildren<FadeInImageWidget*>();
  ASSERT_EQ(images.size(), 2);
  EXPECT_EQ(images[0]->image().width(), 132);
  EXPECT_EQ(images[0]->image().height(), 99);
  EXPECT_TRUE(images[1]->showsError()) << "a photo that fails shows a faint tile with an icon";
}

TEST(ProjectMosaicTest, OneTwoThreeAndMorePhotosOfAFixedCard) {
  const QSizeF cover(220, 158);
  struct Case {
    int photos;
    std::vector<QRectF> tiles;
    QString veil;
  };
  const Case cases[] = {
      {0, {}, {}},
      {1, {QRectF(0, 0, 220, 158)}, {}},
      {2, {QRectF(0, 0, 109, 158), QRectF(110, 0, 110, 158)}, {}},
      {3, {QRectF(0, 0, 140.5, 158), QRectF(141.5, 0, 78.5, 78.5), QRectF(141.5, 79.5, 78.5, 78.5)}, {}},
      {4,
       {QRectF(0, 0, 140.5, 158), QRectF(141.5, 0, 78.5, 78.5), QRectF(141.5, 79.5, 78.5, 78.5)},
       QStringLiteral("共4张")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.photos);
    EXPECT_EQ(projectMosaicTiles(c.photos, cover), c.tiles);
    EXPECT_EQ(projectMosaicVeilText(std::min(c.photos, 3), c.photos), c.veil);
  }
  EXPECT_EQ(projectMosaicVeilText(2, 40), QString()) << "the veil needs the third square";
}

TEST(ProjectMosaicTest, TheMosaicDecodesAt660AndVeilsTheThirdSquare) {
  QTemporaryDir files;
  QStringList photos;
  for (int i = 0; i < 3; ++i) photos << savedImage(files, QStringLiteral("m%1.png").arg(i), QSize(1000, 800));
  const auto cover = buildProjectMosaicCover(photos, 12, QSize(220, 158));
  const QList<FadeInImageWidget*> images = cover->findChildren<FadeInImageWidget*>();
  ASSERT_EQ(images.size(), 3);
  for (FadeInImageWidget* image : images) EXPECT_EQ(image->image().width(), 660);
  const auto* veil = cover->findChild<QLabel*>(QStringLiteral("mosaicVeil"));
  ASSERT_NE(veil, nullptr);
  EXPECT_EQ(veil->text(), QStringLiteral("共12张"));
  EXPECT_EQ(veil->geometry(), images[2]->geometry());
}

TEST(CreateProjectCardTest, ScaledWithItsCellOrFixedAndAClickCreates) {
  int clicks = 0;
  const auto count = [&clicks] { ++clicks; };
  const auto scaled = std::make_unique<CreateProjectCard>(QSizeF(300, 390), count);
  const auto fixed = CreateProjectCard::fixedSize(count);
  struct Case {
    CreateProjectCard* card;
    QSize size;
    double iconSize;
    QFont font;
  };
  QFont scaledFont = scaled->label()->font();
  scaledFont.setPixelSize(21);
  for (const Case& c :
       {Case{scaled.get(), QSize(300, 390), 36, scaledFont}, Case{fixed.get(), QSize(220, 220), 24, QLabel().font()}}) {
    EXPECT_EQ(c.card->size(), c.size);
    EXPECT_EQ(c.card->label()->text(), QStringLiteral("创建项目"));
    EXPECT_EQ(c.card->label()->font(), c.font);
    ASSERT_NE(c.card->findChild<CardGlyphWidget*>(), nullptr);
    EXPECT_EQ(c.card->findChild<CardGlyphWidget*>()->glyphSize(), c.iconSize);
    c.card->click();
  }
  EXPECT_EQ(clicks, 2);
}

class FcProjectCardTest : public FcPaneFixture {
 protected:
  std::unique_ptr<ProjectCard> build(int index, QSizeF cell) {
    return buildFcProjectCard(
        *controller, index, cell,
        FcProjectCardHooks{.open = {}, .rename = {}, .remove = {}, .now = [this] { return clock()->now(); }});
  }
};

TEST_F(FcProjectCardTest, StripShowsCountsAndDateAndClusteredProjectsCarryTheBadge) {
  const std::int64_t createdAt = nowMs() - 3 * 60 * 1000;
  const std::int64_t plain = addProject(QStringLiteral("散片"), QStringLiteral("/nowhere"), createdAt);
  const std::int64_t done = addProject(QStringLiteral("已完成"), QStringLiteral("/nowhere"), createdAt - 1);
  exec(QStringLiteral("UPDATE fc_projects SET image_count = 12, person_count = 3 WHERE id = %1").arg(plain));
  exec(QStringLiteral("UPDATE fc_projects SET is_clustered = 1 WHERE id = %1").arg(done));
  await(controller->loadProjects());

  const auto first = build(0, QSizeF(200, 260));
  EXPECT_EQ(first->nameLabel()->text(), QStringLiteral("散片"));
  EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("imageCount"))->text(), QStringLiteral("12"));
  EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("personCount"))->text(), QStringLiteral("3"));
  EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("createdAt"))->text(),
            DateFormatUtil::format(createdAt, clock()->now()));
  EXPECT_EQ(first->badgeLabel(), nullptr);

  const auto second = build(1, QSizeF(200, 260));
  ASSERT_NE(second->badgeLabel(), nullptr);
  EXPECT_EQ(second->badgeLabel()->text(), QStringLiteral("已分片"));
}

TEST_F(FcProjectCardTest, ACardScalesItsTextsBadgeAndStripWithItsCell) {
  const std::int64_t id = addProject(QStringLiteral("比例"), QStringLiteral("/nowhere"), 1);
  exec(QStringLiteral("UPDATE fc_projects SET is_clustered = 1 WHERE id = %1").arg(id));
  await(controller->loadProjects());
  struct Case {
    QSizeF cell;
    int nameFont;
    int badgeFont;
    int coverHeight;
  };
  for (const Case& c :
       {Case{QSizeF(200, 260), 14, 11, 198}, Case{QSizeF(300, 390), 21, 17, 297}, Case{QSizeF(150, 195), 11, 8, 149}}) {
    SCOPED_TRACE(c.cell.width());
    const auto card = build(0, c.cell);
    EXPECT_EQ(card->size(), c.cell.toSize());
    EXPECT_EQ(card->metrics().infoHeight, c.cell.height() * 62 / 260);
    EXPECT_EQ(card->nameLabel()->font().pixelSize(), c.nameFont);
    EXPECT_EQ(card->badgeLabel()->font().pixelSize(), c.badgeFont);
    EXPECT_EQ(card->cover()->height(), c.coverHeight);
    const QRegion coverShape = card->cover()->parentWidget()->mask();
    EXPECT_TRUE(coverShape.contains(QPoint(card->width() / 2, c.coverHeight / 2))) << "the cover shows whole";
    EXPECT_TRUE(coverShape.contains(QPoint(0, c.coverHeight - 1))) << "square lower corners";
    EXPECT_FALSE(coverShape.contains(QPoint(0, 0))) << "rounded upper corners";
    const int inset = static_cast<int>(std::lround(10 * c.cell.width() / 200));
    EXPECT_EQ(card->badgeLabel()->geometry().right() + 1, card->cover()->width() - inset);
    EXPECT_EQ(card->badgeLabel()->geometry().bottom() + 1, c.coverHeight - inset);
  }
}

TEST_F(FcProjectCardTest, TheCoverFollowsThePreviewMaterialAsItArrives) {
  const std::int64_t id = addProject(QStringLiteral("照片"), QStringLiteral("/nowhere"), 1);
  addImage(id, imageFile(QStringLiteral("a.png")));
  exec(QStringLiteral("UPDATE fc_projects SET image_count = 1 WHERE id = %1").arg(id));
  // The previews load in the background once the list is in; the database is held from that moment, so
  // the card is built before they can arrive however fast the database is.
  std::optional<test_support::DatabaseHold> hold;
  QObject listening;
  QObject::connect(controller.get(), &FcProjectController::projectsChanged, &listening, [this, &hold] {
    if (!hold) hold.emplace(database());
  });
  await(controller->loadProjects());
  const auto card = build(0, QSizeF(200, 260));
  EXPECT_EQ(card->cover()->objectName(), QStringLiteral("placeholderCover"));

  ASSERT_TRUE(hold.has_value());
  hold->release();
  await(controller->idle());
  EXPECT_EQ(card->cover()->objectName(), QStringLiteral("photoCover"));
  EXPECT_EQ(card->cover()->size(), QSize(200, 198));
}

}  // namespace
}  // namespace fc_test
