// A pick grid cell in a window: tag chips, the hover layer and its "备注" button, the recommended ribbon,
// the "待初修" badge with and without the information strip, the watermark over the photo's rectangle, a
// click that opens the photo, the photo growing under the pointer, the finished picture the cell keeps between
// paints, the tiled watermark raster that cells of one size share, the tile they share while their photos are
// still decoding, and the scaling of an arrived photo away from the UI thread before it fades in.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/decoded_image_cache.h"
#include "page/component/watermark/tiled_pattern_raster.h"
#include "page/component/watermark/tiled_raster_share.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/grid/pick_photo_grid_cell.h"
#include "pick_photo/page/grid/pp_pick_shoot_time_cache.h"
#include "pick_photo/page/grid/pp_rounded_picture_share.h"
#include "support/manual_clock.h"
#include "support/pump_until.h"

namespace {

using test_support::ptClickOn;
using test_support::ptHover;
using test_support::ptInWindow;

PpProjectSettings settingsWith(std::int64_t statusRemark, std::int64_t statusTags, std::optional<QString> tags) {
  PpProjectSettings settings;
  settings.statusRemark = statusRemark;
  settings.statusTags = statusTags;
  settings.tags = std::move(tags);
  return settings;
}

TEST(PpRemarkButton, IsOfferedWhereTheProjectCollectsRemarksOrTagsFromAList) {
  struct Case {
    std::optional<PpProjectSettings> settings;
    bool offered;
  };
  const Case cases[] = {{std::nullopt, false},
                        {settingsWith(1, 0, std::nullopt), true},
                        {settingsWith(0, 1, QStringLiteral("")), false},
                        {settingsWith(0, 1, std::nullopt), false},
                        {settingsWith(0, 1, QStringLiteral("外景,婚纱")), true},
                        {settingsWith(0, 0, QStringLiteral("外景")), false}};
  for (std::size_t index = 0; index < std::size(cases); ++index)
    EXPECT_EQ(ppRemarkButtonAvailable(cases[index].settings), cases[index].offered) << "case " << index;
}

class PpGridCell : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage photo(400, 600, QImage::Format_RGB32);
    photo.fill(QColor(40, 90, 200));
    path = folder.filePath(QStringLiteral("IMG_1.jpg"));
    ASSERT_TRUE(photo.save(path, "JPEG", 90));
    inputs.photo.imageId = 1;
    inputs.photo.path = path;
    inputs.photo.fileName = QStringLiteral("IMG_1.jpg");
    inputs.photo.width = 4000;
    inputs.photo.height = 6000;
  }
  // The cell in a window of its own with room around it, the pointer in that room.
  void open(QSize size = {300, 450}) {
    PpGridCellHooks hooks;
    hooks.open = [this] { ++opened; };
    hooks.openRemark = [this] { ++remarks; };
    hooks.toggleRecommended = [this] { ++recommendToggles; };
    hooks.runRaster = runRaster;
    if (withControls) {
      hooks.markControls = [](const LocalPhoto&, bool hovered) {
        auto controls = std::make_unique<HoverRecorder>(hovered ? QStringLiteral("hovered") : QStringLiteral("resting"));
        return controls;
      };
      hooks.hoverMarkControls = [](QWidget& controls, bool hovered) {
        if (auto* told = dynamic_cast<HoverRecorder*>(&controls))
          told->setMade(hovered ? QStringLiteral("hovered") : QStringLiteral("resting"));
      };
    }
    cell.reset();
    host = std::make_unique<QWidget>();
    host->resize(size + QSize(80, 80));
    cell = std::make_unique<PickPhotoGridCell>(inputs, hooks, images, shootTimes, clock, host.get());
    cell->setGeometry(QRect(QPoint(40, 40), size));
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    QTest::mouseMove(host->windowHandle(), QPoint(5, 5));
    ASSERT_FALSE(cell->hovered());
  }
  bool labelShown(const QString& text) const {
    for (QLabel* label : cell->findChildren<QLabel*>())
      if (label->isVisible() && label->text() == text) return true;
    return false;
  }
  QColor pixel(QPoint at) const { return cell->grab().toImage().pixelColor(at); }
  // The near-white pixels the cell shows in `area` (the photo here is blue: white is watermark).
  int whitePixelsIn(const QRect& area) const { return whitePixels(*cell, area); }
  static int whitePixels(PickPhotoGridCell& shownCell, const QRect& area) {
    const QImage shown = shownCell.grab().toImage();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor at = shown.pixelColor(x, y);
        count += std::min({at.red(), at.green(), at.blue()}) > 170 ? 1 : 0;
      }
    return count;
  }

  // Marking controls that know the hover state they were made for or last told of.
  class HoverRecorder final : public QWidget {
   public:
    explicit HoverRecorder(QString made) : _made(std::move(made)) {}
    const QString& made() const { return _made; }
    void setMade(QString made) { _made = std::move(made); }
    QSize sizeHint() const override { return {24, 24}; }

   private:
    QString _made;
  };

  bool withControls = false;
  std::function<QFuture<QImage>(std::function<QImage()>)> runRaster;  // none: the shared pool
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  QTemporaryDir folder;
  QString path;
  DecodedImageCache images;
  PpPickShootTimeCache shootTimes{[](const QString&) { return QtFuture::makeReadyFuture<std::int64_t>(0); }};
  PpGridCellInputs inputs;
  std::unique_ptr<QWidget> host;
  std::unique_ptr<PickPhotoGridCell> cell;
  int opened = 0;
  int remarks = 0;
  int recommendToggles = 0;
};

