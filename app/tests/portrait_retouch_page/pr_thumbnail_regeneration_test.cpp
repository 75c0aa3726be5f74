// Thumbnails rendered again for photos changed off screen: the whole frame, small, the realtime copy only
// with colour changes, the cached previews dropped, the busy marks and the list's notices, and the photos
// taken when the run starts however the list changes meanwhile.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pr_engine_work_fixture.h"

namespace {

using pr_test::PrEngineWorkFixture;

class PrThumbnailRegenerationTest : public PrEngineWorkFixture {
 protected:
  void SetUp() override {
    PrEngineWorkFixture::SetUp();
    updates = events.on(QString::fromLatin1(kPrThumbnailUpdated),
                        [this](const QVariant& value) { updated.push_back(value.value<std::int64_t>()); });
  }
  QString cached(std::int64_t id, const char* suffix) const {
    return page->cacheDir() + u'/' + QString::number(id) + QString::fromLatin1(suffix);
  }
  void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  std::set<std::int64_t> idsAt(std::initializer_list<int> indices) const {
    std::set<std::int64_t> ids;
    for (const int i : indices) ids.insert(page->photos()[static_cast<std::size_t>(i)].id);
    return ids;
  }

  std::vector<std::int64_t> renderedAroundDeletion(int deleted);

