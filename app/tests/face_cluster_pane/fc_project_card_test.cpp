// The face-clustering project card: what its cover shows and when, the tiles of the 3 × 3 covers, the
// counts, date and badge of its strip, its proportions at other cell sizes, and a cover that follows the
// preview material as it arrives.
#include "face_cluster/page/pane/fc_project_card.h"

#include <QAbstractAnimation>
#include <QDateTime>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

#include "support/database_hold.h"
#include "face_cluster_pane/fc_pane_fixture.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/project_card/card_glyphs.h"
#include "page/component/project_card/card_text_label.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/cover_tiles.h"
#include "page/component/project_card/create_project_card.h"
#include "utils/date_format_util.h"

namespace fc_test {
namespace {

// Checks the card from its parts up to the whole. Plain functions that choose the cover and lay
// out its tiles come first, then covers and labels painted into images, then complete cards built
// from a real controller and database. The painting tests write photos to a temporary folder,
// render two widgets through seenOnCard and count the differing pixels, so one widget serves as
// the yardstick for the other. Fades must be brought to their end before such a comparison, which
// seenOnCard does.
Project project(std::int64_t id, bool clustered, std::int64_t images, std::int64_t clusters) {
  Project value;
  value.id = id;
  value.isClustered = clustered;
  value.imageCount = images;
  value.clusterCount = clusters;
  return value;
}

TEST(FcCardCoverKindTest, PersonsForClusteredProjectsPhotosOtherwisePlaceholderUntilThereIsMaterial) {
  // Material is looked up by project id. Photos exist for 1 and an empty list for 3; faces exist
  // for 2 and an empty list for 4. Id 9 is in neither map, which stands for not loaded yet.
  const FcRecentImages photos{{1, {ImageModel{}}}, {3, {}}};
  const std::map<std::int64_t, std::vector<FaceModel>> faces{{2, {FaceModel{}}}, {4, {}}};
  struct Case {
    const char* name;
    Project project;
    FcCardCoverKind expected;
  };
  // The clustered flag alone picks the map. The last row has photos under id 1 but no faces, and
  // must get the placeholder rather than fall back to the photos.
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
  // A width of 200 leaves 198 after two gaps, three tiles of 66. A width of 300 leaves 298, which
  // three does not divide, so the tiles cannot all be equal and the leftover must not show as a
  // wider gap or a bare edge.
  for (const QSize area : {QSize(200, 198), QSize(300, 297), QSize(151, 100)}) {
    SCOPED_TRACE(area.width());
    // Tiles run row by row: k % 3 is the column and k / 3 the row, so tile 5 is the last of the
    // middle row.
    for (int k = 0; k < 9; ++k) {
      const QRect tile = coverGridTile(k, area);
      EXPECT_GT(tile.width(), 0);
      if (k % 3 < 2) {
        // QRect::right() is the last column inside the tile. A tile over columns 0 to 65 leaves
        // column 66 free, and the next starts at 67, which is right() + 2.
        EXPECT_EQ(coverGridTile(k + 1, area).left(), tile.right() + 2) << "a 1-pixel gap on the right of " << k;
      }
      if (k / 3 < 2) {
        EXPECT_EQ(coverGridTile(k + 3, area).top(), tile.bottom() + 2) << "a 1-pixel gap below " << k;
      }
    }
    EXPECT_EQ(coverGridTile(0, area).topLeft(), QPoint(0, 0));
    // Together with the start at (0, 0) and the fixed gaps, this rules out a remainder left over
    // at the right or lower edge.
    EXPECT_EQ(coverGridTile(8, area).right(), area.width() - 1);
    EXPECT_EQ(coverGridTile(8, area).bottom(), area.height() - 1);
  }
}

// A plain image of `size` saved in `folder` under `name`.
QString savedImage(const QTemporaryDir& folder, const QString& name, QSize size) {
  // A format without alpha and one flat colour, so that later checks can read the photo from its
  // blue channel. Qt picks the file format from the extension in the name.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::blue);
  const QString path = folder.path() + u'/' + name;
  EXPECT_TRUE(image.save(path));
  return path;
}

TEST(CoverTileGridTest, AvatarCoverShowsTheFirstNinePresentPathsAsSquaresOfAThirdOfTheWidth) {
  QTemporaryDir files;
  const QString good = savedImage(files, QStringLiteral("f.jpg"), QSize(64, 64));
  // Three entries here and eight more below make eleven. The cover takes the first nine; the one
  // without a path gets no widget, which leaves eight, and the missing file still gets a widget
  // with its placeholder.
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
  // The photo that cannot be read keeps its tile, so both entries are found.
  ASSERT_EQ(images.size(), 2);
  EXPECT_EQ(images[0]->image().width(), 132);
  // The proportions are kept: 300 * 132 / 400 = 99.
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
  // The parts and the 1-pixel gap add up to the cover: 109 + 1 + 110 = 220 for two photos, 140.5 +
  // 1 + 78.5 = 220 for three. The two squares fill the height, 78.5 + 1 + 78.5 = 158. A fourth
  // photo changes no tile and only brings the veil.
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
    // The first argument is the number of photos shown, at most three, and the second the
    // project's total. Three of three gives no veil, three of four does.
    EXPECT_EQ(projectMosaicVeilText(std::min(c.photos, 3), c.photos), c.veil);
  }
  EXPECT_EQ(projectMosaicVeilText(2, 40), QString()) << "the veil needs the third square";
}

// A photo of `size` whose colours run left to right and top to bottom, so that a crop or a shift shows.
QString savedGradient(const QTemporaryDir& folder, const QString& name, QSize size, int hue) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient across(0, 0, size.width(), size.height());
  across.setColorAt(0, QColor::fromHsv(hue, 200, 250));
  // The remainder keeps the hue below 360, as QColor requires: 140 becomes 260, and 300 would
  // become 60.
  across.setColorAt(1, QColor::fromHsv((hue + 120) % 360, 255, 60));
  painter.fillRect(image.rect(), across);
  // Painting has to end before the image is saved, while the painter would otherwise still be
  // active on it.
  painter.end();
  const QString path = folder.path() + u'/' + name;
  EXPECT_TRUE(image.save(path));
  return path;
}