TEST_F(PpGridCell, TagChipsShowUntilThePointerComesAndTheHoverLayerOffersWhatTheProjectCollects) {
  inputs.photo.tags = QStringLiteral("外景,婚纱");
  inputs.settings = settingsWith(0, 1, QStringLiteral(""));  // tags on, but no tag list
  open();
  EXPECT_EQ(cell->tagChipTexts(), (QStringList{"外景", "婚纱"}));
  EXPECT_FALSE(labelShown(QStringLiteral("点击看大图")));
  ptHover(cell.get());
  EXPECT_TRUE(cell->hovered());
  EXPECT_TRUE(cell->tagChipTexts().isEmpty());
  EXPECT_TRUE(labelShown(QStringLiteral("点击看大图")));
  EXPECT_EQ(cell->remarkButton(), nullptr) << "only the hint";

  PpGridCellInputs remarking = inputs;
  remarking.settings = settingsWith(1, 0, std::nullopt);
  cell->setInputs(remarking);
  ASSERT_NE(cell->remarkButton(), nullptr);
  EXPECT_TRUE(cell->remarkButton()->isVisible());
  ptClickOn(cell->remarkButton());
  EXPECT_EQ(remarks, 1);
  EXPECT_EQ(opened, 0) << "the remark button does not open the photo";
}

// One pointer move from outside the cell onto its controls enters both at once: the cell's hover change comes
// while that entry is still being handed out, so the controls under the pointer are told of it, not replaced.
TEST_F(PpGridCell, APointerLandingOnTheControlsInOneMoveKeepsThoseControlsAndTellsThemOfTheHover) {
  withControls = true;
  open();
  const auto shownControls = [this] {
    QStringList made;
    for (QWidget* child : cell->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const auto* controls = dynamic_cast<const HoverRecorder*>(child);
      if (controls != nullptr && controls->isVisible()) made << controls->made();
    }
    return made;
  };
  ASSERT_EQ(shownControls(), QStringList{"resting"});
  // The cell lays its controls at their size in its top-right corner.
  const QPoint onControls(cell->width() - 12, 12);
  QWidget* const first = host->childAt(ptInWindow(cell.get(), onControls));
  ASSERT_NE(dynamic_cast<HoverRecorder*>(first), nullptr);
  EXPECT_EQ(dynamic_cast<HoverRecorder*>(host->childAt(ptInWindow(cell.get(), QPoint(12, 12)))), nullptr)
      << "the rest of the top row is the cell's";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    QTest::mouseMove(host->windowHandle(), ptInWindow(cell.get(), onControls));
    EXPECT_TRUE(cell->hovered());
    QCoreApplication::processEvents();
    EXPECT_EQ(shownControls(), QStringList{"hovered"}) << "one set of controls, the hovered one";
    auto* under = dynamic_cast<HoverRecorder*>(host->childAt(ptInWindow(cell.get(), onControls)));
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->made(), QStringLiteral("hovered"));
    EXPECT_EQ(under, first) << "the same controls";
    QTest::mouseMove(host->windowHandle(), QPoint(5, 5));
    EXPECT_FALSE(cell->hovered());
    EXPECT_EQ(shownControls(), QStringList{"resting"});
  }
}

