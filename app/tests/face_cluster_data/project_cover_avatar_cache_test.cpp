// Cover avatars of a project card: files named after face, photo signature and version, reuse without an
// engine call, one batch for the missing ones, and pruning of covers no face needs.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/face/project_cover_avatar_cache.h"
#include "run_until_done.h"

namespace {

using namespace project_cover_avatars;

// Drives `resolveProjectCoverAvatars` over a temporary folder, with the engine replaced by a
// scripted coroutine. `photo()` fixes both size and modification time, so a cover's file name can
// be spelled out in full, and `face()` ties a model to such a photo. `resolve()` runs the whole
// coroutine and yields one optional path per face, in input order. The tests then compare three
// things: those paths, the files in the cache folder and the requests gathered in `batches`. That
// list grows over all calls of a test, so a second `resolve()` adds to it unless the test clears
// it.
class ProjectCoverAvatarCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(_dir.isValid()); }

  // Neither this folder nor the cache below it is made during set-up, so a test that finds covers
  // also shows that resolving creates the folders.
  QString project() const { return _dir.path() + QStringLiteral("/fc_1"); }
  QString cache() const { return project() + QStringLiteral("/.cover_cache"); }

  // A photo file of the given size with a fixed modification time.
  QString photo(const QString& name, int bytes = 10, qint64 modifiedMs = 1700000000123) {
    const QString path = _dir.path() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    file.flush();  // else closing writes the buffer and moves the time again
    // Qt sets file times through an open file, so this has to come before `file` goes out of
    // scope.
    file.setFileTime(QDateTime::fromMSecsSinceEpoch(modifiedMs), QFileDevice::FileModificationTime);
    return path;
  }

  // A width of 0 makes a face that cannot be cut. Only the first landmark value is filled, which
  // lets a test tell a passed-on value from an absent one.
  static FaceModel face(std::int64_t id, const QString& photoPath, double width = 30) {
    FaceModel model;
    model.id = id;
    model.x = 1;
    model.y = 2;
    model.width = width;
    model.height = 40;
    model.landmarks.values[0] = 5.0;
    ImageModel image;
    image.path = photoPath;
    model.image = image;
    return model;
  }

  // Answers each batch with the scripted crops (or "jpg:<face path>" per item) and records the batches.
  AvatarCutter cutter() {
    return [this](std::vector<bridge::FaceAvatarBatchItem> items) -> QCoro::Task<QList<QByteArray>> {
      // Recorded before the failure check, so a batch that throws is counted too.
      batches.push_back(items);
      if (failBatch) throw std::runtime_error("engine busy");
      // The scripted list is returned whatever the number of items, so a test has to script one
      // crop per face it expects to be requested.
      if (scriptedCrops) co_return *scriptedCrops;
      QList<QByteArray> crops;
      for (const auto& item : items) crops << QByteArray("jpg:") + QByteArray::fromStdString(item.image_path);
      co_return crops;
    };
  }

  std::vector<std::optional<QString>> resolve(const std::vector<FaceModel>& faces) {
    // The run finishes within this one expression, so the temporary cutter, whose coroutine reads
    // its captured `this`, lives long enough.
    return test_support::runUntilDone(resolveProjectCoverAvatars(faces, project(), cutter()));
  }

  // Lists plain files only, sorted by name. A missing cache folder gives an empty list.
  QStringList cacheFiles() const { return QDir(cache()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir _dir;
  std::vector<std::vector<bridge::FaceAvatarBatchItem>> batches;
  std::optional<QList<QByteArray>> scriptedCrops;
  bool failBatch = false;
};

TEST_F(ProjectCoverAvatarCacheTest, NamesCarryFaceSignatureAndVersion) {
  const QString path = photo(QStringLiteral("a.jpg"), 10, 1700000000123);
  // The signature is the modification time in milliseconds, an underscore and the size in bytes,
  // so a change of either gives another cover name.
  EXPECT_EQ(sourceSignature(path), QStringLiteral("1700000000123_10"));
  EXPECT_EQ(coverFileName(7, QStringLiteral("1700000000123_10")), QStringLiteral("f7_1700000000123_10_v3.jpg"));
  EXPECT_FALSE(sourceSignature(_dir.path() + QStringLiteral("/missing.jpg")).has_value());
}

TEST_F(ProjectCoverAvatarCacheTest, MissingCoversAreCutInOneBatchAndWritten) {
  const QString a = photo(QStringLiteral("a.jpg"));
  const QString b = photo(QStringLiteral("b.jpg"), 20);
  const auto avatars = resolve({face(1, a), face(2, b)});
  ASSERT_EQ(batches.size(), 1U);
  ASSERT_EQ(batches[0].size(), 2U);
  EXPECT_EQ(batches[0][0].output_size, 512U);
  EXPECT_EQ(batches[0][0].left_eye_x, 5.0F);
  // `face()` set landmark value 0 and no other: the left eye's x arrives as 5, while the nose must
  // stay absent rather than become 0.
  EXPECT_FALSE(batches[0][0].nose_x.has_value());
  EXPECT_EQ(avatars[0], cache() + QStringLiteral("/f1_1700000000123_10_v3.jpg"));
  // Photo b has 20 bytes, hence the `_20` where face 1 has `_10`.
  EXPECT_EQ(avatars[1], cache() + QStringLiteral("/f2_1700000000123_20_v3.jpg"));
  QFile written(*avatars[1]);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("jpg:") + b.toUtf8());
}