// `cover` (or any part of a card) on a dark card, its fades at their end.
QImage seenOnCard(QWidget& cover) {
  // No event loop runs here, so a fade would stay at its start and the photo would be missing from
  // the picture.
  for (QAbstractAnimation* fade : cover.findChildren<QAbstractAnimation*>()) fade->setCurrentTime(fade->totalDuration());
  QImage seen(cover.size(), QImage::Format_RGB32);
  // Gaps and see-through parts show this colour, which lets a test tell bare card from painted
  // tile.
  seen.fill(QColor(0x2A, 0x2A, 0x2E));
  // DrawChildren without the window background leaves the fill above visible wherever the widget
  // paints nothing.
  cover.render(&seen, QPoint(), QRegion(), QWidget::DrawChildren);
  return seen;
}

// The same mosaic composed of one photo view per tile and a veil label, as the cover was once built.
std::unique_ptr<QWidget> composedMosaic(const QStringList& photos, qint64 imageCount, QSize size) {
  auto composed = std::make_unique<QWidget>();
  composed->resize(size);
  // Both sides take their geometry from the same function, so a difference between the pictures
  // comes from the drawing and not from the layout.
  const std::vector<QRectF> tiles = projectMosaicTiles(static_cast<int>(photos.size()), QSizeF(size));
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    auto tile = FadeInImageWidget::create(
        FadeInImageSource{.filePath = photos[static_cast<qsizetype>(i)], .cacheWidth = kMosaicDecodeWidth},
        ImageFit::Cover, [size = tiles[i].toRect().size()] { return faintCoverBox(size); });
    EXPECT_TRUE(tile.has_value());
    // The failure is already recorded; skipping the tile avoids dereferencing an empty result and
    // lets the rest be built.
    if (!tile) continue;
    // Ownership leaves the unique_ptr here and passes to the composed widget with setParent on the
    // next line.
    QWidget* placed = tile->release();
    placed->setParent(composed.get());
    placed->setGeometry(tiles[i].toRect());
  }
  // Made after the tiles, so the label is stacked above the third one. When there is nothing to
  // count, no label is made.
  if (const QString veil = projectMosaicVeilText(static_cast<int>(photos.size()), imageCount); !veil.isEmpty()) {
    auto* label = new QLabel(veil, composed.get());
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 128); color: rgba(255, 255, 255, 204); font-size: 12px; }"));
    label->setGeometry(tiles.back().toRect());
  }
  return composed;
}