TEST_F(PpGridCell, AClickOpensThePhotoAndTheThumbnailFadesIn) {
  open();
  ASSERT_TRUE(test_support::pumpUntil([&] {
    const QColor middle = pixel(QPoint(150, 225));
    return middle.blue() > 150 && middle.red() < 90;
  })) << "the photo's colour in the middle";
  EXPECT_TRUE(test_support::pumpUntil([&] { return cell->thumbnailSettled(); })) << "faded in";
  // The corners are rounded off: the window shows through at the very corner, the photo just inside it.
  const QImage shown = host->grab().toImage();
  const QColor corner = shown.pixelColor(cell->geometry().topLeft());
  const QColor inside = shown.pixelColor(cell->geometry().topLeft() + QPoint(8, 8));
  EXPECT_NE(corner, inside);
  EXPECT_EQ(corner, shown.pixelColor(5, 5)) << "the host's own background";
  ptClickOn(cell.get(), QPoint(150, 300));
  EXPECT_EQ(opened, 1);
}

// A file the decoder cannot read shows the image glyph on the dark tile, and counts as shown.
TEST_F(PpGridCell, AnUnreadableFileShowsTheImageGlyph) {
  QFile broken(path);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("not a photo");
  broken.close();
  open();
  ASSERT_TRUE(test_support::pumpUntil([&] { return cell->thumbnailSettled(); }));
  const QImage shown = cell->grab().toImage();
  int lit = 0;
  for (int y = 200; y < 250; ++y)
    for (int x = 125; x < 175; ++x) lit += shown.pixelColor(x, y).value() > 60 ? 1 : 0;
  EXPECT_GT(lit, 20) << "the glyph in the middle of the tile";
  EXPECT_LT(shown.pixelColor(30, 30).value(), 40) << "the tile around it stays dark";
}

TEST_F(PpGridCell, ARecommendedPhotoShowsTheRibbonAcrossTheCorner) {
  struct Case {
    std::int64_t recommended;
    bool yellow;
  };
  for (const Case& c : {Case{1, true}, Case{0, false}}) {
    inputs.photo.recommended = c.recommended;
    open();
    const QColor corner = pixel(QPoint(12, 12));  // on the band's middle line, clear of its text
    const bool yellow = corner.red() > 200 && corner.green() > 180 && corner.blue() < 120;
    EXPECT_EQ(yellow, c.yellow) << "recommended " << c.recommended << " shows " << corner.name().toStdString();
  }
}

TEST_F(PpGridCell, ThePendingBadgeSitsAboveTheStripAndGoesOnHoverAndOnceRetouched) {
  inputs.preRetouchPreset = true;
  struct Case {
    bool showInfo;
    int gapBelow;
  };
  for (const Case& c : {Case{false, PickPhotoGridCell::kBadgeInset}, Case{true, PickPhotoGridCell::kBadgeAboveStrip}}) {
    inputs.showInfo = c.showInfo;
    open();
    const std::optional<QRect> badge = cell->pendingBadgeRect();
    ASSERT_TRUE(badge.has_value()) << "info " << c.showInfo;
    EXPECT_EQ(badge->left(), PickPhotoGridCell::kBadgeInset);
    EXPECT_EQ(cell->height() - (badge->bottom() + 1), c.gapBelow) << "info " << c.showInfo;
    const QColor inside = pixel(badge->topLeft() + QPoint(2, 2));
    EXPECT_LT(inside.value(), 110) << "a dark box behind the text";
  }
  ptHover(cell.get());
  EXPECT_FALSE(cell->pendingBadgeRect().has_value());

  PpGridCellInputs retouched = inputs;
  retouched.photo.retouchedPath = path;
  cell->setInputs(retouched);
  EXPECT_FALSE(cell->pendingBadgeRect().has_value());
}

