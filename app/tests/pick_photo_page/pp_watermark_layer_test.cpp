// The watermark layer and its tiled patterns: placement rules, the lattice, the raster's bounds and timing
// on a manual clock, and what the layer draws over a photo.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "page/component/watermark/pp_watermark_layer.h"
#include "page/component/watermark/tiled_pattern_raster.h"
#include "page/component/watermark/tiled_watermark_lattice.h"
#include "pick_photo/page/watermark/pp_watermark_config_from.h"
#include "support/manual_clock.h"
#include "support/pump_until.h"

namespace {

using test_support::pumpUntil;
namespace tw = tiled_watermark;

// Cells run row by row from the top left: the column is index % 3 and the row index / 3, each less
// 1. Index 6 gives column 0 and row 2, so (-1, 1). Indexes outside 0 to 8 go to the nearest end,
// -3 to cell 0 and 12 to cell 8.
TEST(PpWatermarkRules, GridAlignmentKeepsTheCellIndexInTheGrid) {
  const struct {
    std::int64_t index;
    PpGridAlignment alignment;
  } cases[] = {{0, {-1, -1}}, {2, {1, -1}}, {4, {0, 0}}, {6, {-1, 1}}, {8, {1, 1}}, {-3, {-1, -1}}, {12, {1, 1}}};
  for (const auto& c : cases) EXPECT_EQ(ppWatermarkGridAlignment(c.index), c.alignment) << c.index;
}

// In the 1000 by 500 box a 400 by 400 picture is scaled by min(2.5, 1.25) to 500 by 500, leaving
// 250 on each side. A picture with a zero side has no usable ratio and gets the whole box.
TEST(PpWatermarkRules, ImageRectLetterboxesOrTakesTheWholeBox) {
  const struct {
    QSizeF picture;
    ImageFit fit;
    QRectF rect;
  } cases[] = {
      {{400, 400}, ImageFit::Contain, {250, 0, 500, 500}},
      {{400, 0}, ImageFit::Contain, {0, 0, 1000, 500}},
      {{0, 400}, ImageFit::Contain, {0, 0, 1000, 500}},
      {{400, 400}, ImageFit::Cover, {0, 0, 1000, 500}},
  };
  for (const auto& c : cases) EXPECT_EQ(ppWatermarkImageRect({1000, 500}, c.picture, c.fit), c.rect);
  // A box without width comes back as it is, even with a valid picture.
  EXPECT_EQ(ppWatermarkImageRect({0, 500}, {400, 400}, ImageFit::Contain), QRectF(0, 0, 0, 500));
}

// Opacity is stored in percent and clamped to 0 to 100 before it becomes a fraction, so -20 gives
// 0 and 150 gives 1.
TEST(PpWatermarkRules, OpacityIsKeptToItsRangeAndTheRecordsGiveTheirEightColumns) {
  const struct {
    std::int64_t stored;
    double opacity;
  } cases[] = {{0, 0}, {-20, 0}, {50, 0.5}, {150, 1}};
  for (const auto& c : cases) {
    PpWatermarkVisualConfig config;
    config.wmOpacity = c.stored;
    EXPECT_DOUBLE_EQ(config.opacity(), c.opacity) << c.stored;
  }
  PpPickOptions options;
  options.wmEnabled = 1;
  options.wmType = 2;
  options.wmLayout = 1;
  options.wmGridIndex = 7;
  options.wmOpacity = 64;
  options.wmText = QStringLiteral("样片");
  options.wmTextColor = 0x80FF0000;
  options.wmImageFile = QStringLiteral("wm_custom.png");
  // The expected value is filled by position, as are the configs further down, so reordering the
  // struct's members would change what these tests set.
  EXPECT_EQ(ppWatermarkConfigFrom(options), (PpWatermarkVisualConfig{1, 2, 1, 7, 64, QStringLiteral("样片"), 0x80FF0000,
                                                                    QStringLiteral("wm_custom.png")}));
  // A type 2 is drawn as text.
  EXPECT_FALSE(ppWatermarkConfigFrom(options).isImage());
}

TEST(TiledWatermarkLattice, HalfExtentAndAtMostAbout400MarksAfterAtMostEightEnlargements) {
  // A w by h rectangle turned by 45 degrees reaches (w + h) / (2√2) from its centre, about 565.7
  // here; 60 more is the margin for a step of 40.
  EXPECT_DOUBLE_EQ(tw::halfExtent({1000, 600}, 40), 1600 / 2.8284271247461903 + 60);
  const struct {
    QSizeF area;
    double step;
  } cases[] = {{{300, 200}, 60}, {{1920, 1080}, 40}, {{8000, 6000}, 30}, {{100000, 100000}, 2}};
  // The last case is the hard one: its extent is about 70700, so at a step of 2 a single row would
  // need some 70000 marks.
  for (const auto& c : cases) {
    const double extent = tw::halfExtent(c.area, c.step);
    const tw::Steps steps = tw::capSteps(extent, c.step, c.step * 0.9);
    EXPECT_LE(steps.enlargements, tw::kMaxEnlargements);
    const std::size_t marks = tw::markCentres(extent, steps).size();
    // When the enlargements run out the steps are used as they stand, so the kMaxMarks bound is
    // checked only when the loop stopped earlier.
    if (steps.enlargements < tw::kMaxEnlargements) {
      EXPECT_LE(tw::columns(extent, steps.x) * tw::rows(extent, steps.y), tw::kMaxMarks);
    }
    EXPECT_LE(marks, 460u) << c.area.width();
    // Marks keep their size: only the steps grow.
    EXPECT_GE(steps.x, c.step);
  }
  // The extent is about 267, so roughly 9 columns by 10 rows are needed and the steps stay as
  // asked.
  EXPECT_EQ(tw::capSteps(tw::halfExtent({300, 200}, 60), 60, 54).enlargements, 0);
}

TEST(TiledWatermarkLattice, OddRowsAreShiftedByHalfAStep) {
  const tw::Steps steps{50, 40, 0};
  const std::vector<QPointF> centres = tw::markCentres(100, steps);
  ASSERT_FALSE(centres.empty());
  const double firstRowY = centres.front().y();
  // Returns the x of the first centre listed in a row, which relies on rows being listed from left
  // to right. A missing row gives 1e9, which fails the comparison.
  const auto rowStart = [&](double y) {
    for (const QPointF& centre : centres)
      if (std::abs(centre.y() - y) < 1e-9) return centre.x();
    return 1e9;
  };
  EXPECT_DOUBLE_EQ(firstRowY, -100);
  // Even rows begin one whole step outside the extent of 100, so the half step of 25 added to odd
  // rows, giving -125, still leaves the left edge covered.
  EXPECT_DOUBLE_EQ(rowStart(-100), -150);
  EXPECT_DOUBLE_EQ(rowStart(-60), -125);
  EXPECT_DOUBLE_EQ(rowStart(-20), -150);
}

TEST(TiledWatermarkLattice, APictureFitsItsTileAndTakesTheLargerRowStep) {
  const tw::PictureMark mark = tw::pictureMark({300, 100}, 36, 1.95, 0.92);
  EXPECT_DOUBLE_EQ(mark.drawn.width(), 36);
  EXPECT_DOUBLE_EQ(mark.drawn.height(), 12);
  EXPECT_DOUBLE_EQ(mark.steps.x, 1.95 * (36 + 19.8));
  // The first term is 51.336 and the second 52.83, so the second wins. It counts the full tile of
  // 36, not the drawn height of 12.
  EXPECT_DOUBLE_EQ(mark.steps.y, std::max((36 + 19.8) * 0.92, 36 + 16.83));
  EXPECT_TRUE(tw::pictureMark({0, 100}, 36, 1, 1).drawn.isEmpty());
}

TEST(TiledWatermarkLattice, RasterSizesAreCappedAndSmallResizesKeepTheRaster) {
  // The ratio is capped at 1.2, so 100 by 50 at ratio 2 becomes 120 by 60. Each side is kept
  // between 1 and 4096, and 333.3 × 1.2 = 399.96 becomes 400.
  const struct {
    QSizeF area;
    double ratio;
    QSize raster;
  } cases[] = {
      {{100, 50}, 1, {100, 50}}, {{100, 50}, 2, {120, 60}}, {{10000, 0.2}, 1, {4096, 1}}, {{333.3, 10}, 1.2, {400, 12}},
  };
  for (const auto& c : cases) EXPECT_EQ(tw::rasterSize(c.area, c.ratio), c.raster) << c.area.width();
  // Each side may differ by less than half a pixel; a difference of exactly 0.5 already asks for a
  // new raster.
  EXPECT_TRUE(tw::sameLayoutSize({100, 100}, {100.3, 99.8}));
  EXPECT_FALSE(tw::sameLayoutSize({100, 100}, {100.5, 100}));
  EXPECT_FALSE(tw::sameLayoutSize({100, 100}, {100, 99.4}));
}

// Raster jobs answered by the test, in order.
struct HeldRuns {
  // Promises and jobs share an index. The promises are held by pointer so that a test can drop one
  // unanswered.
  std::vector<std::shared_ptr<QPromise<QImage>>> promises;
  std::vector<std::function<QImage()>> jobs;
  // The returned function keeps a pointer to this object, so the HeldRuns must outlive each raster
  // that uses it; the tests declare it first.
  TiledPatternRaster::Run run() {
    return [this](std::function<QImage()> job) {
      auto promise = std::make_shared<QPromise<QImage>>();
      promise->start();
      promises.push_back(promise);
      jobs.push_back(std::move(job));
      return promise->future();
    };
  }
  // The job runs here, on the test's thread, and not when it was handed over. Until then the
  // raster sees a job still in progress.
  void answer(std::size_t index) {
    promises[index]->addResult(jobs[index]());
    promises[index]->finish();
  }
};

// The image has exactly the requested raster size, so its width tells which request produced it.
QImage filled(QSize raster, QSizeF) {
  QImage image(raster, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return image;
}

TEST(TiledPatternRaster, OneRasterAtATimeAndABurstOfChangesCostsOne) {
  auto clock = std::make_shared<ManualClock>();
  HeldRuns runs;
  TiledPatternRaster raster(clock, filled, runs.run());
  raster.ensure({200, 100}, 1);
  raster.ensure({200, 100}, 1);
  ASSERT_EQ(runs.jobs.size(), 1u);
  runs.answer(0);
  // The result reaches the raster through the event loop, so answering alone is not enough.
  ASSERT_TRUE(pumpUntil([&] { return !raster.image().isNull(); }));
  EXPECT_EQ(raster.image().size(), QSize(200, 100));
  raster.ensure({200.3, 100}, 1);
  EXPECT_EQ(runs.jobs.size(), 1u);
  // A real size change starts a job at once, without the debounce. The ratio of 2 is capped, so
  // the width is 201 × 1.2 = 241.2, kept as 241.
  raster.ensure({201, 100}, 2);
  EXPECT_EQ(runs.jobs.size(), 2u);
  runs.answer(1);
  ASSERT_TRUE(pumpUntil([&] { return raster.image().width() == 241; }));

  // Five changes within 100 ms: one new raster, 100 ms after the last.
  int changes = 0;
  QObject::connect(&raster, &TiledPatternRaster::changed, [&] { ++changes; });
  // Each setRender starts the wait afresh. The last comes at 80 ms and the loop ends at 100 ms, so
  // the ensure calls inside it start no job.
  for (int change = 0; change < 5; ++change) {
    raster.setRender(filled);
    clock->advanceBy(20);
    raster.ensure({201, 100}, 2);
  }
  EXPECT_EQ(runs.jobs.size(), 2u);
  clock->advanceBy(TiledPatternRaster::kDebounceMs);
  // When the wait ends the raster only signals the change; the next ensure starts the job, and a
  // second one while it runs adds nothing.
  EXPECT_EQ(changes, 1);
  raster.ensure({201, 100}, 2);
  raster.ensure({201, 100}, 2);
  EXPECT_EQ(runs.jobs.size(), 3u);
  // A job given up (its promise gone unanswered) leaves the last raster.
  runs.promises[2].reset();
  // Destroying an unfinished QPromise cancels its future. The raster must notice that and stop
  // being busy, or it could never start another job.
  ASSERT_TRUE(pumpUntil([&] { return !raster.busy(); }));
  EXPECT_EQ(raster.image().width(), 241);
}

TEST(TiledPatternRaster, ALateRasterOfAnOldGenerationIsDropped) {
  auto clock = std::make_shared<ManualClock>();
  HeldRuns runs;
  TiledPatternRaster raster(clock, filled, runs.run());
  raster.ensure({50, 50}, 1);
  // The first job is still running with the white render, so its result belongs to a pattern that
  // has since been replaced.
  raster.setRender([](QSize size, QSizeF) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
  });
  runs.answer(0);
  ASSERT_TRUE(pumpUntil([&] { return !raster.busy(); }));
  EXPECT_TRUE(raster.image().isNull());
  // The new render waits out the debounce even though no raster is held yet; without this step the
  // next ensure would start no job.
  clock->advanceBy(TiledPatternRaster::kDebounceMs);
  raster.ensure({50, 50}, 1);
  ASSERT_EQ(runs.jobs.size(), 2u);
  runs.answer(1);
  ASSERT_TRUE(pumpUntil([&] { return !raster.image().isNull(); }));
  EXPECT_EQ(raster.image().pixelColor(10, 10), QColor(Qt::red));

  // A pattern removed before its raster arrives: nothing is touched.
  auto gone = std::make_unique<TiledPatternRaster>(clock, filled, runs.run());
  gone->ensure({50, 50}, 1);
  gone.reset();
  // The index is 2 because this raster shares the runs of the first one. The answer arrives after
  // its owner is gone, and processEvents lets any queued delivery happen while the test still
  // watches.
  runs.answer(2);
  QCoreApplication::processEvents();
}

// The brightest pixel of an image.
int brightest(const QImage& image) {
  int most = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) most = std::max(most, qGray(image.pixel(x, y)));
  return most;
}

