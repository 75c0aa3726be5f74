// The shared decoded-image cache: one decode per file at the cache's width, the memory bound with the least
// recently used photo out first, the count bound, a photo bigger than the whole cache kept smaller, why a file
// failed, and photos cut to cover a box.
#include <QCoreApplication>
#include <QFuture>
#include <QImage>
#include <QPromise>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "page/component/common/decoded_image_cache.h"

namespace {

// Decodes every file to a photo of the given size and counts the decodes per file and the sizes asked.
struct CountingDecode {
  // The size of the photo handed back, whatever size the cache asked for; the memory and shrinking
  // tests rely on it.
  QSize photoSize{100, 100};
  std::map<QString, int> decodes;
  std::vector<QSize> sizes;

  // The returned function keeps a pointer to this object, so the tests declare it before the
  // cache, which is then destroyed first. The future is already finished when returned, yet the
  // cache takes the answer only once events are processed.
  DecodedImageCache::Decode decode() {
    return [this](const QString& path, QSize size) {
      ++decodes[path];
      sizes.push_back(size);
      QImage photo(photoSize, QImage::Format_ARGB32);
      photo.fill(Qt::darkCyan);
      return QtFuture::makeReadyFuture(photo);
    };
  }
};

// Asks for the file, lets its decode answer, and asks again.
std::optional<QImage> decoded(DecodedImageCache& cache, const QString& path) {
  if (auto image = cache.image(path)) return image;
  // One pass over the event queue is enough, as the decoders used with this helper answer at once.
  // An empty result after it means that the decode failed.
  QCoreApplication::processEvents();
  return cache.image(path);
}
// The same with an explicit decode size, which is part of the cache's key.
std::optional<QImage> decoded(DecodedImageCache& cache, const QString& path, QSize size) {
  if (auto image = cache.image(path, size)) return image;
  QCoreApplication::processEvents();
  return cache.image(path, size);
}

TEST(DecodedImageCacheTest, DecodesEachFileOnceAtTheCacheWidth) {
  CountingDecode decode;
  DecodedImageCache cache(decode.decode(), {.decodeWidth = 320});
  EXPECT_FALSE(cache.image("/a.jpg").has_value());
  EXPECT_FALSE(cache.image("/a.jpg").has_value());  // still pending: no second decode
  EXPECT_EQ(cache.pendingCount(), 1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(cache.image("/a.jpg").has_value());
  EXPECT_EQ(cache.image("/a.jpg")->size(), QSize(100, 100));
  EXPECT_EQ(decode.decodes["/a.jpg"], 1);
  // The height of 0 is passed to the decoder as it stands, with the width taken from the options.
  EXPECT_EQ(decode.sizes, std::vector<QSize>{QSize(320, 0)});
}

TEST(DecodedImageCacheTest, KeepsEachDecodeSizeApartAndEvictsOneAtATime) {
  CountingDecode decode;
  DecodedImageCache cache(decode.decode(), {.decodeWidth = 320});
  // An invalid QSize is a key of its own and does not stand for the cache's default width.
  const QSize sizes[] = {QSize(), QSize(320, 0), QSize(800, 0), QSize(800, 600)};
  for (QSize size : sizes) ASSERT_TRUE(decoded(cache, "/a.jpg", size).has_value()) << size.width() << "x" << size.height();
  ASSERT_TRUE(decoded(cache, "/b.jpg", QSize(800, 0)).has_value());
  EXPECT_EQ(decode.sizes, (std::vector<QSize>{QSize(), QSize(320, 0), QSize(800, 0), QSize(800, 600), QSize(800, 0)}));
  EXPECT_TRUE(cache.image("/a.jpg").has_value()) << "the cache's own width is the 320 entry";

  cache.evict("/a.jpg", QSize(800, 0));
  cache.evict("/c.jpg", QSize(800, 0));  // never cached: nothing happens
  // This lookup misses and so starts a new decode, the fifth for this file after the four sizes
  // above.
  EXPECT_FALSE(cache.image("/a.jpg", QSize(800, 0)).has_value()) << "decoded again";
  for (QSize kept : {QSize(), QSize(320, 0), QSize(800, 600)}) EXPECT_TRUE(cache.image("/a.jpg", kept).has_value());
  EXPECT_TRUE(cache.image("/b.jpg", QSize(800, 0)).has_value()) << "another file at the same size stays";
  QCoreApplication::processEvents();
  EXPECT_EQ(decode.decodes["/a.jpg"], 5);
}

// The decoder hands out promises that the test fulfils by hand, so that an eviction can fall
// between the start of a decode and its answer.
TEST(DecodedImageCacheTest, ADecodeUnderWayWhenEvictedIsNotKept) {
  std::vector<std::shared_ptr<QPromise<QImage>>> answers;
  DecodedImageCache cache([&answers](const QString&, QSize) {
    answers.push_back(std::make_shared<QPromise<QImage>>());
    answers.back()->start();
    return answers.back()->future();
  });
  // Finishes one decode and lets the cache take the result; the colours tell later which of the
  // two answers was kept.
  auto answer = [](QPromise<QImage>& promise, QColor colour) {
    QImage photo(4, 4, QImage::Format_ARGB32);
    photo.fill(colour);
    promise.addResult(photo);
    promise.finish();
    QCoreApplication::processEvents();
  };
  EXPECT_FALSE(cache.image("/a.jpg").has_value());
  // The eviction has to name the size under which the entry is pending: a cache built without
  // options asks for a width of 1200 and a height of 0.
  cache.evict("/a.jpg", QSize(1200, 0));  // the file was rewritten while the old one decoded
  EXPECT_EQ(cache.pendingCount(), 0);
  EXPECT_FALSE(cache.image("/a.jpg").has_value());
  // The lookup after the eviction started a second decode instead of waiting for the first.
  ASSERT_EQ(answers.size(), 2u);
  answer(*answers[0], Qt::red);
  EXPECT_FALSE(cache.image("/a.jpg").has_value()) << "the old file's answer is dropped";
  EXPECT_EQ(answers.size(), 2u) << "and the new decode is still awaited";
  answer(*answers[1], Qt::green);
  ASSERT_TRUE(cache.image("/a.jpg").has_value());
  EXPECT_EQ(cache.image("/a.jpg")->pixelColor(0, 0), QColor(Qt::green));
}

TEST(DecodedImageCacheTest, KeepsWithinItsBoundAndDropsTheLeastRecentlyUsedFirst) {
  CountingDecode decode;  // 100 × 100 × 4 bytes: 39 KiB a photo
  // Two photos take 78 KiB and fit, a third would make 117 KiB, so one has to go.
  DecodedImageCache cache(decode.decode(), {.capacityKiB = 100});
  ASSERT_TRUE(decoded(cache, "/a.jpg").has_value());
  ASSERT_TRUE(decoded(cache, "/b.jpg").has_value());
  // A lookup that hits also renews the entry. Without this line a would be the oldest and would be
  // dropped instead of b.
  ASSERT_TRUE(cache.image("/a.jpg").has_value());  // a is now the more recent
  ASSERT_TRUE(decoded(cache, "/c.jpg").has_value());

  EXPECT_TRUE(cache.image("/a.jpg").has_value());
  EXPECT_TRUE(cache.image("/c.jpg").has_value());
  EXPECT_FALSE(cache.image("/b.jpg").has_value());  // dropped, so decoded again
  QCoreApplication::processEvents();
  EXPECT_EQ(decode.decodes["/a.jpg"], 1);
  EXPECT_EQ(decode.decodes["/b.jpg"], 2);
}

TEST(DecodedImageCacheTest, KeepsWithinItsCountBoundWithEveryDecodeSizeCountedApart) {
  CountingDecode decode;  // 39 KiB a photo, far below the memory bound
  DecodedImageCache cache(decode.decode(), {.decodeWidth = 320, .maxEntries = 3});
  // From oldest to newest the entries become a at 800, b, a at 320 once it is looked up again, and
  // then c as the fourth, which pushes out a at 800.
  ASSERT_TRUE(decoded(cache, "/a.jpg").has_value());
  ASSERT_TRUE(decoded(cache, "/a.jpg", QSize(800, 0)).has_value());
  ASSERT_TRUE(decoded(cache, "/b.jpg").has_value());
  ASSERT_TRUE(cache.image("/a.jpg").has_value());  // the 320 entry of a is now the most recent
  ASSERT_TRUE(decoded(cache, "/c.jpg").has_value());
  EXPECT_EQ(cache.entryCount(), 3);
  EXPECT_EQ(cache.usedKiB(), 3 * 39);

  struct Case {
    const char* path;
    QSize size;
    bool kept;
  };
  // The order of these lookups matters: the hits renew a, b and c in turn, which leaves a at 320
  // as the oldest, and the miss at the end starts the decode that will push it out.
  for (const Case& c : {Case{"/a.jpg", QSize(320, 0), true}, Case{"/b.jpg", QSize(320, 0), true},
                        Case{"/c.jpg", QSize(320, 0), true}, Case{"/a.jpg", QSize(800, 0), false}})
    EXPECT_EQ(cache.image(c.path, c.size).has_value(), c.kept) << c.path << " at " << c.size.width();
  QCoreApplication::processEvents();
  EXPECT_EQ(decode.decodes["/a.jpg"], 3) << "the 800 entry, the least recently used, was dropped and decoded again";
  EXPECT_EQ(cache.entryCount(), 3) << "and its return pushed out the next least recently used, a at 320";
  EXPECT_TRUE(cache.image("/a.jpg", QSize(800, 0)).has_value());

  // Takes no size: it drops what is kept of the file at any size, here the 800 entry.
  cache.evictFile("/a.jpg");
  EXPECT_EQ(cache.entryCount(), 2) << "a's one kept size is gone, b and c stay";
  EXPECT_EQ(cache.usedKiB(), 2 * 39);
}

TEST(DecodedImageCacheTest, APhotoBiggerThanTheWholeCacheIsKeptSmaller) {
  struct Case {
    QSize photo;
    qint64 capacityKiB;
    QSize kept;
  };
  // Both sides are halved until the photo fits, and a side stops at 1. At 4 bytes a pixel, 1 ×
  // 5000 is 19.5 KiB, then 9.8, 4.9 and at a height of 625 2.4 KiB, which is within 4.
  for (const Case& c : {Case{{200, 200}, 16, {50, 50}},  // 156 KiB, 39 KiB, then 9.8 KiB
                        Case{{400, 100}, 100, {200, 50}},
                        Case{{1, 5000}, 4, {1, 625}}}) {  // one pixel wide: only the height can shrink
    CountingDecode decode;
    decode.photoSize = c.photo;
    DecodedImageCache cache(decode.decode(), {.capacityKiB = c.capacityKiB});
    const std::optional<QImage> kept = decoded(cache, "/big.jpg");
    ASSERT_TRUE(kept.has_value()) << c.photo.width() << "x" << c.photo.height();
    EXPECT_EQ(kept->size(), c.kept) << c.photo.width() << "x" << c.photo.height();
    EXPECT_TRUE(cache.image("/big.jpg").has_value());
    // The decoded photo itself is scaled down; the file is not decoded again at a smaller size.
    EXPECT_EQ(decode.decodes["/big.jpg"], 1);
  }
}

TEST(DecodedImageCacheTest, AFailedFileIsRememberedWithWhetherItIsStillOnDisk) {
  QTemporaryDir folder;
  const QString present = folder.filePath("broken.jpg");
  // The file only has to exist. The decoder below returns a null image for both paths, so the two
  // failures can differ only by what the cache finds on disk.
  QFile file(present);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a photo");
  file.close();
  const QString gone = folder.filePath("gone.jpg");
  int decodes = 0;
  DecodedImageCache cache([&decodes](const QString&, QSize) {
    ++decodes;
    return QtFuture::makeReadyFuture(QImage());
  });
  EXPECT_FALSE(decoded(cache, present).has_value());
  EXPECT_FALSE(decoded(cache, gone).has_value());
  EXPECT_EQ(cache.failure(present), ImageDecodeFailure::Unreadable);
  EXPECT_EQ(cache.failure(gone), ImageDecodeFailure::Missing);
  // A file that was not asked for has no failure, which keeps "not tried" apart from "tried and
  // failed".
  EXPECT_FALSE(cache.failure(folder.filePath("never-asked.jpg")).has_value());
  EXPECT_EQ(decodes, 2);  // a failed file is not decoded again
}

TEST(DecodedImageCacheTest, APhotoCutToCoverABoxIsKeptApartFromItsDecodeAndForgottenWithTheFile) {
  // 200 × 100: a red quarter on the left, a green half in the middle, a blue quarter on the right.
  std::map<QString, int> decodes;
  std::vector<QSize> sizes;
  DecodedImageCache cache([&](const QString& path, QSize size) {
    ++decodes[path];
    sizes.push_back(size);
    if (path.contains("broken")) return QtFuture::makeReadyFuture(QImage());
    QImage photo(200, 100, QImage::Format_RGB32);
    photo.fill(Qt::green);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 50; ++x) {
        photo.setPixelColor(x, y, Qt::red);
        // Mirrors the red column, so x from 0 to 49 paints the blue quarter at 199 down to 150.
        photo.setPixelColor(199 - x, y, Qt::blue);
      }
    }
    return QtFuture::makeReadyFuture(photo);
  });
  const QSize decodeSize(660, 0);
  // Works like decoded() above, for cuts: ask, let the decode answer, ask again.
  auto cut = [&cache, decodeSize](const QString& path, QSize pixels) {
    if (auto image = cache.coverImage(path, decodeSize, pixels)) return image;
    QCoreApplication::processEvents();
    return cache.coverImage(path, decodeSize, pixels);
  };

