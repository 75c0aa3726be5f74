// The pre-retouch of an open pick page with a retouch that writes a JPEG of its input, and the eviction of
// a replaced watermark image from the decoded-photo cache.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QtConcurrent/QtConcurrent>
#include <gtest/gtest.h>

#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/controller/pp_evict_file_image_cache.h"
#include "pp_pick_fixture.h"
#include "pump_until.h"

namespace {

// Runs the pre-retouch that follows an opening when the project has a preset, and checks the
// copies it writes, the rows that record them and the calls it makes. The fixture's retouch member
// knows the presets it is given, can be told to fail on a path and calls beforeEach ahead of each
// photo, which lets a test step into the middle of the loop. open() returns when the loop is over,
// so results can be read right after it. The last two tests leave the retouch aside and count how
// often DecodedImageCache reads a file, to see what an eviction drops.
constexpr std::int64_t kPreset = 41;

class PickPhotoRetouchTest : public pp_test::PpPickFixture {
 protected:
  void SetUp() override {
    PpPickFixture::SetUp();
    retouch.knownPresets.insert(kPreset);
  }
  QString cacheFolder(std::int64_t projectId) const {
    return shots() + QStringLiteral("/.vexilo_cache/%1").arg(projectId);
  }
  // Takes the middle pixel. A file that cannot be read gives an invalid colour.
  static QColor colourOf(const QString& path) {
    const QImage image(path);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
  }
  // JPEG does not keep colours exactly, so each channel may be off by up to 7.
  static bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
  }
};

TEST_F(PickPhotoRetouchTest, SameNamedPhotosOfTwoSubfoldersGetCopiesOfTheirOwn) {
  // Same file name, different colour: if the two copies shared one target, one of them would show
  // the wrong colour.
  writePhoto(QStringLiteral("day1/IMG_1.jpg"), Qt::red);
  writePhoto(QStringLiteral("day2/IMG_1.jpg"), Qt::blue);
  const std::int64_t projectId = makeProject({}, kPreset);
  open(projectId);
  ASSERT_EQ(controller->photos().size(), 2u);
  for (const auto& photo : controller->photos()) {
    SCOPED_TRACE(photo->path.toStdString());
    // The lines below dereference the path, so a photo without a copy has to stop the test here.
    ASSERT_TRUE(photo->retouchedPath.has_value());
    // The copy is named after the image id and not after the photo, which keeps the two IMG_1.jpg
    // apart in one folder.
    EXPECT_EQ(*photo->retouchedPath, cacheFolder(projectId) + QStringLiteral("/%1.jpg").arg(photo->imageId));
    EXPECT_TRUE(near(colourOf(*photo->retouchedPath), colourOf(photo->path)));
    EXPECT_EQ(queryText(QStringLiteral("SELECT retouched_path FROM pp_images WHERE id = %1").arg(photo->imageId)),
              photo->retouchedPath);
    EXPECT_TRUE(server.patches.contains(std::pair{projectId, photo->imageId}));
  }
  EXPECT_FALSE(controller->isPreRetouchRunning());
  EXPECT_EQ(controller->preRetouchDone(), 2);
  EXPECT_EQ(controller->preRetouchTotal(), 2);
  EXPECT_EQ(retouch.calls.front().presetId, kPreset);
  close();

  // The copies are kept: the next opening retouches nothing.
  retouch.calls.clear();
  open(projectId);
  EXPECT_TRUE(retouch.calls.isEmpty());
}

TEST_F(PickPhotoRetouchTest, AFailureIsLoggedAndSkippedAndPhotosAddedMeanwhileAreRetouchedToo) {
  const QString bad = writePhoto(QStringLiteral("bad.jpg"));
  writePhoto(QStringLiteral("good.jpg"));
  retouch.failing.insert(bad);
  bool added = false;
  retouch.beforeEach = [&](const QString&) {
    // Called ahead of every retouch, but only the first call may add the file.
    if (added) return;
    added = true;
    watcher.deliver(PpFolderEventKind::Created, writePhoto(QStringLiteral("late.jpg")));
  };
  const std::int64_t projectId = makeProject({}, kPreset);
  // The folder watch starts before the pre-retouch; a file created at the first retouch joins meanwhile.
  open(projectId);
  EXPECT_EQ(listedNames(), (QStringList{"bad.jpg", "good.jpg", "late.jpg"}));
  // The log line names the photo and the reason, and there is just one, as the loop goes on to the
  // next photo.
  EXPECT_EQ(logs.filter(QStringLiteral("初修失败: ")), QStringList{"初修失败: bad.jpg: 模型未就绪"});
  EXPECT_EQ(photoNamed(QStringLiteral("bad.jpg")).retouchedPath, std::nullopt);
  EXPECT_TRUE(photoNamed(QStringLiteral("good.jpg")).retouchedPath.has_value());
  EXPECT_TRUE(photoNamed(QStringLiteral("late.jpg")).retouchedPath.has_value());
  EXPECT_EQ(retouch.calls.size(), 3);  // the failed photo is not tried again while the page is open
  EXPECT_FALSE(controller->isPreRetouchRunning());
}