class PpWatermarkLayerOnAPhoto : public ::testing::Test {
 protected:
  QImage drawn(const PpWatermarkLayerParams& params, QSize size = {300, 200}) {
    QWidget photo;
    photo.setStyleSheet(QStringLiteral("background: #000000;"));
    photo.resize(size);
    // The photo owns the layer, so both go when this function returns; the painter reference below
    // must not be kept longer.
    auto* layer = new PpWatermarkLayer(clock, params, &photo);
    layer->resize(size);
    photo.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&photo));
    PpWatermarkPainter& painter = layer->painter();
    // Each round grabs the widget to force a paint, then checks whether the picture or tiled
    // raster has arrived. A picture is waited for only if the test set imagePath and the file
    // exists. The outcome is not checked here, so a timeout shows up in the caller's pixel checks.
    pumpUntil([&] {
      photo.grab();
      const bool tiled = params.config && params.config->isTiled();
      const bool image = params.config && params.config->isImage();
      if (image && painter.picture().isNull() && !imagePath.isEmpty() && QFile::exists(imagePath)) return false;
      return !tiled || painter.raster() == nullptr || !painter.raster()->image().isNull();
    });
    // The raster may arrive after the last paint in the loop, so the photo is painted once more.
    return photo.grab().toImage();
  }
  PpWatermarkLayerParams textParams(std::int64_t layout, std::int64_t opacity, std::int64_t colour = 0xFFFFFFFF) {
    PpWatermarkLayerParams params;
    // In order: enabled, type 0 for text, the layout (0 for the nine-cell grid, 1 for tiles), the
    // centre cell 4 and the opacity in percent. The spaces around the text are deliberate input.
    params.config = PpWatermarkVisualConfig{1, 0, layout, 4, opacity, QStringLiteral("  样片 SAMPLE  "), colour, {}};
    params.fontSize = 40;
    return params;
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  QTemporaryDir folder;
  // Left empty by the text tests, which keeps drawn() from waiting for a picture.
  QString imagePath;
};

