// A project card's mosaic cover while its photos fade in: the card keeps its picture of the settled cover and
// draws a fading photo over it at each paint, so the picture is composed again only where a photo arrives or
// has faded in, while the window shows the photo growing within its tile and the cover's rounded corners; the
// card at rest shows what a card built with its photos already there shows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QTest>

#include <map>
#include <memory>
#include <optional>

#include "page/component/common/decoded_image_cache.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/project_card.h"
#include "support/active_test_window.h"
#include "support/pump_until.h"

namespace {

const QColor kCardGround(0x10, 0x10, 0x12);
const QStringList kColourPhotos{QStringLiteral("red.jpg"), QStringLiteral("green.jpg"), QStringLiteral("blue.jpg")};
const std::map<QString, QColor> kPhotoColours{{kColourPhotos[0], QColor(220, 30, 30)},
                                         {kColourPhotos[1], QColor(30, 200, 40)},
                                         {kColourPhotos[2], QColor(40, 60, 230)}};

// Decodes answered when the test says, each photo a plain colour.
class HeldColourDecodes {
 public:
  // The returned function points back to this object, so a test declares the object before the
  // cache that calls it, and it is then destroyed after that cache. The size asked for is ignored,
  // and a new request for a path replaces the promise held for it.
  DecodedImageCache::Decode decode() {
    return [this](const QString& path, QSize) {
      auto promise = std::make_shared<QPromise<QImage>>();
      promise->start();
      _held[path] = promise;
      return promise->future();
    };
  }
  bool holds(const QString& path) const { return _held.contains(path); }
  // Throws std::out_of_range when the path was not asked for or was answered already. The path is
  // forgotten afterwards, so holds() turning true again proves a second request. At 660 by 440 the
  // photo exceeds the whole 220 by 158 cover even at twice the pixels, 440 by 316.
  void answer(const QString& path) {
    QImage photo(660, 440, QImage::Format_RGB32);
    photo.fill(kPhotoColours.at(path));
    _held.at(path)->addResult(photo);
    _held.at(path)->finish();
    _held.erase(path);
  }

 private:
  std::map<QString, std::shared_ptr<QPromise<QImage>>> _held;
};

class ColourMosaicData final : public ProjectCardData {
 public:
  explicit ColourMosaicData(DecodedImageCache& images, qint64 imageCount = kColourPhotos.size())
      : _images(images), _imageCount(imageCount) {}
  QString name() const override { return QStringLiteral("婚礼 Wedding"); }
  // The cover gets the same three photos whatever the count; a count of 9 is what the veil text
  // reports.
  std::unique_ptr<QWidget> buildCover(QSizeF size) const override {
    return buildProjectMosaicCover(kColourPhotos, _imageCount, size.toSize(), &_images);
  }
  std::unique_ptr<QWidget> buildDetails(double /*scale*/, double /*width*/) const override {
    return std::make_unique<QLabel>(QStringLiteral("创建于 刚刚"));
  }

 private:
  // Borrowed, so the cache must outlive the card that keeps this data; the tests declare it first.
  DecodedImageCache& _images;
  qint64 _imageCount;
};

class ProjectCardFadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = test_support::showActiveTestWindowOver(kCardGround, QSize(560, 320));
    ASSERT_NE(window, nullptr);
    QTest::mouseMove(window->windowHandle(), QPoint(2, 2));  // no card hovered
  }
  void TearDown() override { test_support::closeTestWindow(window); }

  // The card is a child of the window, but the tests also hold it in a unique_ptr. It is deleted
  // once: a test's locals go before TearDown closes the window, and a deleted QObject takes itself
  // off its parent.
  ProjectCard* showCard(DecodedImageCache& images, QPoint at, std::optional<QColor> ground,
                        qint64 imageCount = kColourPhotos.size()) {
    ProjectCardMetrics metrics;
    metrics.size = QSizeF(220, 260);
    metrics.ground = ground;
    auto* card = new ProjectCard(metrics, std::make_shared<ColourMosaicData>(images, imageCount), ProjectCardActions{},
                                 window.get());
    card->move(at);
    card->show();
    QCoreApplication::processEvents();
    return card;
  }
  // Null when the cover is of another type; the helpers below use the result unchecked, so the
  // first test asserts it before calling them.
  static ProjectMosaicCover* mosaic(const ProjectCard& card) { return qobject_cast<ProjectMosaicCover*>(card.cover()); }
  // A tile's box in the card's coordinates.
  static QRect tileInCard(const ProjectCard& card, int index) {
    return mosaic(card)->tileRect(index).translated(card.cover()->mapTo(&card, QPoint(0, 0)));
  }
  // What the window shows over the card, after a repaint of the window.
  QImage seen(const ProjectCard& card) const {
    // repaint() paints at once, and a card in view composes in its paint, so looksComposed() is
    // current once this returns; some steps call seen() for that alone. RGB32 has no alpha, so
    // compared pictures differ only by colour.
    window->repaint();
    return window->grab(QRect(card.pos(), card.size())).toImage().convertToFormat(QImage::Format_RGB32);
  }
  static bool atRest(const ProjectCard& card) { return !mosaic(card)->fading(); }

  std::unique_ptr<QWidget> window;
};

