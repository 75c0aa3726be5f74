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

class PrOriginalRasterImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    raw = dir.filePath(QStringLiteral("shot.nef"));
    write(raw, "raw");
    cacheDir = dir.filePath(QStringLiteral("cache"));
  }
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
  PrCameraRawPreviewCache cache{[this](QString, std::uint32_t, std::uint8_t) -> QCoro::Task<QByteArray> {
    ++developments;
    co_await gate.pass();
    if (failDevelopment) throw std::runtime_error("cannot develop");
    co_return jpegOf(QSize(3000, 2000), Qt::red);
  }};
  PrOriginalRasterImage original{cache, systemAppClock()};
};

TEST_F(PrOriginalRasterImageTest, ACachedRawDevelopmentIsShownAtOnceWithoutDeveloping) {
  write(cacheDir + u'/' + prRawPreviewJpegFileName(7), jpegOf(QSize(400, 300), Qt::blue));
  original.setInputs({.path = raw, .imageId = 7, .cacheDir = cacheDir, .portrait = false});
  EXPECT_EQ(original.state(), PrOriginalRasterImage::State::Shown) << "in the same frame";
  EXPECT_EQ(original.image().size(), QSize(400, 300));
  settleLoads();
  EXPECT_EQ(developments, 0);
}

TEST_F(PrOriginalRasterImageTest, AnUncachedRawLoadsThroughTheCacheAndIsLimitedTo2000) {
  gate.close();
  original.setInputs({.path = raw, .imageId = 7, .cacheDir = cacheDir, .portrait = false});
  test_support::settlePosted();
  EXPECT_EQ(original.state(), PrOriginalRasterImage::State::Loading);
  EXPECT_TRUE(original.image().isNull());
  gate.open();
  settleLoads();
  ASSERT_EQ(original.state(), PrOriginalRasterImage::State::Shown);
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
  ASSERT_TRUE(test_support::settleUntil([this] { return original.state() == PrOriginalRasterImage::State::Shown; }));
  EXPECT_EQ(original.image().size(), QSize(200, 100));
  gate.open();
  settleLoads();
  EXPECT_EQ(original.image().size(), QSize(200, 100)) << "the RAW's late development does not replace it";
}

}  // namespace