TEST_F(ProjectCoverAvatarCacheTest, CachedCoversAreReusedWithoutTheEngineAndOthersArePruned) {
  const QString a = photo(QStringLiteral("a.jpg"));
  resolve({face(1, a), face(2, a), face(3, a)});
  // A directory with a cover-like extension: pruning must leave it alone.
  ASSERT_TRUE(QDir().mkpath(cache() + QStringLiteral("/sub.jpg")));
  QFile(cache() + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
  // A cover of a face that is not asked for, with an older version suffix. It is the one entry
  // that pruning should take away here.
  QFile(cache() + QStringLiteral("/f9_1_1_v2.jpg")).open(QIODevice::WriteOnly);
  // Drops the record of the first run, so that an empty list below proves the second run made no
  // request.
  batches.clear();

  const auto avatars = resolve({face(1, a), face(2, a), face(3, a)});
  EXPECT_TRUE(batches.empty());
  EXPECT_TRUE(std::all_of(avatars.begin(), avatars.end(), [](const auto& avatar) { return avatar.has_value(); }));
  EXPECT_EQ(cacheFiles(), (QStringList{"f1_1700000000123_10_v3.jpg", "f2_1700000000123_10_v3.jpg",
                                       "f3_1700000000123_10_v3.jpg", "notes.txt"}));
  EXPECT_TRUE(QDir(cache() + QStringLiteral("/sub.jpg")).exists());
}

TEST_F(ProjectCoverAvatarCacheTest, ARewrittenPhotoGetsANewCoverAndTheOldOneGoes) {
  const QString a = photo(QStringLiteral("a.jpg"));
  resolve({face(1, a)});
  // Same path and size but a later time, so just the time part of the signature differs.
  photo(QStringLiteral("a.jpg"), 10, 1700000999000);
  const auto avatars = resolve({face(1, a)});
  // One batch from each run: the cover of the old signature did not count as a hit.
  EXPECT_EQ(batches.size(), 2U);
  EXPECT_EQ(cacheFiles(), QStringList{"f1_1700000999000_10_v3.jpg"});
  EXPECT_EQ(avatars[0], cache() + QStringLiteral("/f1_1700000999000_10_v3.jpg"));
}

TEST_F(ProjectCoverAvatarCacheTest, FacesThatCannotHaveACoverStayEmpty) {
  const QString a = photo(QStringLiteral("a.jpg"));
  FaceModel withoutPhoto = face(4, a);
  withoutPhoto.image.reset();
  // Three unusable faces, with zero width, a photo that is not on disk and no image at all, stand
  // before a usable one. The good face therefore has index 3 in the result but is the sole item of
  // the batch.
  const auto avatars = resolve({face(1, a, 0), face(2, _dir.path() + QStringLiteral("/gone.jpg")), withoutPhoto, face(3, a)});
  ASSERT_EQ(avatars.size(), 4U);
  EXPECT_FALSE(avatars[0] || avatars[1] || avatars[2]);
  EXPECT_TRUE(avatars[3].has_value());
  ASSERT_EQ(batches.size(), 1U);
  // Unusable faces are left out before the engine is asked, not filtered from its answer.
  EXPECT_EQ(batches[0].size(), 1U);
  EXPECT_EQ(cacheFiles(), QStringList{"f3_1700000000123_10_v3.jpg"});
}

TEST_F(ProjectCoverAvatarCacheTest, EmptyCropsAndFailedBatchesLeaveOnlyThoseFacesWithoutCover) {
  const QString a = photo(QStringLiteral("a.jpg"));
  // Crops are matched to faces by position, so the empty one belongs to face 2.
  scriptedCrops = QList<QByteArray>{"one", "", "three"};
  const auto avatars = resolve({face(1, a), face(2, a), face(3, a)});
  EXPECT_TRUE(avatars[0] && !avatars[1] && avatars[2]);
  // An empty crop leaves no file behind, not even one of zero bytes.
  EXPECT_EQ(cacheFiles().size(), 2);

  // `failBatch` is checked before `scriptedCrops`, so the script that is still set has no effect
  // from here on.
  failBatch = true;
  const auto afterFailure = resolve({face(1, a), face(2, a)});
  EXPECT_TRUE(afterFailure[0].has_value()) << "the cached cover is still used";
  // Face 2 got no file in the first run, so it is requested again and meets the failing batch.
  EXPECT_FALSE(afterFailure[1].has_value());
  // The cover of face 3 is gone because the second run did not list that face: pruning happens
  // even when the batch fails.
  EXPECT_EQ(cacheFiles(), QStringList{"f1_1700000000123_10_v3.jpg"});
}

TEST_F(ProjectCoverAvatarCacheTest, NoFacesOrNoFolderGiveEmptyResultsWithoutTouchingDisk) {
  EXPECT_TRUE(resolve({}).empty());
  // An empty project path still gives one entry per face, so callers can go on indexing by face.
  const auto avatars = test_support::runUntilDone(resolveProjectCoverAvatars({face(1, photo("a.jpg"))}, QString(), cutter()));
  ASSERT_EQ(avatars.size(), 1U);
  EXPECT_FALSE(avatars[0].has_value());
  EXPECT_FALSE(QDir(cache()).exists());
  EXPECT_TRUE(batches.empty());
}

}  // namespace
