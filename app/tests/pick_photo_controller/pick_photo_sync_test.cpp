// The open pick page kept in step: the folder watch, dropped photos, and the browsers' changes.
#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "page/component/common/view_util_loading.h"
#include "pick_photo/service/pp_pick_remote_sync.h"
#include "pp_pick_fixture.h"

namespace {

using pp_test::PickSettings;

class PickPhotoSyncTest : public pp_test::PpPickFixture {};

TEST_F(PickPhotoSyncTest, TheFolderWatchAddsCompleteImagesAndDropsDeletedOnes) {
  writePhoto(QStringLiteral("a.jpg"));
  const std::int64_t projectId = makeProject({.passMode = 1});
  // The stored path is made to differ from the plain folder name, "<shots>/./". The next checks
  // still expect one watch on the plain folder, and the fake watcher hands an event over only when
  // its path starts with the watched folder's text.
  exec(QStringLiteral("UPDATE pp_projects SET path = path || '/./' WHERE id = %1").arg(projectId));
  open(projectId);
  ASSERT_EQ(watcher.activeCount(), 1);
  EXPECT_EQ(watcher.watches.front()->folder, shots());
  // Opening may already have told the browsers, so the list is emptied and the later counts cover
  // the folder events alone.
  server.snapshots.clear();

  const struct {
    PpFolderEventKind kind;
    const char* file;
    bool joins;
  } events[] = {
      {PpFolderEventKind::Created, "UPPER.JPG", true},
      {PpFolderEventKind::Created, "clip.gif", false},
      {PpFolderEventKind::Created, ".vexilo_cache/1/copy.jpg", false},
      {PpFolderEventKind::Modified, "changed.jpg", false},  // modified, not listed: not added
      {PpFolderEventKind::Moved, "moved.jpg", false},
      {PpFolderEventKind::Created, "a.jpg", false},  // listed already
  };
  // Settling inside the loop keeps the cases apart: the list size before and after belongs to one
  // event only.
  for (const auto& e : events) {
    SCOPED_TRACE(e.file);
    const QString file = QString::fromLatin1(e.file);
    // writePhoto would store JPEG data under any name that does not end in .png, so the GIF gets
    // its own few bytes. The other files are real images on disk when their event arrives.
    const QString path = file.endsWith(u"gif") ? shots() + u'/' + file : writePhoto(file);
    if (file.endsWith(u"gif")) writeFile(path, "GIF89a");
    const qsizetype before = controller->photos().size();
    watcher.deliver(e.kind, path);
    settle();
    EXPECT_EQ(controller->photos().size(), before + (e.joins ? 1 : 0));
  }
  EXPECT_EQ(listedNames(), (QStringList{"a.jpg", "UPPER.JPG"}));
  // The project runs in pass mode, and a photo that joins through the watch is expected to be
  // stored with status 1.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT status FROM pp_images WHERE name = 'UPPER.JPG'")), 1);
  EXPECT_EQ(controller->totalCount(), 2);
  // Six events were delivered and settled one by one, yet only UPPER.JPG changed the list, so the
  // browsers are told once.
  EXPECT_EQ(server.snapshots.size(), 1);

  const std::uint64_t epoch = controller->masonryLayoutEpoch();
  QFile::remove(shots() + QStringLiteral("/a.jpg"));
  // The same deletion is delivered twice. Together the two take one row away, bring the total from
  // 2 to 1 and raise the snapshot count from 1 to 2, not 3.
  watcher.deliver(PpFolderEventKind::Deleted, shots() + QStringLiteral("/a.jpg"));
  watcher.deliver(PpFolderEventKind::Deleted, shots() + QStringLiteral("/a.jpg"));
  settle();
  EXPECT_EQ(listedNames(), QStringList{"UPPER.JPG"});
  EXPECT_EQ(rowNames(), QStringList{"UPPER.JPG"});
  EXPECT_EQ(controller->totalCount(), 1);
  // The layout epoch has to grow when a photo leaves, since it is what shows here that the old
  // layout no longer holds.
  EXPECT_GT(controller->masonryLayoutEpoch(), epoch);
  EXPECT_EQ(server.snapshots.size(), 2);

  close();
  // The file exists and is a complete image, so only the closed page explains that no row is
  // added. The one row left is UPPER.JPG.
  watcher.deliver(PpFolderEventKind::Created, writePhoto(QStringLiteral("after.jpg")));
  EXPECT_EQ(count(QStringLiteral("pp_images")), 1);
}

TEST_F(PickPhotoSyncTest, DroppingOnlyKnownPhotosWarnsAndWritesNothing) {
  const QString a = writePhoto(QStringLiteral("a.jpg"));
  const std::int64_t projectId = makeProject();
  open(projectId);
  bars.bars.clear();
  // None of the three paths is new: one is listed, one is the same file spelled with "/./", and
  // one does not exist. The second is recognised only if paths are normalised before they are
  // compared.
  await(controller->importDroppedPaths({a, shots() + QStringLiteral("/./a.jpg"), shots() + QStringLiteral("/missing.jpg")}));
  EXPECT_EQ(bars.texts(), QStringList{"没有可导入的新照片"});
  EXPECT_EQ(bars.bars.front().severity, InfoBarSeverity::Warning);
  EXPECT_EQ(count(QStringLiteral("pp_images")), 1);
  // The path that imports nothing must also give back any loading overlay it took, or the count
  // would stay above zero.
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  // The start is reported before it is known whether anything is new. The finish is reported only
  // for a real import, so here it must be missing.
  ASSERT_EQ(telemetry.named(QStringLiteral("pick_photo_task_start")).size(), 1);
  EXPECT_TRUE(telemetry.named(QStringLiteral("pick_photo_import_finish")).isEmpty());
}

TEST_F(PickPhotoSyncTest, DroppedPhotosJoinInOneBatchWithTheirTelemetry) {
  writePhoto(QStringLiteral("a.jpg"));
  const std::int64_t projectId = makeProject({.passMode = 1});
  // The page opened right after creating the project from dropped files: the pick-only set does not limit a drop.
  open(projectId, QSet<QString>{shots() + QStringLiteral("/a.jpg")});
  const QString elsewhere = writePhoto(QStringLiteral("elsewhere/b.jpg"));
  const QString c = writePhoto(QStringLiteral("c.jpg"));
  // The file itself is 40 pixels wide, so the width of 30 checked below can only come from this
  // table. b.jpg has no entry and gets no size, and it must join all the same.
  sizes.sizes.insert(c, QSize(30, 20));
  // The test clock moves only when a size is asked for. Two new photos are measured, 2 * 250 =
  // 500, which is the duration expected in the finish event.
  sizes.onAsk = [this](const QString&) { clock()->advanceBy(250); };
  const int importedBefore = eventCount(QStringLiteral("pp_images_imported"));
  // Four paths hold two new photos: c.jpg is given twice and a.jpg is listed already. The start
  // event counts the 4 paths dropped, the finish event the 2 photos imported.
  await(controller->importDroppedPaths({elsewhere, c, c, shots() + QStringLiteral("/a.jpg")}));
  EXPECT_EQ(listedNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_images WHERE status = 1")), 3);
  EXPECT_EQ(photoNamed(QStringLiteral("c.jpg")).width, 30);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM pp_projects WHERE id = %1").arg(projectId)), 3);
  // Both photos go in as one batch, so the import notice comes once and not once per photo.
  EXPECT_EQ(eventCount(QStringLiteral("pp_images_imported")), importedBefore + 1);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);

  const auto started = telemetry.named(QStringLiteral("pick_photo_task_start"));
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started.front().moduleCode, QStringLiteral("pick_photo"));
  EXPECT_EQ(*started.front().fields.eventProps, (QJsonObject{{"photo_count", 4}, {"source_type", "drag_drop"}}));
  const auto finished = telemetry.named(QStringLiteral("pick_photo_import_finish"));
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished.front().fields.result, 1);
  EXPECT_EQ(finished.front().fields.durationMs, 500);
  EXPECT_EQ(*finished.front().fields.eventProps, (QJsonObject{{"source_type", "drag_drop"}, {"photo_count", 2}}));
}