// Pixels of `a` and `b` (of one size) that differ by more than `tolerance` in a channel, within `area`.
int differingPixels(const QImage& a, const QImage& b, const QRect& area, int tolerance) {
  int differing = 0;
  // Both limits are inclusive, as QRect::bottom() and right() name the last row and column inside.
  // An empty area gives zero, and the area has to lie within both images.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      // A pixel counts once, however many of its channels are off.
      if (std::abs(p.red() - q.red()) > tolerance || std::abs(p.green() - q.green()) > tolerance ||
          std::abs(p.blue() - q.blue()) > tolerance)
        ++differing;
    }
  }
  return differing;
}

TEST(ProjectMosaicTest, TheMosaicCutsEachPhotoToItsTileFadesInAndVeilsTheThirdSquare) {
  QTemporaryDir files;
  QStringList photos;
  for (int i = 0; i < 3; ++i) photos << savedImage(files, QStringLiteral("m%1.png").arg(i), QSize(1000, 800));
  // Three photos shown out of twelve, which is what brings the veil over the third square.
  const auto built = buildProjectMosaicCover(photos, 12, QSize(220, 158));
  auto* cover = qobject_cast<ProjectMosaicCover*>(built.get());
  ASSERT_NE(cover, nullptr);
  ASSERT_EQ(cover->tileCount(), 3);
  const std::vector<QRectF> tiles = projectMosaicTiles(3, QSizeF(220, 158));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cover->tileImage(i).size(), tiles[static_cast<std::size_t>(i)].toRect().size()) << "cut to its tile";
    EXPECT_EQ(cover->tileRect(i), tiles[static_cast<std::size_t>(i)].toRect());
  }
  EXPECT_EQ(cover->veilText(), QStringLiteral("共12张"));

  // Before its fade the photo is not seen: the first tile shows the card, the veiled one only the veil.
  QImage before(cover->size(), QImage::Format_RGB32);
  // Rendered directly and before seenOnCard, which moves this cover's fades to their end. On
  // black, an unseen photo leaves plain black at the sampled point.
  before.fill(Qt::black);
  cover->render(&before, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(before.pixelColor(20, 20), QColor(Qt::black));
  const QImage after = seenOnCard(*cover);
  // The card's own blue is 0x2E, or 46, so a value above 200 can only come from the photo.
  EXPECT_GT(after.pixelColor(20, 20).blue(), 200) << "the photo once faded in";
  // The first tile ends at 140.5 and the next starts at 141.5; 140.5 + 0.5 gives column 141,
  // inside the gap.
  const QPoint gap(static_cast<int>(std::lround(tiles[0].right() + 0.5)), 20);
  EXPECT_EQ(after.pixelColor(gap), QColor(0x2A, 0x2A, 0x2E)) << "the card shows through the gap between tiles";
  // Three pixels in from the corner keeps clear of the square's edge and of the centred text.
  const QColor veiled = after.pixelColor(tiles[2].toRect().topLeft() + QPoint(3, 3));
  EXPECT_NEAR(veiled.blue(), 255 / 2, 3) << "blue under black at half strength";
}

