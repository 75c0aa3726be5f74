// The pick page's controller loading a project: the first scan of the folder and never again, the pass
// mode, pick-only paths, a close during the scan, rows with gone retouched copies, and the photo order.
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <gtest/gtest.h>

#include "pp_pick_fixture.h"

namespace {

using pp_test::PickSettings;

// Checks how an opening fills the page, by comparing the controller's list with the rows in
// pp_images and the counts kept on the project. Photos arrive in two ways: files written under the
// shots folder, which the first opening scans, or rows put in with addImage, which an opening
// reads as they are. The sizes, watcher and server members of the fixture record what the
// controller asked for or sent, so a test can also show that something did not happen. Callbacks
// such as sizes.onAsk and onChange have to be set before open(), because loading runs inside that
// call.
class PickPhotoLoadingTest : public pp_test::PpPickFixture {};

TEST_F(PickPhotoLoadingTest, TheFirstOpeningScansTheFolderOnceAndLaterOpeningsReadTheRows) {
  // The names are picked so that the two orders differ: by number 9 comes before 10, by plain
  // characters "a10" comes before "a9". The upper-case extension and the subfolder must not keep
  // a9.JPG out.
  const QString a = writePhoto(QStringLiteral("a10.jpg"));
  const QString b = writePhoto(QStringLiteral("sub/a9.JPG"));
  writePhoto(QStringLiteral("c.png"));
  // Neither a cache folder at the top nor one inside a subfolder may be scanned, and a GIF is no
  // photo, so three of the six files count.
  writePhoto(QStringLiteral(".vexilo_cache/9/x.jpg"));
  writePhoto(QStringLiteral("sub/.vexilo_cache/y.jpg"));
  writeFile(shots() + QStringLiteral("/anim.gif"), "GIF89a");
  sizes.sizes.insert(a, QSize(6000, 4000));
  sizes.failing.insert(b);
  // Moves the clock off its starting value, so that the created_at check below shows the rows were
  // stamped from this clock.
  clock()->advanceBy(1234);
  const std::int64_t projectId = makeProject();

  open(projectId);
  EXPECT_EQ(listedNames(), (QStringList{"a9.JPG", "a10.jpg", "c.png"}));  // natural order
  // The same three photos come back from the table in another order than the page lists them, so
  // the page's order cannot be read off this query.
  EXPECT_EQ(rowNames(), (QStringList{"a10.jpg", "a9.JPG", "c.png"}));
  EXPECT_EQ(photoNamed(QStringLiteral("a10.jpg")).width, 6000);
  EXPECT_EQ(photoNamed(QStringLiteral("a9.JPG")).height, 500);  // an unreadable size counts as 500 x 500
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_images WHERE created_at = %1").arg(nowMs())), 3);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM pp_projects WHERE id = %1").arg(projectId)), 3);
  EXPECT_FALSE(controller->isLoading());
  EXPECT_EQ(controller->totalCount(), 3);
  EXPECT_EQ(controller->scannedCount(), 3);
  EXPECT_EQ(controller->condition(), 0);
  // One event covers the whole scan, not one for each of the three photos.
  EXPECT_EQ(eventCount(QStringLiteral("pp_images_imported")), 1);
  EXPECT_EQ(server.snapshots, QList<std::int64_t>{projectId});
  close();
  EXPECT_EQ(eventCount(QStringLiteral("pp_project_updated")), 1);

  // This file is on disk before the second opening but has no row. The project has rows already,
  // so the folder is not scanned and the file stays unlisted.
  writePhoto(QStringLiteral("later.jpg"));
  // Cleared so that an empty list after the second opening proves that no size was read again.
  sizes.asked.clear();
  open(projectId);
  EXPECT_EQ(listedNames(), (QStringList{"a9.JPG", "a10.jpg", "c.png"}));
  EXPECT_TRUE(sizes.asked.isEmpty());
  EXPECT_EQ(count(QStringLiteral("pp_images")), 3);
  EXPECT_EQ(eventCount(QStringLiteral("pp_images_imported")), 1);
}