TEST_F(PpGridCell, TheWatermarkLiesOverThePhotosRectangleOrTheWholeTileWhenItsSizeIsUnknown) {
  struct Case {
    double width;
    double height;
    QSize tile;
    QRect layer;
  };
  for (const Case& c : {Case{4000, 6000, {300, 450}, {0, 0, 300, 450}}, Case{4000, 6000, {300, 300}, {50, 0, 200, 300}},
                        Case{0, 0, {300, 300}, {0, 0, 300, 300}}}) {
    inputs.photo.width = c.width;
    inputs.photo.height = c.height;
    open(c.tile);
    EXPECT_EQ(cell->watermarkRect(), c.layer) << c.width << "x" << c.height;
  }
}

TEST_F(PpGridCell, TheContextMenuPreviewsAndRecommendsOrTakesTheRecommendationBack) {
  struct Case {
    std::int64_t recommended;
    int entry;
    const char* secondText;
    int opens;
    int toggles;
  };
  for (const Case& c : {Case{0, 0, "推荐", 1, 0}, Case{0, 1, "推荐", 0, 1}, Case{1, 1, "取消推荐", 0, 1}}) {
    SCOPED_TRACE(testing::Message() << "recommended " << c.recommended << ", entry " << c.entry);
    opened = 0;
    recommendToggles = 0;
    inputs.photo.recommended = c.recommended;
    open();
    ptClickOn(cell.get(), QPoint(150, 300), Qt::RightButton);
    EXPECT_EQ(opened, 0) << "a right click does not open the photo";
    QMenu* menu = cell->flyouts().openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test_support::pumpUntil([&] { return menu->isVisible(); }));
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("预览"), QString::fromUtf8(c.secondText)}));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().value(c.entry)).center());
    ASSERT_TRUE(test_support::pumpUntil([&] { return opened + recommendToggles > 0; }));
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(recommendToggles, c.toggles);
    EXPECT_EQ(cell->flyouts().openMenu(), nullptr) << "the menu has closed";
  }
}

// The photo grows to 1.05 about its centre while the pointer is over the cell, eased over 200 ms, and goes back
// when the pointer leaves. Shown whole in a square tile, the 2:3 photo leaves the tile's ground at its sides:
// just beyond its left edge the grown photo covers what was ground.
TEST_F(PpGridCell, ThePhotoGrowsUnderThePointerAndShrinksBackWhenItLeaves) {
  inputs.fit = ImageFit::Contain;
  open({300, 300});  // the photo 200 × 300, from x 50 to 250
  ASSERT_TRUE(test_support::pumpUntil([&] { return cell->thumbnailSettled(); }));
  const QPoint beside(47, 150);  // 3 pixels left of the photo at rest, 2 inside it grown by 5 %
  const auto photoShownAt = [&](QPoint at) {
    const QColor shown = pixel(at);
    return shown.blue() > shown.red() + 30;  // the photo is blue, the tile's ground grey, veiled or not
  };
  EXPECT_FALSE(photoShownAt(beside));
  EXPECT_TRUE(photoShownAt(QPoint(53, 150)));

  QTest::mouseMove(host->windowHandle(), ptInWindow(cell.get(), QPoint(150, 150)));
  ASSERT_TRUE(cell->hovered());
  EXPECT_FALSE(photoShownAt(beside)) << "not grown at once";
  clock->advanceBy(PickPhotoGridCell::kZoomMs / 2);
  EXPECT_GT(cell->thumbnailZoom(), 1.0);
  EXPECT_LT(cell->thumbnailZoom(), PickPhotoGridCell::kHoverZoom) << "under way half-way through";
  clock->advanceBy(PickPhotoGridCell::kZoomMs);
  EXPECT_DOUBLE_EQ(cell->thumbnailZoom(), PickPhotoGridCell::kHoverZoom);
  EXPECT_TRUE(photoShownAt(beside)) << "grown over the ground beside it";

  QTest::mouseMove(host->windowHandle(), QPoint(5, 5));
  ASSERT_FALSE(cell->hovered());
  clock->advanceBy(PickPhotoGridCell::kZoomMs / 2);
  EXPECT_GT(cell->thumbnailZoom(), 1.0) << "shrinking, not at once";
  clock->advanceBy(PickPhotoGridCell::kZoomMs);
  EXPECT_DOUBLE_EQ(cell->thumbnailZoom(), 1.0);
  EXPECT_FALSE(photoShownAt(beside)) << "back to its size";
}

