// The original the compare view shows: a RAW photo's cached development read at once, developed through
// the cache otherwise (loading meanwhile) or failed, a JPEG decoded from its file, both limited to 2000
// pixels on the longer side, and a late load for a photo no longer shown dropped.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "answer_gate.h"
#include "portrait_retouch/page/raw/pr_camera_raw_preview_cache.h"
#include "portrait_retouch/page/raw/pr_original_raster_image.h"
#include "run_until_done.h"
#include "support/project_pane_probe.h"
#include "support/encoded_image.h"

namespace {

using test_support::jpegOf;

// Runs the original's loading over a preview cache whose development step is a coroutine the tests
// steer: it counts its runs, waits at a gate, then throws or returns a 3000 x 2000 JPEG. A test
// gives inputs and checks the state straight away where the picture is due at once, and otherwise
// lets the loads settle first. Picture sizes differ by source, so a size tells which one is shown.
// Closing the gate before RAW inputs are given holds the development midway.
class PrOriginalRasterImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    raw = dir.filePath(QStringLiteral("shot.nef"));
    write(raw, "raw");
    cacheDir = dir.filePath(QStringLiteral("cache"));
  }
  // Makes missing parent folders too, which the cache folder needs, as SetUp names it without
  // creating it.
  static void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void settleLoads() { test_support::runUntilDone(original.idle()); test_support::settlePosted(); }

  QTemporaryDir dir;
  QString raw, cacheDir;
  AnswerGate gate;
  int developments = 0;
  bool failDevelopment = false;
  // The count goes up before the gate, so a development held there is already counted, while the
  // failure flag is read after it.
  PrCameraRawPreviewCache cache{[this](QString, std::uint32_t, std::uint8_t) -> QCoro::Task<QByteArray> {
    ++developments;
    co_await gate.pass();
    if (failDevelopment) throw std::runtime_error("cannot develop");
    co_return jpegOf(QSize(3000, 2000), Qt::red);
  }};
  // Declared after the cache and the gate, so it is destroyed before them.
  PrOriginalRasterImage original{cache, systemAppClock()};
};

TEST_F(PrOriginalRasterImageTest, ACachedRawDevelopmentIsShownAtOnceWithoutDeveloping) {
  // A cached file of 400 x 300 can't be mistaken for a development, which would be shown as 2000 x
  // 1333.
  write(cacheDir + u'/' + prRawPreviewJpegFileName(7), jpegOf(QSize(400, 300), Qt::blue));
  original.setInputs({.path = raw, .imageId = 7, .cacheDir = cacheDir, .portrait = false});
  EXPECT_EQ(original.state(), PrOriginalRasterImage::State::Shown) << "in the same frame";
  EXPECT_EQ(original.image().size(), QSize(400, 300));
  // Settling before the count is read gives a development started late the time to show up.
  settleLoads();
  EXPECT_EQ(developments, 0);
}

TEST_F(PrOriginalRasterImageTest, AnUncachedRawLoadsThroughTheCacheAndIsLimitedTo2000) {
  gate.close();
  original.setInputs({.path = raw, .imageId = 7, .cacheDir = cacheDir, .portrait = false});
  // Runs posted events without waiting for idle, because the development is still held at the
  // gate.
  test_support::settlePosted();
  EXPECT_EQ(original.state(), PrOriginalRasterImage::State::Loading);
  EXPECT_TRUE(original.image().isNull());
  gate.open();
  settleLoads();
  ASSERT_EQ(original.state(), PrOriginalRasterImage::State::Shown);
  // The longer side goes from 3000 to 2000, so the height becomes 2000 * 2000 / 3000 = 1333.3,
  // kept as 1333.
  EXPECT_EQ(original.image().size(), QSize(2000, 1333));
  EXPECT_EQ(developments, 1);
  EXPECT_TRUE(QFile::exists(cacheDir + u'/' + prRawPreviewJpegFileName(7))) << "kept for the next time";
}

TEST_F(PrOriginalRasterImageTest, AFailedDevelopmentShowsTheFailedState) {
  failDevelopment = true;
  original.setInputs({.path = raw, .imageId = 7, .cacheDir = cacheDir, .portrait = false});
  settleLoads();
  EXPECT_EQ(original.state(), PrOriginalRasterImage::State::Failed);
}