TEST(ProjectMosaicTest, OneViewDrawsWhatTheTilesAndTheVeilLabelDrew) {
  QTemporaryDir files;
  QStringList photos;
  // Landscape, portrait and square, so that the cut to the tile takes from the sides in one photo
  // and from top and bottom in another.
  const QSize sizes[] = {QSize(1200, 800), QSize(800, 1200), QSize(900, 900)};
  for (int i = 0; i < 3; ++i) photos << savedGradient(files, QStringLiteral("g%1.png").arg(i), sizes[i], 70 * i);
  // The fourth path names no file. The cases below take at most the first three, so it comes into
  // play only after the loop.
  photos << files.path() + QStringLiteral("/missing.jpg");
  const struct {
    int photos;
    qint64 imageCount;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {3, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.imageCount);
    const QSize size(220, 158);
    const QStringList shown = photos.mid(0, c.photos);
    const auto painted = buildProjectMosaicCover(shown, c.imageCount, size);
    const auto composed = composedMosaic(shown, c.imageCount, size);
    const QImage ours = seenOnCard(*painted);
    const QImage theirs = seenOnCard(*composed);
    ASSERT_EQ(ours.size(), theirs.size());
    const std::vector<QRectF> tiles = projectMosaicTiles(c.photos, QSizeF(size));
    const QRect veil = tiles.back().toRect();
    const bool veiled = c.imageCount > 3;
    // Photos, gaps and (left of the veiled square) the large photo: alike within two levels.
    const QRect unveiled = veiled ? QRect(0, 0, veil.left(), size.height()) : ours.rect();
    // With a veil the compared area stops at the veil's left edge over the full height, so the
    // upper right square is left out too. The case of three photos out of three compares that
    // square.
    EXPECT_EQ(differingPixels(ours, theirs, unveiled, 2), 0);
    if (veiled) {
      // The veil's fill and the count's text: the same glyphs in the same place, edges shaded alike.
      EXPECT_LT(differingPixels(ours, theirs, veil, 24), veil.width() * veil.height() / 100);
      // Cutting three quarters off the bottom leaves about the top 20 rows, above the centred
      // text, where the fill has to match as closely as the photos do.
      EXPECT_EQ(differingPixels(ours, theirs, veil.adjusted(0, 0, 0, -veil.height() * 3 / 4), 2), 0)
          << "the veil's fill above the text";
    }
  }
  // A photo that cannot be read is a faint tile in both.
  const QStringList broken{photos[3], photos[0]};
  // The unreadable photo comes first, so it takes the large left tile, where the point (20, 20) is
  // sampled below. The cover is a temporary that lives until the end of this statement, long
  // enough to be rendered.
  const QImage ours = seenOnCard(*buildProjectMosaicCover(broken, 2, QSize(220, 158)));
  const QImage theirs = seenOnCard(*composedMosaic(broken, 2, QSize(220, 158)));
  EXPECT_EQ(differingPixels(ours, theirs, ours.rect(), 2), 0);
  EXPECT_NE(ours.pixelColor(20, 20), QColor(0x2A, 0x2A, 0x2E)) << "faintly lighter than the card";
}