// The cell keeps what it painted while nothing changes (a repaint while scrolling copies it), and paints anew
// when the watermark changes or the photo's shown file does; a photo the cache holds shows at once.
TEST_F(PpGridCell, TheKeptPictureIsPaintedAnewForANewWatermarkOrANewFile) {
  open();
  ASSERT_TRUE(test_support::pumpUntil([&] { return cell->thumbnailSettled(); }));
  const QRect middle(100, 195, 100, 60);
  const auto whitePixels = [&] { return whitePixelsIn(middle); };
  EXPECT_EQ(whitePixels(), 0) << "no watermark yet";
  const int kept = cell->finishedPictures();
  cell->grab();
  cell->repaint();
  EXPECT_EQ(cell->finishedPictures(), kept) << "nothing changed: the kept picture is drawn";

  PpGridCellInputs marked = inputs;
  PpProjectSettings settings;
  settings.wmEnabled = 1;
  settings.wmType = 0;    // text
  settings.wmLayout = 0;  // one mark in the middle of the nine-grid
  settings.wmGridIndex = 4;
  settings.wmOpacity = 100;
  settings.wmText = QStringLiteral("PROOF ONLY");
  marked.settings = settings;
  cell->setInputs(marked);
  EXPECT_GT(whitePixels(), 10) << "the new watermark in the middle";
  EXPECT_GT(cell->finishedPictures(), kept);

  QImage red(400, 600, QImage::Format_RGB32);
  red.fill(QColor(220, 30, 30));
  const QString retouched = folder.filePath(QStringLiteral("IMG_1_retouched.jpg"));
  ASSERT_TRUE(red.save(retouched, "JPEG", 90));
  marked.photo.retouchedPath = retouched;
  cell->setInputs(marked);
  EXPECT_TRUE(test_support::pumpUntil([&] {
    const QColor shown = pixel(QPoint(60, 60));
    return shown.red() > 180 && shown.blue() < 80;
  })) << "the retouched file replaces the photo";
  EXPECT_GT(whitePixels(), 10) << "under the same watermark";

  // A second cell of the same file, as when scrolling back: the decoded picture shows without a fade.
  inputs = marked;
  open();
  EXPECT_TRUE(cell->thumbnailSettled());
  const QColor shown = pixel(QPoint(60, 60));
  EXPECT_TRUE(shown.red() > 180 && shown.blue() < 80) << shown.name().toStdString();
}

// A tiled watermark's raster is drawn where the cell is told to draw it (the page keeps the shared pool free for
// the scaling of the cells' pictures), and shows over the photo once drawn.
TEST_F(PpGridCell, TheTiledWatermarkIsDrawnByTheGivenRunnerAndShowsOverThePhoto) {
  QThreadPool rasterThreads;
  int jobs = 0;
  runRaster = [&](std::function<QImage()> job) {
    ++jobs;
    return QtConcurrent::run(&rasterThreads, std::move(job));
  };
  PpProjectSettings settings;
  settings.wmEnabled = 1;
  settings.wmType = 0;    // text
  settings.wmLayout = 1;  // tiled
  settings.wmOpacity = 100;
  settings.wmText = QStringLiteral("PROOF ONLY");
  inputs.settings = settings;
  open();
  ASSERT_TRUE(test_support::pumpUntil([&] { return cell->thumbnailSettled(); }));
  EXPECT_TRUE(test_support::pumpUntil([&] {
    clock->advanceBy(TiledPatternRaster::kDebounceMs);
    return whitePixelsIn(cell->rect()) > 50;
  })) << "the tiled marks over the photo";
  EXPECT_GT(jobs, 0) << "drawn by the given runner";
  cell.reset();  // before the runner it was given
  rasterThreads.waitForDone();
}