TEST_F(ProjectCardFadeTest, AFadingPhotoIsDrawnOverTheKeptPictureWhichIsComposedOnlyWhereItArrivesAndEnds) {
  struct Case {
    const char* name;
    std::optional<QColor> ground;
  };
  const Case cases[] = {{"over an opaque ground", kCardGround}, {"translucent", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldColourDecodes decodes;
    DecodedImageCache images(decodes.decode());
    std::unique_ptr<ProjectCard> card(showCard(images, QPoint(20, 20), c.ground));
    ASSERT_NE(mosaic(*card), nullptr);
    ASSERT_EQ(mosaic(*card)->tileCount(), 3);
    for (const QString& photo : kColourPhotos) ASSERT_TRUE(decodes.holds(photo));
    const QImage before = seen(*card);
    const int composedBefore = card->looksComposed();

    decodes.answer(kColourPhotos[0]);
    ASSERT_TRUE(test_support::pumpUntil([&card] { return mosaic(*card)->fading(); }));
    const QRect tile = tileInCard(*card, 0);
    const QPoint inside = tile.center();
    seen(*card);
    EXPECT_EQ(card->looksComposed(), composedBefore) << "the photo's arrival composes nothing: it fades in over it";

    // Partway: the window shows the photo over the card, the picture is not composed at each step.
    ASSERT_TRUE(test_support::pumpUntil([&] {
      const QColor at = seen(*card).pixelColor(inside);
      // The photo's red is 220 and the ground's 16, so an even mix of them is 118: inside the
      // range, while neither the bare ground nor the finished photo is.
      return at.red() > 90 && at.red() < 190;
    })) << "the photo is seen partly faded in";
    EXPECT_EQ(card->looksComposed(), composedBefore);
    EXPECT_EQ(seen(*card).pixelColor(tile.topLeft()), before.pixelColor(tile.topLeft()))
        << "the cover's rounded corner shows the card, not the photo";

    ASSERT_TRUE(test_support::pumpUntil([&card] { return atRest(*card); }));
    // Painted before the count is read, since the tile is composed by the paint that follows the
    // end of the fade.
    const QImage settled = seen(*card);
    EXPECT_EQ(card->looksComposed(), composedBefore + 1) << "the end of the fade composes the tile once";
    EXPECT_EQ(card->lastComposedArea(), tile);
    EXPECT_GT(settled.pixelColor(inside).red(), 200);
    EXPECT_EQ(settled.pixelColor(tile.topLeft()), before.pixelColor(tile.topLeft())) << "the corner, at rest too";

    // A card built over the photos already decoded, composed in one go once at rest, looks the same.
    decodes.answer(kColourPhotos[1]);
    decodes.answer(kColourPhotos[2]);
    // Right after the answers the card may still be at rest without the new photos, so the last
    // tile's image must be there too.
    ASSERT_TRUE(test_support::pumpUntil([&card] { return atRest(*card) && !mosaic(*card)->tileImage(2).isNull(); }));
    // The first card spans x from 20 to 240, so at 300 this one stands clear of it and ends at
    // 520, within the 560 wide window.
    std::unique_ptr<ProjectCard> direct(showCard(images, QPoint(300, 20), c.ground));
    ASSERT_TRUE(
        test_support::pumpUntil([&direct] { return atRest(*direct) && !mosaic(*direct)->tileImage(2).isNull(); }));
    EXPECT_EQ(seen(*card), seen(*direct));
    EXPECT_GT(seen(*card).pixelColor(tileInCard(*card, 2).center()).blue(), 200) << "all three photos show";
  }
}

TEST_F(ProjectCardFadeTest, TheVeiledPhotosArrivalTakesTheVeilOutOfThePictureToDrawItOverTheFadingPhoto) {
  HeldColourDecodes decodes;
  DecodedImageCache images(decodes.decode());
  std::unique_ptr<ProjectCard> card(showCard(images, QPoint(20, 20), kCardGround, 9));
  ASSERT_EQ(mosaic(*card)->veilText(), QStringLiteral("共9张"));
  const QRect veiled = tileInCard(*card, 2);
  const QColor veilAlone = seen(*card).pixelColor(veiled.center() + QPoint(0, veiled.height() / 3));
  const int composedBefore = card->looksComposed();

  // Only the veiled photo is answered; the other two stay held, so no other tile fades or is
  // composed while the count is checked.
  decodes.answer(kColourPhotos[2]);
  ASSERT_TRUE(test_support::pumpUntil([&card] { return mosaic(*card)->fading(); }));
  seen(*card);
  // One composition at the arrival itself, where a photo without a veil needs none: a veil left in
  // the kept picture would lie beneath the fading photo.
  EXPECT_EQ(card->looksComposed(), composedBefore + 1);
  EXPECT_EQ(card->lastComposedArea(), veiled);

  ASSERT_TRUE(test_support::pumpUntil([&card] { return atRest(*card); }));
  const QColor veilOverPhoto = seen(*card).pixelColor(veiled.center() + QPoint(0, veiled.height() / 3));
  EXPECT_GT(veilOverPhoto.blue(), veilAlone.blue() + 40) << "the photo shows under the veil";
  std::unique_ptr<ProjectCard> direct(showCard(images, QPoint(300, 20), kCardGround, 9));
  decodes.answer(kColourPhotos[0]);
  decodes.answer(kColourPhotos[1]);
  ASSERT_TRUE(test_support::pumpUntil([&] { return atRest(*card) && atRest(*direct); }));
  EXPECT_EQ(seen(*card), seen(*direct));
}

TEST(ProjectMosaicCoverTest, PaintedAtAnotherPixelRatioATileIsScaledUntilItsCutForThatRatioArrives) {
  HeldColourDecodes decodes;
  DecodedImageCache images(decodes.decode());
  ProjectMosaicCover cover(kColourPhotos, kColourPhotos.size(), QSize(220, 158), &images);
  cover.setDrawnByHost(true);
  // answer() throws for a path nobody asked for, so this relies on the cover requesting its photos
  // when it is built, without being shown.
  for (const QString& photo : kColourPhotos) decodes.answer(photo);
  ASSERT_TRUE(test_support::pumpUntil([&cover] { return !cover.tileImage(0).isNull() && !cover.fading(); }));
  const QRect box = cover.tileRect(0);
  EXPECT_EQ(cover.tileImage(0).size(), box.size()) << "cut at the pixel ratio of the screen";

  QImage sharp(cover.size() * 2, QImage::Format_RGB32);
  // Painter coordinates stay those of the cover while each unit covers two pixels, hence
  // box.center() * 2 where a pixel is read.
  sharp.setDevicePixelRatio(2);
  sharp.fill(Qt::black);
  QPainter painter(&sharp);
  cover.paintSettledLook(painter, 2);
  painter.end();
  EXPECT_GT(sharp.pixelColor(box.center() * 2).red(), 200) << "drawn scaled meanwhile";
  // The path was dropped when first answered, so holding it now means that the paint at ratio 2
  // asked for it again.
  ASSERT_TRUE(decodes.holds(kColourPhotos[0])) << "cut again for twice the pixels";
  int changes = 0;
  QObject::connect(&cover, &ProjectMosaicCover::lookChanged, [&changes] { ++changes; });
  decodes.answer(kColourPhotos[0]);
  ASSERT_TRUE(test_support::pumpUntil([&cover, box] { return cover.tileImage(0).size() == box.size() * 2; }));
  EXPECT_EQ(cover.tileImage(0).devicePixelRatio(), 2);
  EXPECT_GE(changes, 1);
  EXPECT_FALSE(cover.fading()) << "taken without fading in again";
}

}  // namespace