TEST_F(PickPhotoLoadingTest, PassModeSelectsEveryScannedPhotoAndOpensOnTheSelection) {
  writePhoto(QStringLiteral("a.jpg"));
  writePhoto(QStringLiteral("b.jpg"));
  const std::int64_t projectId = makeProject({.pickMode = 0, .passMode = 1});
  open(projectId);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_images WHERE status = 1")), 2);
  EXPECT_EQ(controller->condition(), 1);
  EXPECT_TRUE(controller->isPassMode());
  // Two selected photos in tick mode make an active pick: the phase moves on at once.
  EXPECT_EQ(phase(projectId), 1);
  // The second opening finds rows that carry status 1 already, so the selection and the starting
  // condition must come from storage and not from a scan.
  close();
  open(projectId);
  EXPECT_EQ(controller->condition(), 1);
  EXPECT_EQ(controller->getSelectedCount(), 2);
}

TEST_F(PickPhotoLoadingTest, PickOnlyPathsLimitTheFirstScanAndWatchButNotALaterOpening) {
  const QString dropped = writePhoto(QStringLiteral("dropped.jpg"));
  writePhoto(QStringLiteral("other.jpg"));
  const std::int64_t projectId = makeProject();
  // The set goes with this one opening and is not stored: it holds back other.jpg in the scan and
  // new1.jpg in the watch.
  open(projectId, QSet<QString>{dropped});
  EXPECT_EQ(listedNames(), QStringList{"dropped.jpg"});
  watcher.deliver(PpFolderEventKind::Created, writePhoto(QStringLiteral("new1.jpg")));
  settle();
  EXPECT_EQ(listedNames(), QStringList{"dropped.jpg"});
  close();

  open(projectId);
  // Without a set the watch accepts any new photo. new1.jpg and other.jpg still stay out, since
  // they have no row and no event reports them during this opening.
  watcher.deliver(PpFolderEventKind::Created, writePhoto(QStringLiteral("new2.jpg")));
  settle();
  EXPECT_EQ(listedNames(), (QStringList{"dropped.jpg", "new2.jpg"}));
}

TEST_F(PickPhotoLoadingTest, ClosingDuringTheScanKeepsThePhotosScannedSoFar) {
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) writePhoto(QString::fromLatin1(name));
  const std::int64_t projectId = makeProject();
  // A QPointer turns null when its object is deleted, which lets the test see the end of a
  // controller it no longer owns.
  QPointer<PickPhotoController> released;
  // The page goes while the second size is read: the registry closes the controller and hands it over.
  sizes.onAsk = [&](const QString& path) {
    // The first size passes untouched, so one photo is complete when the close comes in the middle
    // of the second.
    if (!path.endsWith(QStringLiteral("/2.jpg"))) return;
    released = controller.get();
    closeAndRelease();
  };
  open(projectId);
  // The released controller is still finishing its step, so the checks below have to wait for it.
  ASSERT_TRUE(detachedTasks.drain(std::chrono::seconds(30)));
  EXPECT_TRUE(released.isNull());  // deleted once its last step ended
  // 2.jpg was being read when the page closed and still gets its row. 3.jpg and 4.jpg are not even
  // asked for their size, hence two requests and an image_count of 2.
  EXPECT_EQ(rowNames(), (QStringList{"1.jpg", "2.jpg"}));
  EXPECT_EQ(sizes.asked.size(), 2);
  EXPECT_EQ(watcher.activeCount(), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM pp_projects WHERE id = %1").arg(projectId)), 2);
}