// Cells of one size showing one tiled watermark draw one raster between them; a cell of another size has its
// own, and a new watermark text gives every size a new raster in place of the old.
TEST_F(PpGridCell, CellsOfOneSizeShareOneTiledRasterRenewedForANewWatermarkOrAnotherSize) {
  QThreadPool rasterThreads;
  int jobs = 0;
  auto share = std::make_shared<TiledRasterShare>(clock, [&](std::function<QImage()> job) {
    ++jobs;
    return QtConcurrent::run(&rasterThreads, std::move(job));
  });
  PpProjectSettings settings;
  settings.wmEnabled = 1;
  settings.wmType = 0;    // text
  settings.wmLayout = 1;  // tiled
  settings.wmOpacity = 100;
  settings.wmText = QStringLiteral("PROOF");
  inputs.settings = settings;
  inputs.fit = ImageFit::Cover;  // the watermark over the whole tile
  host = std::make_unique<QWidget>();
  host->resize(1000, 560);
  PpGridCellHooks hooks;
  hooks.rasters = share;
  const QRect places[] = {{20, 20, 300, 450}, {340, 20, 300, 450}, {660, 20, 300, 300}};
  std::vector<std::unique_ptr<PickPhotoGridCell>> cells;
  for (const QRect& place : places) {
    cells.push_back(std::make_unique<PickPhotoGridCell>(inputs, hooks, images, shootTimes, clock, host.get()));
    cells.back()->setGeometry(place);
  }
  host->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  QTest::mouseMove(host->windowHandle(), QPoint(5, 5));  // beside the cells
  const auto allMarked = [&] {
    return std::all_of(cells.begin(), cells.end(), [](const auto& shown) {
      return shown->thumbnailSettled() && whitePixels(*shown, shown->rect()) > 50;
    });
  };
  ASSERT_TRUE(test_support::pumpUntil(allMarked)) << "every cell shows the tiled marks";
  EXPECT_EQ(jobs, 2) << "one raster for the two tall cells, one for the square one";
  EXPECT_EQ(share->heldCount(), 2);
  const QImage tallBefore = cells[0]->grab().toImage();
  EXPECT_EQ(tallBefore, cells[1]->grab().toImage()) << "the two tall cells show the same picture";

  PpGridCellInputs renamed = inputs;
  renamed.settings->wmText = QStringLiteral("SAMPLE COPY");
  for (auto& cell : cells) cell->setInputs(renamed);
  EXPECT_TRUE(test_support::pumpUntil([&] { return jobs == 4 && allMarked() && cells[0]->grab().toImage() != tallBefore; }))
      << "a new raster for each size, showing the new text";
  EXPECT_EQ(share->heldCount(), 2) << "the rasters of the old text are let go";

  cells.pop_back();
  EXPECT_EQ(share->heldCount(), 1) << "the square raster goes with the last cell of its size";
  cells.clear();
  EXPECT_EQ(share->heldCount(), 0);
  rasterThreads.waitForDone();
}

// Jobs held until the test lets them run, each answered through its own future.
class HeldJobs {
 public:
  QFuture<QImage> hold(std::function<QImage()> job) {
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    _held.push_back({std::move(job), promise});
    return promise->future();
  }
  int count() const { return static_cast<int>(_held.size()); }
  void runAll() {
    for (auto& [job, promise] : std::exchange(_held, {})) {
      promise->addResult(job());
      promise->finish();
    }
  }

 private:
  std::vector<std::pair<std::function<QImage()>, std::shared_ptr<QPromise<QImage>>>> _held;
};