TEST_F(PrOriginalRasterImageTest, AJpegIsDecodedFromItsFileByHeightWhenPortrait) {
  const QString jpeg = dir.filePath(QStringLiteral("tall.jpg"));
  // Limiting the width to 2000 would leave 1500 x 3000 as it is; limiting the height scales by 2/3
  // to 1000 x 2000.
  write(jpeg, jpegOf(QSize(1500, 3000), Qt::green));
  original.setInputs({.path = jpeg, .imageId = 8, .cacheDir = cacheDir, .portrait = true});
  settleLoads();
  ASSERT_EQ(original.state(), PrOriginalRasterImage::State::Shown);
  EXPECT_EQ(original.image().size(), QSize(1000, 2000));
  EXPECT_EQ(developments, 0) << "a JPEG is never developed";
}

TEST_F(PrOriginalRasterImageTest, ALoadForAPhotoNoLongerShownIsDropped) {
  gate.close();
  original.setInputs({.path = raw, .imageId = 7, .cacheDir = cacheDir, .portrait = false});
  const QString jpeg = dir.filePath(QStringLiteral("next.jpg"));
  write(jpeg, jpegOf(QSize(200, 100), Qt::green));
  original.setInputs({.path = jpeg, .imageId = 8, .cacheDir = cacheDir, .portrait = false});
  // Waits for the state instead of idle, since the RAW's development has not been let through yet.
  ASSERT_TRUE(test_support::settleUntil([this] { return original.state() == PrOriginalRasterImage::State::Shown; }));
  EXPECT_EQ(original.image().size(), QSize(200, 100));
  gate.open();
  settleLoads();
  EXPECT_EQ(original.image().size(), QSize(200, 100)) << "the RAW's late development does not replace it";
}

TEST_F(PrOriginalRasterImageTest, APreloadedOriginalIsShownAtOnceAndOnlyTheLastFewAreKept) {
  std::vector<QString> photos;
  for (int i = 0; i < 4; ++i) {
    photos.push_back(dir.filePath(QStringLiteral("p%1.jpg").arg(i)));
    write(photos.back(), jpegOf(QSize(2400, 3600), QColor::fromHsv(60 * i, 200, 200)));
  }
  const auto inputs = [&](int i) {
    return PrOriginalRasterInputs{.path = photos[static_cast<std::size_t>(i)], .imageId = i, .cacheDir = cacheDir, .portrait = true};
  };
  // Run one after another so that photo 0 is the oldest; after four loads, photos 1 to 3 are the
  // ones kept.
  for (int i = 0; i < 4; ++i) test_support::runUntilDone(original.preload(inputs(i)));
  EXPECT_FALSE(original.isPreloaded(inputs(0))) << "the oldest gave way";
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(original.isPreloaded(inputs(i))) << i;
  original.setInputs(inputs(3));
  ASSERT_EQ(original.state(), PrOriginalRasterImage::State::Shown) << "in the same frame";
  EXPECT_EQ(original.image().size(), QSize(1333, 2000)) << "a portrait is limited by its height";

  // No file was written under this name, so there is nothing to decode, yet the task still has to
  // run to its end.
  test_support::runUntilDone(original.preload({.path = dir.filePath(QStringLiteral("gone.jpg")), .imageId = 9, .cacheDir = {}, .portrait = false}));
  EXPECT_FALSE(original.isPreloaded({.path = dir.filePath(QStringLiteral("gone.jpg")), .imageId = 9, .cacheDir = {}, .portrait = false}))
      << "a failed pre-load keeps nothing";
}

TEST_F(PrOriginalRasterImageTest, ARawPreloadDevelopsOnceThroughTheCache) {
  const PrOriginalRasterInputs shot{.path = raw, .imageId = 7, .cacheDir = cacheDir, .portrait = false};
  test_support::runUntilDone(original.preload(shot));
  EXPECT_EQ(developments, 1);
  // Given the same inputs as the preload, so the picture must be there before the event loop runs
  // again.
  original.setInputs(shot);
  EXPECT_EQ(original.state(), PrOriginalRasterImage::State::Shown);
  EXPECT_EQ(original.image().size(), QSize(2000, 1333));
  settleLoads();
  EXPECT_EQ(developments, 1) << "showing it develops nothing more";
}

}  // namespace