  std::vector<std::int64_t> ids;
  std::vector<std::int64_t> updated;
  EventSubscription updates;
};

TEST_F(PrThumbnailRegenerationTest, RendersTheWholeFrameAndCopiesTheRealtimeThumbnailOnlyForColourChanges) {
  ids = addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  // a: colour changed and cropped; b: a portrait change only, with an older realtime thumbnail.
  writeSidecar(ids[0], {.exposure = 0.4, .cropLeft = 0.2, .cropTop = 0.1, .cropFlipV = true, .cropRotation90 = 3});
  writeSidecar(ids[1], {.flawRemovalDegree = 0.5});
  open();
  const std::size_t rendersBefore = engine.retouches.size();
  for (const std::int64_t id : ids) {
    writeFile(cached(id, "_preview_full.jpg"), "preview");
    writeFile(cached(id, "_preview_realtime.jpg"), "preview");
  }
  writeFile(cached(ids[1], "_thumb_realtime.jpg"), "older");
  const int releasesBefore = engine.releaseAllCount;

  finish(page->regenerateThumbnails({0, 1}));

  ASSERT_EQ(engine.retouches.size(), rendersBefore + 2);
  for (std::size_t i = 0; i < 2; ++i) {
    const pr_test::PrRecordedRetouch& call = engine.retouches[rendersBefore + i];
    EXPECT_EQ(call.input, page->photos()[i].path);
    EXPECT_EQ(call.output, cached(ids[i], "_thumb_full.jpg"));
    EXPECT_EQ(call.maxSize, 300u);
    EXPECT_EQ(call.quality, 85u);
    EXPECT_EQ(call.values, PrRetouchParams::fromState(*sidecar(ids[i])).toValueRun());
    // The list draws the crop itself: the thumbnail holds the whole frame.
    EXPECT_DOUBLE_EQ(call.crop.left, 0);
    EXPECT_DOUBLE_EQ(call.crop.top, 0);
    EXPECT_DOUBLE_EQ(call.crop.right, 1);
    EXPECT_DOUBLE_EQ(call.crop.bottom, 1);
    EXPECT_FALSE(call.crop.flipV);
    EXPECT_EQ(call.crop.rotation90, 0u);
    EXPECT_FALSE(QFile::exists(cached(ids[i], "_preview_full.jpg")));
    EXPECT_FALSE(QFile::exists(cached(ids[i], "_preview_realtime.jpg")));
  }
  EXPECT_EQ(bytesOf(cached(ids[0], "_thumb_realtime.jpg")), bytesOf(cached(ids[0], "_thumb_full.jpg")));
  EXPECT_FALSE(bytesOf(cached(ids[0], "_thumb_full.jpg")).isEmpty());
  EXPECT_EQ(bytesOf(cached(ids[1], "_thumb_realtime.jpg")), QByteArray("older"));
  EXPECT_EQ(updated, ids);
  EXPECT_TRUE(page->thumbnailBusyIds().empty());
  EXPECT_EQ(engine.releaseAllCount, releasesBefore + 1);
  EXPECT_EQ(trims, 1);
}

TEST_F(PrThumbnailRegenerationTest, AFailedRenderingIsLoggedAndStillNotifiesTheList) {
  ids = addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  open();
  engine.failingInputs.insert(page->photos()[0].path);

  finish(page->regenerateThumbnails({0, 1, 7}));

  EXPECT_EQ(updated, ids);  // the index beyond the list is skipped without a notice
  ASSERT_EQ(debugLines.size(), 1);
  EXPECT_EQ(debugLines[0], QStringLiteral("缩略图生成失败: ") + page->photos()[0].path + QStringLiteral(", 错误: 无法解码图像"));
  EXPECT_TRUE(page->thumbnailBusyIds().empty());
}

TEST_F(PrThumbnailRegenerationTest, ASecondRunReplacesTheBusySet) {
  addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
  open();
  engine.retouchGate.close();
  bool firstDone = false;
  auto first = flagWhenDone(page->regenerateThumbnails({0, 1}), firstDone);
  ASSERT_TRUE(test_support::pumpUntil([&] { return engine.retouchGate.heldCount() == 1; }));
  EXPECT_EQ(page->thumbnailBusyIds(), idsAt({0, 1}));

  bool secondDone = false;
  auto second = flagWhenDone(page->regenerateThumbnails({2}), secondDone);
  ASSERT_TRUE(test_support::pumpUntil([&] { return engine.retouchGate.heldCount() == 2; }));
  EXPECT_EQ(page->thumbnailBusyIds(), idsAt({2}));

  engine.retouchGate.open();
  ASSERT_TRUE(test_support::pumpUntil([&] { return firstDone && secondDone; }));
  EXPECT_TRUE(page->thumbnailBusyIds().empty());
}

// Four photos a, b, c, d; a and c are regenerated, and the photo at `deleted` goes while a renders. The ids
// rendered, in order.
std::vector<std::int64_t> PrThumbnailRegenerationTest::renderedAroundDeletion(int deleted) {
  ids = addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg")});
  open();
  const std::size_t before = engine.retouches.size();
  engine.retouchGate.close();
  bool done = false;
  auto run = flagWhenDone(page->regenerateThumbnails({0, 2}), done);
  EXPECT_TRUE(test_support::pumpUntil([&] { return engine.retouchGate.heldCount() == 1; }));
  finish(page->deletePhotos(deleted));
  engine.retouchGate.open();
  EXPECT_TRUE(test_support::pumpUntil([&] { return done; }));
  std::vector<std::int64_t> rendered;
  for (std::size_t i = before; i < engine.retouches.size(); ++i) {
    const QString name = QFileInfo(engine.retouches[i].input).fileName();
    rendered.push_back(ids[static_cast<std::size_t>(name.at(0).unicode() - u'a')]);
  }
  EXPECT_EQ(updated, rendered);
  return rendered;
}

TEST_F(PrThumbnailRegenerationTest, ADeletionMeanwhileNeverRedirectsTheRunToAnotherPhoto) {
  // Deleting b moves c to index 1 and d to index 2: d was not asked for, c was.
  const std::vector<std::int64_t> rendered = renderedAroundDeletion(1);
  EXPECT_EQ(rendered, (std::vector<std::int64_t>{ids[0], ids[2]}));
}

TEST_F(PrThumbnailRegenerationTest, ADeletedTargetIsSkippedWithoutANotice) {
  const std::vector<std::int64_t> rendered = renderedAroundDeletion(2);
  EXPECT_EQ(rendered, (std::vector<std::int64_t>{ids[0]}));
}

}  // namespace
