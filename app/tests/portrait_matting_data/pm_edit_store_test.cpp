// The preview disk cache in a temporary project folder: a PNG round trip, files that read as no cache, the
// pruning of other photos' files, and writes of one photo that land in the order they were asked for.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

#include "portrait_matting/data/pm_edit_store.h"
#include "run_until_done.h"
#include "utils/shared_completion.h"

namespace {

using test_support::runUntilDone;

// Exercises the preview disk cache inside a temporary folder, with real files and real worker
// threads. Pixel buffers go in through the store's write methods, touch plants files the store did
// not write, and load or a listing of the cache folder shows what is left. runUntilDone drives a
// coroutine to its end, so the plain test bodies can check asynchronous results. The ordering test
// instead holds one write open with a SharedCompletion and watches a shared list of row updates.
QByteArray pixels(int width, int height, char red, char alpha) {
  QByteArray rgba;
  for (int i = 0; i < width * height; ++i) rgba.append(red).append('\x10').append('\x20').append(alpha);
  return rgba;
}

class PmEditStoreTest : public ::testing::Test {
 protected:
  // An empty name gives the cache folder itself, which touch creates and the listings read.
  QString path(const QString& name) const { return QDir(_dir.path()).filePath(QStringLiteral("cache/") + name); }
  // The single byte "x" is no PNG, so a touched preview file exists but cannot be decoded.
  void touch(const QString& name) const {
    QDir().mkpath(path(QString()));
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  std::optional<PmPreviewCache> load(std::int64_t id) { return runUntilDone(PmEditStore::loadPreviewCache(folder(), id)); }
  QString folder() const { return _dir.path(); }

  QTemporaryDir _dir;
  PmEditStore _store;
};

TEST_F(PmEditStoreTest, APreviewRoundTripsThroughItsPngFile) {
  // A half-transparent pixel makes the byte comparison cover alpha as well; opaque pixels would
  // hide an alpha channel lost on the way.
  const QByteArray rgba = pixels(3, 2, '\x7f', '\x80');
  runUntilDone(_store.savePreviewCache(folder(), 12, rgba, 3, 2));
  EXPECT_EQ(PmEditStore::previewCachePath(folder(), 12), path(QStringLiteral("preview_12.png")));
  const std::optional<PmPreviewCache> read = load(12);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->width, 3);
  EXPECT_EQ(read->height, 2);
  EXPECT_EQ(read->rgba, rgba);
  EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files), QStringList{"preview_12.png"}) << "no temporary file left";
  runUntilDone(PmEditStore::deletePreviewCache(folder(), 12));
  EXPECT_EQ(load(12), std::nullopt);
}

TEST_F(PmEditStoreTest, MissingOrBrokenFilesReadAsNoCache) {
  EXPECT_EQ(load(1), std::nullopt);
  touch(QStringLiteral("preview_2.png"));
  EXPECT_EQ(load(2), std::nullopt);
  // A 3 × 2 RGBA image needs 3 * 2 * 4 = 24 bytes; with 5 the write answers false and leaves no
  // file.
  EXPECT_FALSE(runUntilDone(PmEditStore::writePreviewFile(folder(), 3, QByteArray(5, '\0'), 3, 2)));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("preview_3.png"))));
}

TEST_F(PmEditStoreTest, PruningKeepsLivePhotosAndOtherFiles) {
  // Photo 12 is not in the live set {3, 5}, so both of its files go. preview_x.png carries no
  // numeric id and stays, like notes.txt.
  for (const char* name : {"preview_3.png", "preview_5.png", "preview_12.png", "foreground_12.bin", "notes.txt",
                           "preview_x.png"}) {
    touch(QString::fromLatin1(name));
  }
  runUntilDone(PmEditStore::pruneOrphanCaches(folder(), {3, 5}));
  QStringList left = QDir(path(QString())).entryList(QDir::Files);
  left.sort();
  EXPECT_EQ(left, (QStringList{"notes.txt", "preview_3.png", "preview_5.png", "preview_x.png"}));
}

QCoro::Task<> nextTurn() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

// Event-loop turns until the workers are idle and their answers delivered.
QCoro::Task<> settleWorkers() {
  while (QThreadPool::globalInstance()->activeThreadCount() > 0) co_await nextTurn();
  // An idle pool does not mean that its answers have been handled: they may still be queued on the
  // event loop, hence the further turns.
  for (int turn = 0; turn < 20; ++turn) co_await nextTurn();
}

TEST_F(PmEditStoreTest, WritesOfOnePhotoLandInTheOrderAsked) {
  auto gate = std::make_shared<SharedCompletion>();
  QStringList rows;
  const auto scenario = [&]() -> QCoro::Task<> {
    // The first preview's row update is slow; the second preview is asked for meanwhile.
    auto first = _store.savePreviewCache(folder(), 7, pixels(2, 2, '\x01', '\xff'), 2, 2, [&]() -> QCoro::Task<> {
      rows << "first started";
      auto waiting = SharedCompletion::wait(gate);
      co_await waiting;
      rows << "first";
    });
    auto second = _store.savePreviewCache(folder(), 7, pixels(2, 2, '\x02', '\xff'), 2, 2, [&]() -> QCoro::Task<> {
      rows << "second";
      co_return;
    });
    while (!rows.contains("first started")) co_await nextTurn();
    // Gives the second write ample time to overtake. Without this the check below could pass
    // merely because the second write had not had its turn yet.
    co_await settleWorkers();
    EXPECT_EQ(rows, QStringList{"first started"}) << "the second write waits for the first to end";
    gate->complete();
    co_await first;
    co_await second;
  };
  runUntilDone(scenario());
  EXPECT_EQ(rows, (QStringList{"first started", "first", "second"}));
  const std::optional<PmPreviewCache> read = load(7);
  ASSERT_TRUE(read.has_value());
  // The row order alone does not tell which pixels were written last, so the file is read too.
  EXPECT_EQ(read->rgba.front(), '\x02') << "the later preview is the one on disk";
}

}  // namespace