TEST_F(PpWatermarkLayerOnAPhoto, OpacityAndTheColoursOwnAlphaMultiply) {
  EXPECT_GT(brightest(drawn(textParams(0, 100))), 240);
  EXPECT_EQ(brightest(drawn(textParams(0, 0))), 0);
  EXPECT_EQ(brightest(drawn(textParams(0, -5))), 0);
  EXPECT_GT(brightest(drawn(textParams(0, 150))), 240);
  // Alpha 0x80 at opacity 50: about a quarter of white.
  EXPECT_NEAR(brightest(drawn(textParams(0, 50, 0x80FFFFFF))), 64, 8);
  PpWatermarkLayerParams blank = textParams(0, 100);
  blank.config->wmText = QStringLiteral("   ");
  EXPECT_EQ(brightest(drawn(blank)), 0);
  PpWatermarkLayerParams off = textParams(0, 100);
  off.config->wmEnabled = 0;
  EXPECT_EQ(brightest(drawn(off)), 0);
}

TEST_F(PpWatermarkLayerOnAPhoto, TheNineGridPutsTheMarkInItsCellAndTheTiledLatticeCoversTheArea) {
  PpWatermarkLayerParams corner = textParams(0, 100);
  // Cell 8 is the bottom right one, so the opposite quarter of the 300 by 200 photo must stay
  // fully black.
  corner.config->wmGridIndex = 8;
  corner.edgePadding = 8;
  const QImage bottomRight = drawn(corner);
  EXPECT_EQ(brightest(bottomRight.copy(0, 0, 150, 100)), 0);
  EXPECT_GT(brightest(bottomRight.copy(150, 100, 150, 100)), 200);
  PpWatermarkLayerParams tiledParams = textParams(1, 100);
  // A smaller font brings the marks closer together, so that each 150 by 100 quarter can hold
  // some.
  tiledParams.fontSize = 14;
  const QImage tiled = drawn(tiledParams);
  // Every quarter of the photo carries marks.
  for (const QRect quarter : {QRect(0, 0, 150, 100), QRect(150, 0, 150, 100), QRect(0, 100, 150, 100), QRect(150, 100, 150, 100)})
    EXPECT_GT(brightest(tiled.copy(quarter)), 150);
}