TEST_F(PickPhotoLoadingTest, AGoneRetouchedCopyIsForgottenAndAKeptOneStays) {
  const std::int64_t projectId = makeProject();
  // Only this copy exists as a file. The path given to b.jpg points nowhere, which is what the
  // opening has to notice.
  const QString kept = writePhoto(QStringLiteral(".vexilo_cache/kept.jpg"));
  const std::int64_t withCopy = addImage(projectId, QStringLiteral("a.jpg"));
  const std::int64_t withGoneCopy = addImage(projectId, QStringLiteral("b.jpg"));
  exec(QStringLiteral("UPDATE pp_images SET retouched_path = '%1' WHERE id = %2").arg(kept).arg(withCopy));
  exec(QStringLiteral("UPDATE pp_images SET retouched_path = '/gone/b.jpg' WHERE id = %1").arg(withGoneCopy));
  open(projectId);
  EXPECT_EQ(photoNamed(QStringLiteral("a.jpg")).retouchedPath, kept);
  EXPECT_EQ(photoNamed(QStringLiteral("b.jpg")).retouchedPath, std::nullopt);
  // The path must go from the row as well as from the photo in memory, or the next opening would
  // meet it again.
  EXPECT_EQ(queryText(QStringLiteral("SELECT retouched_path FROM pp_images WHERE id = %1").arg(withGoneCopy)), std::nullopt);
  EXPECT_EQ(queryText(QStringLiteral("SELECT retouched_path FROM pp_images WHERE id = %1").arg(withCopy)), kept);
}

TEST_F(PickPhotoLoadingTest, OrderingFollowsPinFirstAndRandomOrder) {
  const struct {
    PickSettings settings;
    bool naturalOrder;
  } cases[] = {
      {{.pinFirst = 0, .randomOrder = 0}, true},
      {{.pinFirst = 1, .randomOrder = 0}, true},
      {{.pinFirst = 1, .randomOrder = 1}, false},
      {{.pinFirst = 0, .randomOrder = 1}, false},
  };
  const QStringList natural{"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg", "p8.jpg", "p10.jpg"};
  for (const auto& c : cases) {
    // The trace number joins both switches, for example 10 for pins first in natural order and 11
    // for pins first in random order.
    SCOPED_TRACE(c.settings.pinFirst * 10 + c.settings.randomOrder);
    const std::int64_t projectId = makeProject(c.settings);
    for (const QString& name : natural) addImage(projectId, name);
    exec(QStringLiteral("UPDATE pp_images SET recommended = 1 WHERE name IN ('p5.jpg', 'p10.jpg')"));
    open(projectId);
    QStringList names = listedNames();
    const int pinned = c.settings.pinFirst ? 2 : 0;
    // Holds for the random order too: shuffling must not move a recommended photo behind the
    // others.
    for (int i = 0; i < pinned; ++i) EXPECT_TRUE(photoNamed(names[i]).recommended) << names[i].toStdString();
    if (c.naturalOrder) {
      QStringList expected = natural;
      if (pinned) expected = QStringList{"p5.jpg", "p10.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p6.jpg", "p7.jpg", "p8.jpg"};
      EXPECT_EQ(names, expected);
    } else {
      EXPECT_NE(names, natural);
      // Sorting both lists alike takes the order out of the comparison, which leaves the check
      // that shuffling neither lost nor doubled a photo.
      names.sort();
      QStringList sorted = natural;
      sorted.sort();
      EXPECT_EQ(names, sorted);
    }
    close();
    // The UPDATE above selects by name alone, so rows left from this project would be matched
    // again in the next case.
    exec(QStringLiteral("DELETE FROM pp_images"));
  }
}

TEST_F(PickPhotoLoadingTest, LoadingNotifiesInStepsOfTwelvePhotos) {
  const std::int64_t projectId = makeProject();
  for (int i = 0; i < 25; ++i) addImage(projectId, QStringLiteral("%1.jpg").arg(i));
  // A set is enough, because several notices at the same list size count as one.
  QSet<std::size_t> listedAtNotice;
  onChange = [&](const PickPhotoController& page) { listedAtNotice.insert(page.photos().size()); };
  open(projectId);
  EXPECT_EQ(controller->photos().size(), 25u);
  // 25 photos make two full steps and a rest: 12, 24, then 25. The 0 is a notice sent before any
  // photo was listed.
  EXPECT_EQ(listedAtNotice, (QSet<std::size_t>{0, 12, 24, 25}));
}

}  // namespace
