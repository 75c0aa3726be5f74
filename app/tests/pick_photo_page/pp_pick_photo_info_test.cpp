// The photo information strip of a pick grid cell: its texts, the shoot-time cache's order and bound, and the
// strip as shown over a cell.
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <vector>

#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/grid/pp_pick_photo_info_bar.h"
#include "pp_info_strip_in_cell.h"
#include "pick_photo/page/grid/pp_pick_photo_info_texts.h"
#include "pick_photo/page/grid/pp_pick_shoot_time_cache.h"
#include "support/pump_until.h"
#include "run_until_done.h"
#include "utils/date_format_util.h"

namespace {

using test_support::pumpUntil;
using test_support::runUntilDone;

// The cases sit on both sides of each change of form. 10239 bytes is just under 10 KB and keeps
// its decimal as "10.0 KB", while 10240 prints "10 KB". 1048575 bytes rounds to "1024 KB" instead
// of moving up to MB, so the unit has to follow the byte count and not the rounded number.
TEST(PpPickPhotoInfoTexts, FileSizesFollowTheirUnitAndDecimals) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},          {1023, "1023 B"},      {1024, "1.0 KB"},       {10239, "10.0 KB"},
      {10240, "10 KB"},    {1048575, "1024 KB"},  {1048576, "1.00 MB"},   {5 * 1048576 + 524288, "5.50 MB"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatPickFileSize(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

// One unknown side drops the whole text to a dash, even when the other side is known. A side of
// 0.4 counts as unknown just as 0 does, while 5999.6 and 3999.4 go to the nearest whole pixel,
// 6000 and 3999.
TEST(PpPickPhotoInfoTexts, PixelSizeRoundsAndNamesAnUnknownSide) {
  const struct {
    double width;
    double height;
    const char* text;
  } cases[] = {
      {6000, 4000, "6000×4000"}, {5999.6, 3999.4, "6000×3999"}, {0, 0, "—"}, {6000, 0, "—"}, {0.4, 800, "—"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ppPickPixelSizeText(c.width, c.height), QString::fromUtf8(c.text)) << c.width << "x" << c.height;
}

TEST(PpPickPhotoInfoTexts, DetailLineShowsWhatIsNotKnownYet) {
  // Built in local time, and the expected text holds the same clock reading, so the test does not
  // depend on the machine's time zone.
  const qint64 shot = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9)).toMSecsSinceEpoch();
  // The two placeholders differ: a dash stands for a size that is not known, the ellipsis for a
  // shoot time that has not been read yet. The strip tests below wait on that ellipsis.
  EXPECT_EQ(ppPickInfoDetailText(std::nullopt, 0, 0, std::nullopt), QStringLiteral("— · — · …"));
  EXPECT_EQ(ppPickInfoDetailText(2048, 6000, 4000, shot), QStringLiteral("2.0 KB · 6000×4000 · 2024-05-01 14:03:09"));
}

// Answers each path with its own number and counts what it was asked.
struct CountingResolve {
  std::vector<QString> asked;
  // The returned function keeps a pointer to this object, so the object has to outlive the cache
  // that holds the function. The tests declare it ahead of their cache for that reason.
  PpPickShootTimeCache::Resolve resolve() {
    return [this](const QString& path) {
      asked.push_back(path);
      // The number is the path without its slash: "/37" answers 37. A path that is no number, such
      // as "/nowhere/gone.jpg", answers 0, because toLongLong gives 0 when it cannot convert.
      return QtFuture::makeReadyFuture<std::int64_t>(path.mid(1).toLongLong());
    };
  }
};

QString photoPath(int n) { return QStringLiteral("/%1").arg(n); }

// Writes `bytes` to a new file of `folder`; its path, or empty when it could not be written.
QString writtenFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder.filePath(name);
  QFile file(path);
  // A short write counts as a failure too. The file is closed and flushed when it goes out of
  // scope, so a caller finds the full content under the returned path.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

TEST(PpPickShootTimeCache, ReadsEachPathOnceWhileItIsAmongTheLast500Inserted) {
  CountingResolve counting;
  PpPickShootTimeCache cache(counting.resolve());
  for (int n = 1; n <= 500; ++n) EXPECT_EQ(runUntilDone(cache.get(photoPath(n))), n);
  // A lookup of the first path does not refresh it: the 501st still evicts it.
  EXPECT_EQ(runUntilDone(cache.get(photoPath(1))), 1);
  // 501 lookups but 500 reads: the repeated lookup of the first path was answered from the cache.
  EXPECT_EQ(counting.asked.size(), 500u);
  EXPECT_EQ(runUntilDone(cache.get(photoPath(501))), 501);
  EXPECT_EQ(cache.size(), 500u);
  EXPECT_FALSE(cache.contains(photoPath(1)));
  EXPECT_TRUE(cache.contains(photoPath(2)));
  EXPECT_EQ(runUntilDone(cache.get(photoPath(1))), 1);
  // 500 first reads, one for path 501, and one more for path 1 after its eviction.
  ASSERT_EQ(counting.asked.size(), 502u);
  EXPECT_EQ(counting.asked.back(), photoPath(1));
  // Reading the first again evicted the second, the oldest left.
  EXPECT_FALSE(cache.contains(photoPath(2)));
}

TEST(PpPickShootTimeCache, TheSharedCacheReadsTheFileTimeOfAPhotoWithoutExif) {
  QTemporaryDir folder;
  // The content holds no EXIF data, so the time can come from nowhere but the file itself.
  const QString path = writtenFile(folder, QStringLiteral("plain.jpg"), "not a photo");
  ASSERT_FALSE(path.isEmpty());
  const QDateTime modified(QDate(2023, 8, 9), QTime(10, 11, 12));
  {
    // setFileTime needs an open file. The inner scope closes it again before the cache reads the
    // time.
    QFile touch(path);
    ASSERT_TRUE(touch.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touch.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(runUntilDone(PpPickShootTimeCache::shared().get(path)), modified.toMSecsSinceEpoch());
}

// A stand-in cell under the strip that counts the clicks it takes.
class ClickCountingCell final : public QWidget {
 public:
  int clicks = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

// The labels come in the order they were added to the strip. The tests rely on this: index 0 is
// the name, index 1 the detail line.
QStringList labelTexts(const QWidget& strip) {
  QStringList texts;
  for (const QLabel* label : strip.findChildren<QLabel*>()) texts.append(label->text());
  return texts;
}

TEST(PpPickPhotoInfoBar, ShowsNameSizesAndShootTimeOnceReadAndLetsClicksThrough) {
  QTemporaryDir folder;
  const QString path = writtenFile(folder, QStringLiteral("IMG_0001.jpg"), QByteArray(3000, 'x'));
  ASSERT_FALSE(path.isEmpty());
  const qint64 shot = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9)).toMSecsSinceEpoch();
  // Left unanswered at first, so the strip can be checked while its shoot time is still on the
  // way. The resolver refers to this promise, which is therefore declared ahead of the cache.
  QPromise<std::int64_t> answer;
  PpPickShootTimeCache cache([&](const QString&) { return answer.future(); });

  LocalPhoto photo;
  photo.path = path;
  photo.fileName = QStringLiteral("IMG_0001.jpg");
  photo.width = 6000;
  photo.height = 4000;
  ClickCountingCell cell;
  PpPickPhotoInfoBar* strip = pp_info_strip_test::showStripInCell(cell, photo, cache);
  ASSERT_NE(strip, nullptr);
  // 3000 bytes divided by 1024 is 2.93, shown as "2.9 KB".
  EXPECT_EQ(labelTexts(*strip), (QStringList{QStringLiteral("IMG_0001.jpg"), QStringLiteral("2.9 KB · 6000×4000 · …")}));

  answer.start();
  answer.addResult(shot);
  answer.finish();
  ASSERT_TRUE(pumpUntil([&] { return strip->detailText().endsWith(QStringLiteral("14:03:09")); }));
  EXPECT_EQ(labelTexts(*strip).value(1), QStringLiteral("2.9 KB · 6000×4000 · 2024-05-01 14:03:09"));

  // Shaded from clear at its top to nearly black at its bottom, over the cell.
  cell.setStyleSheet(QStringLiteral("background: #FFFFFF;"));
  const QImage shown = cell.grab().toImage();
  // Over a white cell the grey value tells how strong the shading is: above 230 one row under the
  // strip's top edge, below 70 in the bottom row.
  EXPECT_GT(qGray(shown.pixel(230, 180 - PpPickPhotoInfoBar::kHeight + 1)), 230);
  EXPECT_LT(qGray(shown.pixel(230, 179)), 70);

  // The click is aimed at the strip, so the cell counts it only if the strip lets it pass.
  test_support::ptClickOn(strip, QPoint(120, 40));
  EXPECT_EQ(cell.clicks, 1);
}

TEST(PpPickPhotoInfoBar, AMissingFileAndUnknownSizeShowDashesAndALongNameIsCut) {
  CountingResolve counting;
  PpPickShootTimeCache cache(counting.resolve());
  LocalPhoto photo;
  // Nothing exists under this path, and the photo's width and height are left unset, which gives
  // the two dashes expected below.
  photo.path = QStringLiteral("/nowhere/gone.jpg");
  photo.fileName = QStringLiteral("a_very_long_file_name_that_cannot_fit_into_a_narrow_cell_0001.jpg");
  QWidget cell;
  cell.resize(120, 120);
  auto* strip = new PpPickPhotoInfoBar(photo, cache, &cell);
  strip->setGeometry(0, 68, 120, PpPickPhotoInfoBar::kHeight);
  cell.show();
  // The resolver answers 0 for this path, so some date replaces the ellipsis. Its text is not
  // checked, as it depends on the time zone.
  ASSERT_TRUE(pumpUntil([&] { return !strip->detailText().endsWith(QStringLiteral("…")); }));
  const QStringList texts = labelTexts(*strip);
  ASSERT_EQ(texts.size(), 2);
  EXPECT_TRUE(texts[0].endsWith(QStringLiteral("…")));
  EXPECT_LT(texts[0].size(), photo.fileName.size());
  // Read from detailText() and not from the label, so that cutting to the narrow width plays no
  // part.
  EXPECT_TRUE(strip->detailText().startsWith(QStringLiteral("— · — · ")));
}

TEST(PpPickPhotoInfoBar, AStripRemovedBeforeItsShootTimeArrivesStillFillsTheCache) {
  QPromise<std::int64_t> answer;
  PpPickShootTimeCache cache([&](const QString&) { return answer.future(); });
  LocalPhoto photo;
  photo.path = QStringLiteral("/photos/late.jpg");
  photo.fileName = QStringLiteral("late.jpg");
  auto strip = std::make_unique<PpPickPhotoInfoBar>(photo, cache);
  // The strip goes while its request is still open. The answer must then reach the cache without
  // touching the destroyed strip, so storing it cannot depend on the strip being alive.
  strip.reset();
  answer.start();
  answer.addResult(42);
  answer.finish();
  ASSERT_TRUE(pumpUntil([&] { return cache.contains(photo.path); }));
}

}  // namespace