TEST_F(PpWatermarkLayerOnAPhoto, APictureMarkShowsItsFileAndANewEpochShowsTheFileReplacedUnderItsName) {
  imagePath = QDir(folder.path()).filePath(QStringLiteral("wm_custom.png"));
  QImage red(40, 40, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(imagePath));
  PpWatermarkLayerParams params;
  params.config = PpWatermarkVisualConfig{1, 1, 0, 4, 100, {}, 0xFFFFFFFF, QStringLiteral("wm_custom.png")};
  params.imageDir = folder.path();
  params.imageEpoch = 1;
  // Built by hand instead of through drawn(), because the same layer has to live through the
  // parameter changes.
  QWidget photo;
  photo.resize(300, 200);
  auto* layer = new PpWatermarkLayer(clock, params, &photo);
  layer->resize(300, 200);
  photo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&photo));
  ASSERT_TRUE(pumpUntil([&] { return !layer->painter().picture().isNull(); }));
  EXPECT_EQ(photo.grab().toImage().pixelColor(150, 100), QColor(Qt::red));

  QImage blue(40, 40, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(imagePath));
  // Folder and file name stay the same, so the epoch is the only sign that the content changed.
  params.imageEpoch = 2;
  layer->setParams(params);
  // This wait accepts any picture, so the blue check passes only if setParams has already let go
  // of the red one.
  ASSERT_TRUE(pumpUntil([&] { return !layer->painter().picture().isNull(); }));
  EXPECT_EQ(photo.grab().toImage().pixelColor(150, 100), QColor(Qt::blue));

  // The file deleted: nothing is drawn and nothing is said.
  ASSERT_TRUE(QFile::remove(imagePath));
  params.imageEpoch = 3;
  layer->setParams(params);
  // Checked without pumping events: the old picture must be gone as soon as setParams returns.
  EXPECT_TRUE(layer->painter().picture().isNull());
}

