// The best group photo's project cards: the design sizes, which cover a card shows, the face and photo
// grids of two rows of three (paths, fillers, "+N" from the stored counts), the top-centred cover region,
// and the strip scaled with the card's width.
#include <QLayout>

#include "ogp_pane_fixture.h"
#include "optimal_group_photo/page/pane/ogp_project_card.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/card_glyphs.h"
#include "page/component/project_card/cover_tiles.h"
#include "support/faded_render.h"

namespace ogp_pane_test {
namespace {

// Looks at direct children only, so the tiles of a grid nested deeper are not picked up; null if
// the grid has no tile `k`.
QWidget* tile(const QWidget* grid, int k) {
  return grid->findChild<QWidget*>(QStringLiteral("coverTile%1").arg(k), Qt::FindDirectChildrenOnly);
}

// Searches at every depth, because the label sits inside the sixth tile. No label gives a null
// QString, which compares equal to the empty text that the cases expect.
QString overflowOf(const QWidget* grid) {
  const auto* veil = grid->findChild<QLabel*>(QStringLiteral("coverOverflow"));
  return veil ? veil->text() : QString();
}

std::vector<OgpImageModel> photos(const QStringList& paths) {
  std::vector<OgpImageModel> models(static_cast<std::size_t>(paths.size()));
  for (qsizetype i = 0; i < paths.size(); ++i) models[static_cast<std::size_t>(i)].path = paths[i];
  return models;
}

// A project in memory only, with no row in the database; the counts are what a card would read
// from the stored project.
OgpProject projectOf(std::int64_t id, std::int64_t imageCount, std::int64_t clusterCount = 0, bool clustered = false) {
  OgpProject project;
  project.id = id;
  project.imageCount = imageCount;
  project.clusterCount = clusterCount;
  project.isClustered = clustered;
  return project;
}

// Three cells and two gaps of 1 fill the width: (200 - 2) / 3 = 66. Two rows and one gap make 2 ×
// 66 + 1 = 133, and the strip of 62 below brings the card to 195.
TEST(OgpProjectCardSizes, CellsAndCardsFollowTheDesignOfTwoHundredByOneNinetyFive) {
  EXPECT_DOUBLE_EQ(ogpCoverCellSide(200), 66);
  EXPECT_DOUBLE_EQ(ogpCoverSixCellGridHeight(), 133);
  EXPECT_DOUBLE_EQ(ogpProjectCardTotalHeight(), 195);
  struct Case {
    double width, height, side;
  };
  // The side is the smaller of (width - 2) / 3 and (height - 1) / 2. The width decides for 300 ×
  // 200 and 200 × 500, the height for 300 × 150 with 149 / 2 = 74.5, and at 200 × 133 both give
  // 66.
  for (const Case& row : {Case{300, 200, 298.0 / 3}, Case{200, 133, 66}, Case{300, 150, 74.5}, Case{200, 500, 66}}) {
    SCOPED_TRACE(testing::Message() << row.width << " × " << row.height);
    EXPECT_DOUBLE_EQ(sixCellCoverSide(row.width, row.height), row.side);
  }
  EXPECT_NEAR(sixCellCoverSide(300, 200), 99.33, 0.005) << "min(99.33, 99.5)";
}

TEST(OgpProjectCardSizes, TilesAreSquareOneApartAndTheRowsCentredWhenTheHeightLimitsThem) {
  // Each tile starts 67 after the one before, its 66 and the gap of 1.
  const std::vector<QRect> full{QRect(0, 0, 66, 66),   QRect(67, 0, 66, 66),  QRect(134, 0, 66, 66),
                                QRect(0, 67, 66, 66),  QRect(67, 67, 66, 66), QRect(134, 67, 66, 66)};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(sixCellCoverTile(k, 200, 66), full[static_cast<std::size_t>(k)]) << k;
  // 300 wide but 150 high: cells of 74.5 in rows of 225.5, centred.
  EXPECT_EQ(sixCellCoverTile(0, 300, 74.5).left(), 37);
  // The row starts at (300 - 225.5) / 2 = 37.25 and ends at 262.75, which round to 37 and 263.
  // QRect::right() is the last pixel inside, hence the + 1.
  EXPECT_EQ(sixCellCoverTile(2, 300, 74.5).right() + 1, 263);
  // The second row starts at 74.5 + 1 = 75.5, rounded to 76.
  EXPECT_EQ(sixCellCoverTile(3, 300, 74.5).top(), 76);
  // The builder gives no widget for any cell, yet the grid keeps its full size: 2 × 74.5 + 1 = 150
  // high.
  const auto grid = buildSixCellCoverGrid(300, 74.5, [](int, QSize) { return nullptr; });
  EXPECT_EQ(grid->size(), QSize(300, 150));
}

// A project's clustered flag decides which cache is asked, faces or photos. A missing entry (not
// loaded yet) and an empty one (loaded, nothing there) both lead to the placeholder.
TEST(OgpProjectCardCover, KindFollowsClusteringAndWhatHasBeenLoaded) {
  const OgpProject plain = projectOf(1, 3);
  const OgpProject noPhotos = projectOf(2, 0);
  const OgpProject clustered = projectOf(3, 0, 2, true);
  const std::map<std::int64_t, std::vector<OgpImageModel>> loadedPhotos{{1, photos({QStringLiteral("/a.jpg")})}, {2, {}}};
  const std::map<std::int64_t, std::vector<OgpFaceModel>> loadedFaces{{3, {OgpFaceModel{}}}};
  const std::map<std::int64_t, std::vector<OgpFaceModel>> emptyFaces{{3, {}}};
  // Holds references, so the projects and maps have to be named variables that outlive the loop; a
  // temporary map in a case would dangle.
  struct Case {
    const char* what;
    const OgpProject& project;
    const std::map<std::int64_t, std::vector<OgpImageModel>>& photos;
    const std::map<std::int64_t, std::vector<OgpFaceModel>>& faces;
    OgpCardCoverKind kind;
  };
  const std::map<std::int64_t, std::vector<OgpImageModel>> noPhotoCache;
  const std::map<std::int64_t, std::vector<OgpFaceModel>> noFaceCache;
  for (const Case& row : {
           Case{"photos loaded", plain, loadedPhotos, noFaceCache, OgpCardCoverKind::PhotoGrid},
           Case{"photos not loaded yet", plain, noPhotoCache, noFaceCache, OgpCardCoverKind::Placeholder},
           Case{"no photos", noPhotos, loadedPhotos, noFaceCache, OgpCardCoverKind::Placeholder},
           Case{"faces loaded", clustered, loadedPhotos, loadedFaces, OgpCardCoverKind::FaceGrid},
           Case{"clustered, faces not loaded yet", clustered, loadedPhotos, noFaceCache, OgpCardCoverKind::Placeholder},
           Case{"clustered without faces", clustered, loadedPhotos, emptyFaces, OgpCardCoverKind::Placeholder},
       }) {
    EXPECT_EQ(ogpCardCoverKind(row.project, row.photos, row.faces), row.kind) << row.what;
  }
}

class OgpProjectCardTest : public OgpPaneFixture {
 protected:
  OgpCoverAvatars facePaths(int count) {
    OgpCoverAvatars paths;
    for (int i = 0; i < count; ++i) paths.emplace_back(imageFile(QStringLiteral("face%1.png").arg(i), QSize(8, 8)));
    return paths;
  }
  // Counts the tiles that are an avatar or contain one, each at most once. All six tiles must
  // exist, as a missing one would be dereferenced.
  static int avatarsIn(const QWidget* grid) {
    int shown = 0;
    for (int k = 0; k < 6; ++k) shown += qobject_cast<CoverAvatarImage*>(tile(grid, k)) != nullptr ||
                                         tile(grid, k)->findChild<CoverAvatarImage*>() != nullptr;
    return shown;
  }
};

TEST_F(OgpProjectCardTest, FaceGridShowsTheCoverPathsInOrderAndTheOverflowOfPersons) {
  struct Case {
    int paths;
    std::int64_t persons;
    int avatars;
    QString overflow;
  };
  // The overflow is the number of persons beyond the six cells: 8 persons give "+2" although only
  // six paths were passed, and 6 give no label.
  for (const Case& row : {Case{6, 8, 6, QStringLiteral("+2")}, Case{6, 6, 6, QString()}, Case{3, 3, 3, QString()},
                          Case{0, 0, 0, QString()}}) {
    SCOPED_TRACE(testing::Message() << row.paths << " paths, " << row.persons << " persons");
    const auto grid = buildOgpFaceCoverGrid(200, 133, facePaths(row.paths), row.persons);
    EXPECT_EQ(grid->size(), QSize(200, 133));
    EXPECT_EQ(avatarsIn(grid.get()), row.avatars);
    EXPECT_EQ(overflowOf(grid.get()), row.overflow);
    // Starts behind the last path: with three paths, cells 3 to 5 must still exist but hold no
    // picture.
    for (int k = row.paths; k < 6; ++k) {
      EXPECT_EQ(tile(grid.get(), k)->findChild<CoverAvatarImage*>(), nullptr) << "cell " << k << " is a plain square";
      EXPECT_EQ(qobject_cast<CoverAvatarImage*>(tile(grid.get(), k)), nullptr);
    }
  }
}

TEST_F(OgpProjectCardTest, AFaceGridEntryWithoutAPathIsAPlainSquareAndTheVeilCoversTheSixthCell) {
  OgpCoverAvatars paths = facePaths(6);
  // An entry without a path keeps its place, so the avatars after it do not move up and five of
  // six remain.
  paths[1] = std::nullopt;
  const auto grid = buildOgpFaceCoverGrid(300, 200, paths, 9);
  EXPECT_EQ(qobject_cast<CoverAvatarImage*>(tile(grid.get(), 1)), nullptr);
  EXPECT_EQ(avatarsIn(grid.get()), 5);
  const auto* veil = grid->findChild<QLabel*>(QStringLiteral("coverOverflow"));
  ASSERT_NE(veil, nullptr);
  EXPECT_EQ(veil->text(), QStringLiteral("+3"));
  // As a child of the sixth tile the veil covers just that cell, and avatarsIn still counts the
  // avatar under it.
  EXPECT_EQ(veil->parentWidget(), tile(grid.get(), 5));
  EXPECT_EQ(veil->size(), tile(grid.get(), 5)->size());
  // 15 × 300 / 200 = 22.5, rounded to 23.
  EXPECT_EQ(veil->font().pixelSize(), 23) << "15 at width 200, scaled to 300";
  // The side is 298 / 3 = 99.33, which gives a tile 99 pixels wide.
  EXPECT_EQ(tile(grid.get(), 5)->width(), 99);
}

TEST_F(OgpProjectCardTest, PhotoGridShowsTheFirstSixFillsTheRestAndCountsTheStoredTotal) {
  QStringList all;
  for (int i = 0; i < 7; ++i) all << imageFile(QStringLiteral("p%1.png").arg(i), QSize(12, 9));
  struct Case {
    int cached;
    std::int64_t stored;
    int images;
    QString overflow;
  };
  // The number comes from the stored total less the six cells, not from what is cached or shown: 3
  // cached of 9 stored shows three photos and "+3", not "+6". With 7 cached the seventh photo is
  // left out.
  for (const Case& row : {Case{6, 6, 6, QString()}, Case{7, 7, 6, QStringLiteral("+1")},
                          Case{6, 7, 6, QStringLiteral("+1")}, Case{4, 4, 4, QString()},
                          Case{3, 9, 3, QStringLiteral("+3")}}) {
    SCOPED_TRACE(testing::Message() << row.cached << " cached, " << row.stored << " stored");
    const auto grid = buildOgpPhotoCoverGrid(200, 133, photos(all.mid(0, row.cached)), row.stored);
    int images = 0;
    for (int k = 0; k < 6; ++k) {
      images += qobject_cast<FadeInImageWidget*>(tile(grid.get(), k)) != nullptr ||
                tile(grid.get(), k)->findChild<FadeInImageWidget*>() != nullptr;
    }
    EXPECT_EQ(images, row.images) << "the rest are fillers";
    EXPECT_EQ(overflowOf(grid.get()), row.overflow);
  }
}

TEST_F(OgpProjectCardTest, CardsShowThePlaceholderUntilTheirCoversHaveLoaded) {
  const std::int64_t clustered = addFolderProject(QStringLiteral("分好"), true);
  // Written straight to the row, because the card goes by the stored counts; this has to happen
  // before the list is loaded.
  exec(QStringLiteral("UPDATE ogp_projects SET cluster_count = 2 WHERE id = %1").arg(clustered));
  const std::int64_t empty = addFolderProject(QStringLiteral("空的"));
  const std::int64_t photographed = addFolderProject(QStringLiteral("有图"));
  addPhoto(photographed, imageFile(QStringLiteral("cover.png")));
  exec(QStringLiteral("UPDATE ogp_projects SET image_count = 1 WHERE id = %1").arg(photographed));
  await(controller->loadProjects());
  // Waits for the work that follows the list, so the photo cover is there when the card asks for
  // it.
  await(controller->idle());
  const auto coverOf = [this](std::int64_t id) {
    for (const OgpProject& project : controller->projects()) {
      if (project.id == id) {
        return OgpProjectCardData(project, controller.get(), QDateTime::currentDateTime()).buildCover(QSizeF(200, 133));
      }
    }
    // An id missing from the list gives null, which the callers below dereference without a check.
    return std::unique_ptr<QWidget>();
  };
  EXPECT_EQ(coverOf(clustered)->objectName(), QStringLiteral("placeholderCover")) << "not an empty mosaic";
  EXPECT_EQ(coverOf(empty)->objectName(), QStringLiteral("placeholderCover"));
  const auto region = coverOf(photographed);
  EXPECT_EQ(region->objectName(), QStringLiteral("coverRegion"));
  const auto* grid = region->findChild<QWidget*>(QStringLiteral("photoCover"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->pos(), QPoint(0, 0)) << "at the top centre";
  EXPECT_EQ(region->size(), QSize(200, 133));

  // A project whose covers were never loaded (a fresh controller) waits with the placeholder as well.
  OgpProject unloaded = controller->projects().front();
  // More than zero, so that a lack of photos cannot be what brings up the placeholder.
  unloaded.imageCount = 4;
  // Shares the database and the bus but never loads, so its caches stay empty.
  OgpProjectController fresh({.database = database(), .events = events});
  EXPECT_EQ(OgpProjectCardData(unloaded, &fresh, QDateTime::currentDateTime()).buildCover(QSizeF(200, 133))->objectName(),
            QStringLiteral("placeholderCover"));
}

TEST_F(OgpProjectCardTest, TheCoverRegionPlacesASmallerGridAtTheTopCentre) {
  auto grid = std::make_unique<QWidget>();
  grid->setFixedSize(120, 60);
  // Taken before the move hands the grid over; the pointer is good for as long as `region` lives.
  QWidget* placed = grid.get();
  const auto region = buildTopCentredCoverRegion(QSize(300, 200), std::move(grid));
  EXPECT_EQ(placed->parentWidget(), region.get());
  // Centred across only: (300 - 120) / 2 = 90 from the left, and 0 from the top although 140 is
  // left below.
  EXPECT_EQ(placed->geometry(), QRect(90, 0, 120, 60));
}

TEST_F(OgpProjectCardTest, AHalfWidthCardHalvesEveryFontPaddingAndIcon) {
  OgpProject project = projectOf(7, 12, 5, true);
  project.name = QStringLiteral("半宽");
  // Differs from the cluster count of 5, so the label shows which of the two the card used.
  project.personCount = 3;
  struct Case {
    double width;
    int name, count, time, padding, paddingY, spacing, strip;
  };
  // The sizes scale with width / 200: at a width of 100 a name font of 14 becomes 7, a padding of
  // 10 becomes 5 and the strip of 62 becomes 31. The cell keeps the design's shape, 100 × 97.5.
  for (const Case& row : {Case{200, 14, 12, 10, 10, 8, 10, 62}, Case{100, 7, 6, 5, 5, 4, 5, 31}}) {
    SCOPED_TRACE(testing::Message() << "width " << row.width);
    const QSizeF cell(row.width, row.width / 200 * 195);
    ProjectCard card(ogpProjectCardMetrics(cell),
                     std::make_shared<OgpProjectCardData>(project, controller.get(), QDateTime::currentDateTime()),
                     ProjectCardActions{});
    EXPECT_DOUBLE_EQ(card.metrics().infoHeight, row.strip);
    EXPECT_DOUBLE_EQ(card.metrics().scale, row.width / 200);
    EXPECT_EQ(card.nameLabel()->font().pixelSize(), row.name);
    const QWidget* strip = card.nameLabel()->parentWidget();
    const QMargins margins = strip->layout()->contentsMargins();
    EXPECT_EQ(margins, QMargins(row.padding, row.paddingY, row.padding, row.paddingY));
    EXPECT_EQ(strip->layout()->spacing(), row.spacing);
    const auto* images = card.findChild<QLabel*>(QStringLiteral("imageCount"));
    const auto* persons = card.findChild<QLabel*>(QStringLiteral("personCount"));
    const auto* created = card.findChild<QLabel*>(QStringLiteral("createdAt"));
    ASSERT_TRUE(images && persons && created);
    EXPECT_EQ(images->text(), QStringLiteral("12"));
    EXPECT_EQ(persons->text(), QStringLiteral("5")) << "a clustered project counts its clusters";
    EXPECT_EQ(images->font().pixelSize(), row.count);
    EXPECT_EQ(persons->font().pixelSize(), row.count);
    EXPECT_EQ(created->font().pixelSize(), row.time);
  }
}

// Measures the fade from pixels: the line as it appears in the card is drawn over a plain
// background and set against the same line built alone at full strength. The icons' own opacity is
// checked as well.
TEST_F(OgpProjectCardTest, TheCountLineWithItsIconsIsDrawnAtHalfOpacity) {
  OgpProject project = projectOf(8, 12, 5, true);
  project.name = QStringLiteral("淡出");
  for (const double width : {200.0, 300.0}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    const auto data = std::make_shared<OgpProjectCardData>(project, controller.get(), QDateTime::currentDateTime());
    ProjectCard card(ogpProjectCardMetrics(QSizeF(width, width / 200 * 195)), data, ProjectCardActions{});
    card.show();  // laid out as on screen
    const auto* images = card.findChild<QLabel*>(QStringLiteral("imageCount"));
    ASSERT_NE(images, nullptr);
    QWidget* faded = images->parentWidget();
    const auto icons = faded->findChildren<CardGlyphWidget*>();
    ASSERT_EQ(icons.size(), 2);
    for (const CardGlyphWidget* icon : icons) EXPECT_DOUBLE_EQ(icon->opacity(), 0.5);
    // Built with the card's own scale and width, so that the two drawings differ in opacity and
    // not in layout.
    const std::unique_ptr<QWidget> full = data->buildDetails(card.metrics().scale, faded->width());
    full->setPalette(faded->parentWidget()->palette());  // the colours the line is faded from
    full->resize(faded->size());
    // This copy is never shown, so its layout has to be run by hand before it is drawn.
    full->layout()->activate();
    const QColor background = faded_render::kBackground;
    const QImage seen = faded_render::over(*faded, faded->size(), background);
    const QImage whole = faded_render::over(*full, faded->size(), background);
    // Guards the ratio below: were the full drawing blank, the division would say nothing about
    // the fade.
    ASSERT_GT(faded_render::strongest(whole, background), 100) << "icons and counts drawn in full stand out";
    // Accepts 0.44 to 0.62, so both a line drawn in full (1.0) and one that is missing (0) fail.
    EXPECT_NEAR(faded_render::ink(seen, background) / faded_render::ink(whole, background), 0.53, 0.09)
        << "about half the ink (the edges of text drawn with a translucent pen come out a little heavier)";
  }
}

}  // namespace
}  // namespace ogp_pane_test