// The plain QLabel is the yardstick: same text, font, alignment, margins, colour and size, then a
// comparison of the pixels. The cases vary script, weight and both directions of alignment, since
// a label that lays out its own text could go wrong in each of them.
TEST(CardTextLabelTest, DrawsWhatALabelDrawsAndLaysItsTextOutOncePerChange) {
  const struct {
    const char* text;
    int pixelSize;
    QFont::Weight weight;
    Qt::Alignment alignment;
    QSize size;
  } cases[] = {
      {"创建于 2026-01-05", 12, QFont::Normal, Qt::AlignLeft | Qt::AlignVCenter, QSize(200, 20)},
      {"婚礼外景 第一天…", 14, QFont::DemiBold, Qt::AlignLeft | Qt::AlignVCenter, QSize(180, 31)},
      {"12 张", 10, QFont::Normal, Qt::AlignRight | Qt::AlignVCenter, QSize(90, 17)},
      {"Project 7", 21, QFont::Medium, Qt::AlignCenter, QSize(160, 40)},
      {"待选片", 11, QFont::DemiBold, Qt::AlignLeft | Qt::AlignTop, QSize(70, 30)},
      {"已完成", 11, QFont::Normal, Qt::AlignRight | Qt::AlignBottom, QSize(70, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CardTextLabel ours(QString::fromUtf8(c.text));
    QLabel theirs(QString::fromUtf8(c.text));
    // Both are set up through the same QLabel pointer in one loop, so neither can miss a setting
    // that the other gets.
    for (QLabel* label : {static_cast<QLabel*>(&ours), &theirs}) {
      QFont font = label->font();
      font.setPixelSize(c.pixelSize);
      font.setWeight(c.weight);
      label->setFont(font);
      label->setAlignment(c.alignment);
      // The margins are wider at the sides than above and below, so mixing up the two would shift
      // the text.
      label->setContentsMargins(3, 2, 3, 2);
      QPalette faded = label->palette();
      // Half-transparent white on the dark card also brings out text that is painted twice or
      // without its alpha.
      faded.setColor(QPalette::WindowText, QColor(255, 255, 255, 128));
      label->setPalette(faded);
      label->resize(c.size);
    }
    EXPECT_EQ(ours.sizeHint(), theirs.sizeHint());
    const QImage drawn = seenOnCard(ours);
    EXPECT_EQ(differingPixels(drawn, seenOnCard(theirs), drawn.rect(), 2), 0);
    // Two labels that both draw nothing would also match, so the picture is compared with an empty
    // card as well.
    QImage card(drawn.size(), QImage::Format_RGB32);
    card.fill(QColor(0x2A, 0x2A, 0x2E));
    EXPECT_GT(differingPixels(drawn, card, drawn.rect(), 8), 10) << "the text is drawn";
    // The setters above and the first paint together cost a single layout.
    EXPECT_EQ(ours.layouts(), 1);
    // The picture is not needed; painting again only shows whether the counter moves.
    seenOnCard(ours);
    EXPECT_EQ(ours.layouts(), 1) << "painted again without a new layout";
  }
  CardTextLabel changing(QStringLiteral("一"));
  changing.resize(80, 20);
  // Paints the old text first, so that one layout is already stored and setText has something to
  // discard.
  seenOnCard(changing);
  changing.setText(QStringLiteral("二"));
  QLabel plain(QStringLiteral("二"));
  plain.resize(80, 20);
  EXPECT_EQ(differingPixels(seenOnCard(changing), seenOnCard(plain), QRect(0, 0, 80, 20), 2), 0) << "the new text";
  EXPECT_EQ(changing.layouts(), 2);
}

TEST(CreateProjectCardTest, ScaledWithItsCellOrFixedAndAClickCreates) {
  // Counted by both cards together, so one click on each must give two at the end.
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
  // Taken from the card's own label with just the pixel size replaced, so the comparison below
  // tests the size 21 and nothing else about the font.
  QFont scaledFont = scaled->label()->font();
  scaledFont.setPixelSize(21);
  // The fixed card is compared with the font of a fresh QLabel, which means that its label is left
  // unscaled.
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
  // The index counts in the controller's list, where the first project is 0, unlike the grid,
  // where it is 1. The card has no parent and is held by the test, so it is gone before TearDown
  // destroys the controller. The empty hooks suffice because no test here opens, renames or
  // removes.
  std::unique_ptr<ProjectCard> build(int index, QSizeF cell) {
    return buildFcProjectCard(
        *controller, index, cell,
        FcProjectCardHooks{.open = {}, .rename = {}, .remove = {}, .now = [this] { return clock()->now(); }});
  }
};

TEST_F(FcProjectCardTest, StripShowsCountsAndDateAndClusteredProjectsCarryTheBadge) {
  // Three minutes back, in milliseconds: 180000.
  const std::int64_t createdAt = nowMs() - 3 * 60 * 1000;
  const std::int64_t plain = addProject(QStringLiteral("散片"), QStringLiteral("/nowhere"), createdAt);
  // One millisecond older than the first, which settles the order: newest first puts it at index
  // 1.
  const std::int64_t done = addProject(QStringLiteral("已完成"), QStringLiteral("/nowhere"), createdAt - 1);
  // Written straight into the table, so it has to come before the load that reads it.
  exec(QStringLiteral("UPDATE fc_projects SET image_count = 12, person_count = 3 WHERE id = %1").arg(plain));
  exec(QStringLiteral("UPDATE fc_projects SET is_clustered = 1 WHERE id = %1").arg(done));
  await(controller->loadProjects());

  const auto first = build(0, QSizeF(200, 260));
  EXPECT_EQ(first->nameLabel()->text(), QStringLiteral("散片"));
  EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("imageCount"))->text(), QStringLiteral("12"));
  EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("personCount"))->text(), QStringLiteral("3"));
  // The expected text comes from the same formatter and the same clock, so the test pins down
  // which time is shown and not how it is worded.
  EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("createdAt"))->text(),
            DateFormatUtil::format(createdAt, clock()->now()));
  EXPECT_EQ(first->badgeLabel(), nullptr);

  const auto second = build(1, QSizeF(200, 260));
  ASSERT_NE(second->badgeLabel(), nullptr);
  EXPECT_EQ(second->badgeLabel()->text(), QStringLiteral("已分片"));
}