TEST_F(PpWatermarkLayerOnAPhoto, AWidePictureFitsItsUnitAndSitsAtTheCellsEdgeNotInTheUnitsMiddle) {
  imagePath = QDir(folder.path()).filePath(QStringLiteral("wm_custom.png"));
  QImage red(80, 40, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(imagePath));
  const struct {
    std::int64_t cell;
    QRect box;  // 60 wide and 30 high (fitted into the 60 unit), 10 from the edges of a 300 × 200 photo
  } cases[] = {{0, {10, 10, 60, 30}}, {4, {120, 85, 60, 30}}, {8, {230, 160, 60, 30}}};
  // The 80 by 40 picture is scaled by 0.75 to 60 by 30. Cell 8 starts at 300 - 10 - 60 = 230 and
  // 200 - 10 - 30 = 160; centred in a 60 by 60 unit it would start at y 145 instead.
  for (const auto& c : cases) {
    PpWatermarkLayerParams params;
    params.config = PpWatermarkVisualConfig{1, 1, 0, c.cell, 100, {}, 0xFFFFFFFF, QStringLiteral("wm_custom.png")};
    params.imageDir = folder.path();
    params.imageEpoch = 1;
    params.gridUnitCap = 60;
    params.edgePadding = 10;
    const QImage shown = drawn(params);
    // Grows from an empty rectangle to the bounds of all clearly red pixels, so one stray red
    // pixel outside the expected box fails the comparison.
    QRect seen;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (qRed(shown.pixel(x, y)) > 200 && qGreen(shown.pixel(x, y)) < 60) seen |= QRect(x, y, 1, 1);
    EXPECT_EQ(seen, c.box) << "cell " << c.cell;
  }
}

}  // namespace