TEST_F(PickPhotoRetouchTest, ClosingDuringTheLoopRecordsNothingFurther) {
  writePhoto(QStringLiteral("1.jpg"));
  writePhoto(QStringLiteral("2.jpg"));
  writePhoto(QStringLiteral("3.jpg"));
  const std::int64_t projectId = makeProject({}, kPreset);
  retouch.beforeEach = [this](const QString& input) {
    // Closes the controller without destroying it, so the loop is still running on a live object
    // when the second photo is due.
    if (input.endsWith(QStringLiteral("/2.jpg"))) controller->onClose();
  };
  open(projectId);
  EXPECT_EQ(retouch.calls.size(), 2);
  // The retouch of 2.jpg had already been started and is called, but its result is not recorded,
  // and 3.jpg is not begun. That gives two calls and one stored path.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_images WHERE retouched_path IS NOT NULL")), 1);
  EXPECT_FALSE(controller->isPreRetouchRunning());
  // onClose() has run inside the loop, so the controller is only destroyed here and not closed a
  // second time.
  controller.reset();
}

TEST_F(PickPhotoRetouchTest, NoPresetOrAMissingOneRetouchesNothing) {
  writePhoto(QStringLiteral("1.jpg"));
  // 404 is not among the known presets and must act just like no preset at all.
  for (const std::optional<std::int64_t> preset : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{404}}) {
    const std::int64_t projectId = makeProject({}, preset);
    open(projectId);
    EXPECT_TRUE(retouch.calls.isEmpty());
    // Not even the empty cache folder may be created when there is nothing to retouch.
    EXPECT_FALSE(QFileInfo::exists(cacheFolder(projectId)));
    close();
  }
}

TEST(PpEvictFileImageCache, EveryDecodedSizeOfTheFileIsReadAgain) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("wm_custom.png"));
  const QString other = dir.filePath(QStringLiteral("other.png"));
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(path));
  ASSERT_TRUE(image.save(other));
  QStringList reads;
  // The cache reads files through this function, so every decode leaves an entry, while a hit in
  // the cache leaves none.
  DecodedImageCache cache([&](const QString& file, QSize size) {
    reads << file;
    return DecodedImageCache::decodeOffThread(file, size);
  });
  const auto decodeAll = [&] {
    const auto ready = [&] {
      // image() has no value until the decode is done, so the condition is tried again until all
      // three are there. The file is asked for in full and at 4 x 4, which are two separate
      // entries.
      return cache.image(path).has_value() && cache.image(path, QSize(4, 4)).has_value() && cache.image(other).has_value();
    };
    EXPECT_TRUE(test_support::pumpUntil(ready));
  };
  decodeAll();
  ASSERT_EQ(reads.size(), 3);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(path));
  ppEvictFileImageCache(cache, path);
  decodeAll();
  // The first three reads are skipped. Both sizes of the replaced file are read again, and
  // other.png is still served from the cache.
  EXPECT_EQ(reads.mid(3), (QStringList{path, path}));
  EXPECT_EQ(cache.image(path)->pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(PickPhotoRetouchTest, AReplacedWatermarkImageIsReadAgainAfterTheEpochIsBumped) {
  const std::int64_t projectId = makeProject();
  const QString watermark = ppFolder(QStringLiteral("pp_%1/watermark/wm_custom.png").arg(projectId));
  QImage picture(6, 6, QImage::Format_ARGB32);
  picture.fill(Qt::green);
  makeFolder(QFileInfo(watermark).path());
  ASSERT_TRUE(picture.save(watermark));
  int reads = 0;
  DecodedImageCache cache([&](const QString& file, QSize size) {
    ++reads;
    return DecodedImageCache::decodeOffThread(file, size);
  });
  // Set before the opening, so that the controller has the cache it must evict from.
  imageCache = &cache;
  open(projectId);
  EXPECT_EQ(controller->watermarkFolder(), QFileInfo(watermark).path());
  ASSERT_TRUE(test_support::pumpUntil([&] { return cache.image(watermark).has_value(); }));

  // The path stays the same, so without an eviction the cache would go on returning the green
  // picture.
  picture.fill(Qt::magenta);
  ASSERT_TRUE(picture.save(watermark));
  const std::uint64_t epoch = controller->watermarkImageEpoch();
  controller->bumpWatermarkImageEpoch();
  EXPECT_EQ(controller->watermarkImageEpoch(), epoch + 1);
  ASSERT_TRUE(test_support::pumpUntil([&] { return cache.image(watermark).has_value(); }));
  // One read before the replacement and one after it: raising the epoch also evicted the file.
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(cache.image(watermark)->pixelColor(0, 0), QColor(Qt::magenta));
  // The cache is a local of this test, so the page using it has to close before the test returns.
  close();
}

}  // namespace