TEST_F(FcProjectCardTest, ACardScalesItsTextsBadgeAndStripWithItsCell) {
  const std::int64_t id = addProject(QStringLiteral("比例"), QStringLiteral("/nowhere"), 1);
  // Only a clustered project has a badge, and the badge is dereferenced below.
  exec(QStringLiteral("UPDATE fc_projects SET is_clustered = 1 WHERE id = %1").arg(id));
  await(controller->loadProjects());
  struct Case {
    QSizeF cell;
    int nameFont;
    int badgeFont;
    int coverHeight;
  };
  // Sizes follow the width over 200. At 300 the factor is 1.5: 14 becomes 21, and 11 becomes 16.5,
  // rounded to 17. At 150 it is 0.75: 14 becomes 10.5, rounded to 11, and 11 becomes 8.25, rounded
  // to 8.
  for (const Case& c :
       {Case{QSizeF(200, 260), 14, 11, 198}, Case{QSizeF(300, 390), 21, 17, 297}, Case{QSizeF(150, 195), 11, 8, 149}}) {
    SCOPED_TRACE(c.cell.width());
    const auto card = build(0, c.cell);
    EXPECT_EQ(card->size(), c.cell.toSize());
    // The strip takes 62 of 260 parts of the height and the cover the rest: 390 gives 93 and 297,
    // while 195 gives 46.5 and 148.5, which the cover rounds to 149.
    EXPECT_EQ(card->metrics().infoHeight, c.cell.height() * 62 / 260);
    EXPECT_EQ(card->nameLabel()->font().pixelSize(), c.nameFont);
    EXPECT_EQ(card->badgeLabel()->font().pixelSize(), c.badgeFont);
    EXPECT_EQ(card->cover()->height(), c.coverHeight);
    // The rounding is a mask on the cover's parent, so it is read there and not from the cover
    // itself.
    const QRegion coverShape = card->cover()->parentWidget()->mask();
    EXPECT_TRUE(coverShape.contains(QPoint(card->width() / 2, c.coverHeight / 2))) << "the cover shows whole";
    EXPECT_TRUE(coverShape.contains(QPoint(0, c.coverHeight - 1))) << "square lower corners";
    EXPECT_FALSE(coverShape.contains(QPoint(0, 0))) << "rounded upper corners";
    // Ten pixels at a width of 200 become 15 at 300, and 7.5 at 150, which lround takes up to 8.
    const int inset = static_cast<int>(std::lround(10 * c.cell.width() / 200));
    // right() is the last column inside the badge, so one is added to get its edge: at a width of
    // 200 the badge ends at 190.
    EXPECT_EQ(card->badgeLabel()->geometry().right() + 1, card->cover()->width() - inset);
    EXPECT_EQ(card->badgeLabel()->geometry().bottom() + 1, c.coverHeight - inset);
  }
}

TEST_F(FcProjectCardTest, TheCoverFollowsThePreviewMaterialAsItArrives) {
  const std::int64_t id = addProject(QStringLiteral("照片"), QStringLiteral("/nowhere"), 1);
  // A real file, since the photo cover expected at the end has to decode it.
  addImage(id, imageFile(QStringLiteral("a.png")));
  exec(QStringLiteral("UPDATE fc_projects SET image_count = 1 WHERE id = %1").arg(id));
  // The previews load in the background once the list is in; the database is held from that moment, so
  // the card is built before they can arrive however fast the database is.
  std::optional<test_support::DatabaseHold> hold;
  // The connection ends with this object. It is declared after the hold and so destroyed before
  // it, which keeps the lambda from running with a hold that is gone.
  QObject listening;
  QObject::connect(controller.get(), &FcProjectController::projectsChanged, &listening, [this, &hold] {
    // The list may change more than once; the first signal takes the hold and later ones leave it
    // as it is.
    if (!hold) hold.emplace(database());
  });
  await(controller->loadProjects());
  // Built while the photos are held back, so the card finds no material for its project and starts
  // with the placeholder.
  const auto card = build(0, QSizeF(200, 260));
  EXPECT_EQ(card->cover()->objectName(), QStringLiteral("placeholderCover"));

  // Stops the test if the signal did not come, because the next line dereferences the hold.
  ASSERT_TRUE(hold.has_value());
  hold->release();
  // Possible only after the release, as the previews are part of the work being waited for.
  await(controller->idle());
  // The same card object is asked again, so it must have changed its cover by itself, without
  // being rebuilt.
  EXPECT_EQ(card->cover()->objectName(), QStringLiteral("photoCover"));
  EXPECT_EQ(card->cover()->size(), QSize(200, 198));
}

}  // namespace
}  // namespace fc_test