TEST_F(PickPhotoSyncTest, ARemoteStarUpdatesThatPhotoAndARemoteRecommendationReordersWithPinFirst) {
  const std::int64_t projectId = makeProject({.pinFirst = 1});
  const std::int64_t first = addImage(projectId, QStringLiteral("1.jpg"));
  const std::int64_t second = addImage(projectId, QStringLiteral("2.jpg"));
  const std::int64_t otherProject = makeProject();
  const std::int64_t foreign = addImage(otherProject, QStringLiteral("x.jpg"));
  open(projectId);
  // The reference is held across all syncs below. It stays valid only because the controller
  // updates and reorders its photo objects without replacing them.
  const LocalPhoto& secondPhoto = photoNamed(QStringLiteral("2.jpg"));
  const auto sync = [this](PpPickRemoteSyncPayload payload) {
    events.emit(QString::fromLatin1(kPpPickRemoteSyncEvent), QVariant::fromValue(payload));
    settle();
  };

  exec(QStringLiteral("UPDATE pp_images SET stars = 4, width = 80, height = 60 WHERE id = %1").arg(second));
  // This row changes too, but no sync names it. Its old value of 0 in the page shows that a sync
  // for one photo does not read the whole project again.
  exec(QStringLiteral("UPDATE pp_images SET stars = 5 WHERE id = %1").arg(first));
  sync({.projectId = projectId, .refreshPhase = false, .imageDbId = second, .refreshSettings = false});
  EXPECT_EQ(secondPhoto.stars, 4);
  EXPECT_EQ(secondPhoto.width, 80);
  EXPECT_EQ(photoNamed(QStringLiteral("1.jpg")).stars, 0);  // only the named photo is read again

  exec(QStringLiteral("UPDATE pp_images SET recommended = 1 WHERE id = %1").arg(second));
  // Two syncs that must do nothing: one for another project, one naming a photo this project does
  // not have. The recommendation is already in the database, so a reload by either would move
  // 2.jpg to the front.
  sync({.projectId = otherProject, .refreshPhase = false, .imageDbId = second, .refreshSettings = false});
  sync({.projectId = projectId, .refreshPhase = false, .imageDbId = foreign, .refreshSettings = false});
  EXPECT_EQ(listedNames(), (QStringList{"1.jpg", "2.jpg"}));
  sync({.projectId = projectId, .refreshPhase = false, .imageDbId = second, .refreshSettings = false});
  EXPECT_EQ(listedNames(), (QStringList{"2.jpg", "1.jpg"}));
  EXPECT_EQ(&photoNamed(QStringLiteral("2.jpg")), &secondPhoto);

  // Phase and settings change in the database together, but each refresh flag reads only its own
  // part: pass mode stays off after the phase refresh and turns on with the settings refresh.
  setPhase(projectId, 2);
  exec(QStringLiteral("UPDATE pp_project_settings SET is_pass_mode = 1 WHERE project_id = %1").arg(projectId));
  sync({.projectId = projectId, .refreshPhase = true, .imageDbId = std::nullopt, .refreshSettings = false});
  EXPECT_EQ(controller->project().pickPhase, 2);
  EXPECT_FALSE(controller->isPassMode());
  sync({.projectId = projectId, .refreshPhase = false, .imageDbId = std::nullopt, .refreshSettings = true});
  EXPECT_TRUE(controller->isPassMode());
}

TEST_F(PickPhotoSyncTest, AReloadKeepsThePhotosAtTheirAddressesAndTheCondition) {
  const std::int64_t projectId = makeProject();
  addImage(projectId, QStringLiteral("1.jpg"));
  open(projectId);
  // Taken before the reload, so the checks below can tell an object updated in place from a new
  // one with the same name. Reading the 3 stars through it proves that the kept object got the new
  // values.
  const LocalPhoto* photo = &photoNamed(QStringLiteral("1.jpg"));
  controller->changeCondition(1);
  addImage(projectId, QStringLiteral("2.jpg"), 1);
  exec(QStringLiteral("UPDATE pp_images SET stars = 3 WHERE name = '1.jpg'"));
  await(controller->reloadFromDatabase());
  EXPECT_EQ(listedNames(), (QStringList{"1.jpg", "2.jpg"}));
  EXPECT_EQ(&photoNamed(QStringLiteral("1.jpg")), photo);
  EXPECT_EQ(photo->stars, 3);
  EXPECT_EQ(controller->condition(), 1);
  EXPECT_EQ(controller->totalCount(), 2);
}

}  // namespace