// An arrived photo is scaled to its cell by the given runner and fades in only once that copy is there; until
// then the cell shows its plain tile.
TEST_F(PpGridCell, AnArrivedPhotoIsScaledByTheGivenRunnerBeforeItFadesIn) {
  HeldJobs scalings;
  PpGridCellHooks hooks;
  hooks.runScaling = [&](std::function<QImage()> job) { return scalings.hold(std::move(job)); };
  host = std::make_unique<QWidget>();
  host->resize(380, 530);
  cell = std::make_unique<PickPhotoGridCell>(inputs, hooks, images, shootTimes, clock, host.get());
  cell->setGeometry(QRect(40, 40, 300, 450));
  host->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  QTest::mouseMove(host->windowHandle(), QPoint(5, 5));
  const auto photoShown = [&] {
    const QColor middle = pixel(QPoint(150, 225));
    return middle.blue() > middle.red() + 60;
  };
  ASSERT_TRUE(test_support::pumpUntil([&] { return scalings.count() > 0; })) << "the decoded photo is handed over";
  QTest::qWait(50);
  EXPECT_FALSE(cell->thumbnailSettled());
  EXPECT_FALSE(photoShown()) << "nothing of the photo before its scaled copy";
  scalings.runAll();
  EXPECT_TRUE(test_support::pumpUntil([&] { return cell->thumbnailSettled() && photoShown(); })) << "faded in";
  EXPECT_EQ(scalings.count(), 0) << "no second scaling for the same size";
  cell.reset();  // before the runner it was given
}

// Cells whose photos are still decoding draw one tile per size between them, the same picture a cell paints of
// its own tile; each takes a picture of its own once its photo shows, and the shared tiles go.
TEST_F(PpGridCell, CellsWaitingForTheirPhotosShareOneTilePerSizeUntilThePhotosShow) {
  QImage decoded(500, 750, QImage::Format_RGB32);
  decoded.fill(QColor(40, 90, 200));
  HeldJobs decodes;
  DecodedImageCache held([&](const QString&, QSize) { return decodes.hold([decoded] { return decoded; }); });
  auto tiles = std::make_shared<PpRoundedPictureShare>();
  PpGridCellHooks sharing;
  sharing.tiles = tiles;
  host = std::make_unique<QWidget>();
  host->resize(1300, 560);
  const QRect places[] = {{20, 20, 300, 450}, {340, 20, 300, 450}, {660, 20, 300, 300}, {980, 20, 300, 450}};
  std::vector<std::unique_ptr<PickPhotoGridCell>> cells;
  for (std::size_t index = 0; index < std::size(places); ++index) {
    PpGridCellInputs own = inputs;
    own.photo.path = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(index));
    // The last cell paints its own tile, for the look to compare with.
    cells.push_back(std::make_unique<PickPhotoGridCell>(own, index + 1 < std::size(places) ? sharing : PpGridCellHooks{},
                                                        held, shootTimes, clock, host.get()));
    cells.back()->setGeometry(places[index]);
  }
  host->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  QTest::mouseMove(host->windowHandle(), QPoint(5, 540));  // below the cells
  for (auto& shown : cells) shown->repaint();
  EXPECT_EQ(tiles->heldCount(), 2) << "one tile for the two tall cells, one for the square one";
  const QImage ownTile = cells[3]->grab().toImage();
  EXPECT_EQ(cells[0]->grab().toImage(), ownTile) << "the shared tile looks as a cell's own";
  EXPECT_EQ(cells[1]->grab().toImage(), ownTile);

  ASSERT_EQ(decodes.count(), 4);
  decodes.runAll();
  ASSERT_TRUE(test_support::pumpUntil([&] {
    return std::all_of(cells.begin(), cells.end(), [](const auto& shown) { return shown->thumbnailSettled(); });
  }));
  for (auto& shown : cells) shown->repaint();
  EXPECT_EQ(tiles->heldCount(), 0) << "every cell shows its photo in a picture of its own";
  const QColor middle = cells[0]->grab().toImage().pixelColor(150, 225);
  EXPECT_GT(middle.blue(), middle.red() + 60) << "the photo shows";
  EXPECT_EQ(cells[0]->grab().toImage(), cells[3]->grab().toImage());
  cells.clear();
}

}  // namespace