  const std::optional<QImage> square = cut("/a.jpg", QSize(40, 40));
  ASSERT_TRUE(square.has_value());
  EXPECT_EQ(square->size(), QSize(40, 40));
  // To cover 40 × 40 the photo is scaled by 0.4 to 80 × 40 and loses 20 on both sides. What stays
  // are the columns 50 to 149 of the original, exactly the green half.
  EXPECT_EQ(square->pixelColor(0, 20), QColor(Qt::green)) << "the middle of the photo, its sides cut away";
  EXPECT_EQ(square->pixelColor(39, 20), QColor(Qt::green));
  const std::optional<QImage> wide = cut("/a.jpg", QSize(100, 50));
  ASSERT_TRUE(wide.has_value());
  // The box has the photo's own 2:1 shape, so nothing is cut: x = 5 comes from column 10 and x =
  // 95 from column 190.
  EXPECT_EQ(wide->pixelColor(5, 25), QColor(Qt::red)) << "the whole photo, halved";
  EXPECT_EQ(wide->pixelColor(95, 25), QColor(Qt::blue));
  EXPECT_EQ(sizes, (std::vector<QSize>{decodeSize, decodeSize})) << "each cut decoded at the size asked";
  EXPECT_TRUE(cache.coverImage("/a.jpg", decodeSize, QSize(40, 40)).has_value()) << "kept";
  // The miss has a side effect: it starts a plain decode, the third for this file, which counts in
  // the total at the end.
  EXPECT_FALSE(cache.image("/a.jpg", decodeSize).has_value()) << "the photo as decoded is no cut";

  EXPECT_FALSE(cut("/broken.jpg", QSize(40, 40)).has_value());
  // A failed cut is recorded under the file, the decode size and the cut size together, so the
  // lookup has to give the same three.
  EXPECT_TRUE(cache.coverFailure("/broken.jpg", decodeSize, QSize(40, 40)).has_value());
  EXPECT_FALSE(cache.failure("/broken.jpg", decodeSize).has_value()) << "asked as a cut only";

  cache.evictFile("/a.jpg");
  EXPECT_FALSE(cache.coverImage("/a.jpg", decodeSize, QSize(40, 40)).has_value()) << "cut again from the file";
  QCoreApplication::processEvents();
  // Two decodes for the two cuts, one for the plain photo and one for the cut asked after the
  // eviction.
  EXPECT_EQ(decodes["/a.jpg"], 4);
}

}  // namespace
