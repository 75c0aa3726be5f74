// The open matting project on a real database with a recording engine: imports without duplicates and with
// their texts and overlay, the current photo stored and restored, removals, and the debounced save that a
// switch or a close still writes; the current photo's settings copied to the others.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pm_fake_detail_view.h"
#include "pm_project_fixture.h"
#include "pm_recording_engine.h"
#include "portrait_matting/controller/pm_project_detail_controller.h"
#include "portrait_matting/data/pm_edit_store.h"
#include "portrait_matting/data/pm_image_repository.h"
#include "portrait_matting/data/pm_project_repository.h"
#include "portrait_matting/flow/pm_preview_buffer.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "utils/event_bus.h"

namespace {

using FakeView = pm_test::PmFakeDetailView;

// Tests act on a controller over a real database and compare three things: the photos it holds,
// the rows the repositories read back, and what the fake view was told. Time comes from the
// fixture's clock, so the delayed save moves only when a test advances it. Closing and opening
// again gives a new controller over the same project, which shows what was really stored. The
// derived fixture further down adds cached previews and an event subscription for copying settings
// from one photo to the others.
class PmProjectDetailControllerTest : public pm_test::PmProjectFixture {
 protected:
  void SetUp() override {
    PmProjectFixture::SetUp();
    projects = std::make_shared<PmProjectRepository>(database(), clock());
    images = std::make_shared<PmImageRepository>(database(), clock());
    projectId = await(projects->createProject(QStringLiteral("客户A")));
    open();
  }
  void TearDown() override {
    closePage();
    PmProjectFixture::TearDown();
  }
  // Reads the project from the database again, so the new controller starts from the stored
  // current photo and not from anything the last one held.
  void open() {
    closePage();
    controller = std::make_unique<PmProjectDetailController>(PmProjectDetailDeps{.view = view,
                                                                                 .project = *await(projects->getProject(projectId)),
                                                                                 .projects = projects,
                                                                                 .images = images,
                                                                                 .store = store,
                                                                                 .matting = service,
                                                                                 .events = events,
                                                                                 .clock = clock()});
    // There is no model check in these tests, and imports are refused while the models are not
    // ready.
    controller->setModelsReady(true);
    await(controller->loadImages());
  }
  void closePage() {
    if (!controller) return;
    // The close is awaited before the controller is destroyed, so that a pending save can still be
    // written.
    await(controller->close());
    controller.reset();
  }
  QStringList importedPaths() const {
    QStringList paths;
    for (const PmImage& image : controller->images()) paths << image.path;
    return paths;
  }
  // Reads the database and not the controller; 0 means that no photo is stored as current.
  std::int64_t storedCurrent() { return await(projects->getProject(projectId))->currentSelectedImageId; }
  // Makes /shots/0.jpg, /shots/1.jpg and so on, so a second call in one test would repeat the same
  // paths as duplicates.
  void importNumbered(int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i) paths << QStringLiteral("/shots/%1.jpg").arg(i);
    await(controller->importPaths(paths));
  }

  FakeView view;
  pm_test::PmRecordingEngine engine;
  PortraitMattingService service{std::make_shared<PmMattingServiceState>(), engine};
  std::shared_ptr<PmProjectRepository> projects;
  std::shared_ptr<PmImageRepository> images;
  std::shared_ptr<PmEditStore> store = std::make_shared<PmEditStore>();
  EventBus events;
  std::int64_t projectId = 0;
  std::unique_ptr<PmProjectDetailController> controller;
};

TEST_F(PmProjectDetailControllerTest, DuplicatesGoByNormalisedPathAndLetterCaseCounts) {
  // The first four spell the same path once it is normalised, so five entries give two photos.
  // A.jpg differs from a.jpg in letter case alone and counts as a photo of its own.
  await(controller->importPaths({"/shots/a.jpg", "/shots/./a.jpg", "/shots//a.jpg", "/shots/x/../a.jpg",
                                 "/shots/A.jpg"}));
  EXPECT_EQ(importedPaths(), (QStringList{"/shots/a.jpg", "/shots/A.jpg"}));
  EXPECT_EQ(view.infoBars.back(), QStringLiteral("成功导入2张照片"));
  struct Case {
    QStringList paths;
    const char* text;
  };
  // The text depends on how many paths were given when none of them is new: one path gets the
  // first text, several the second.
  const Case cases[] = {
      {{"/shots/a.jpg"}, "照片重复了，请重新导入"},
      {{"/shots/a.jpg", "/shots/A.jpg"}, "照片均已存在，无需导入"},
  };
  for (const Case& entry : cases) {
    await(controller->importPaths(entry.paths));
    EXPECT_EQ(view.infoBars.back(), QString::fromUtf8(entry.text));
  }
  controller->setModelsReady(false);
  await(controller->importPaths({"/shots/new.jpg"}));
  EXPECT_EQ(view.infoBars.back(), QStringLiteral("请先下载模型后再导入照片"));
  // The refused import added nothing to the two photos from before.
  EXPECT_EQ(importedPaths().size(), 2);
}

TEST_F(PmProjectDetailControllerTest, FiveNewPhotosShowTheProgressOverlayFourDoNot) {
  // Four new photos stay under the limit for the overlay; five, below, reach it.
  importNumbered(4);
  EXPECT_TRUE(view.progress.isEmpty());
  QStringList five;
  // Starts at 10 because 0 to 3 are already in the project, and duplicates would bring the number
  // of new photos below five.
  for (int i = 10; i < 15; ++i) five << QStringLiteral("/shots/%1.jpg").arg(i);
  await(controller->importPaths(five));
  EXPECT_EQ(view.progress, (QStringList{"正在导入照片 1/5", "正在导入照片 2/5", "正在导入照片 3/5", "正在导入照片 4/5",
                                        "正在导入照片 5/5"}));
  EXPECT_EQ(view.overlays, 0) << "released at the end";
}

TEST_F(PmProjectDetailControllerTest, TheFirstImportMakesTheFirstPhotoCurrentAndStoresIt) {
  importNumbered(3);
  ASSERT_NE(controller->current(), nullptr);
  EXPECT_EQ(controller->currentIndex(), 0);
  EXPECT_EQ(storedCurrent(), controller->images()[0].id);
  // Moves away from the first photo, so that an import which wrongly made the first one current
  // would show.
  await(controller->selectImage(2));
  await(controller->importPaths({"/shots/more.jpg"}));
  EXPECT_EQ(controller->currentIndex(), 2) << "an import into a project with photos keeps the current one";
  EXPECT_EQ(storedCurrent(), controller->images()[2].id);
}

TEST_F(PmProjectDetailControllerTest, ReopeningRestoresTheStoredPhotoOrTheFirst) {
  importNumbered(3);
  await(controller->selectImage(1));
  const std::int64_t second = controller->images()[1].id;
  open();
  EXPECT_EQ(controller->currentIndex(), 1);
  EXPECT_EQ(controller->current()->id, second);
  closePage();  // closing stores the current photo again
  // No photo has the id 999, so the stored choice cannot be found and the first photo is taken.
  // The update comes after the close because the close would overwrite it.
  exec(QStringLiteral("UPDATE pm_projects SET current_selected_image_id = 999"));
  open();
  EXPECT_EQ(controller->currentIndex(), 0);
}

TEST_F(PmProjectDetailControllerTest, RemovalsMoveTheCurrentPhoto) {
  importNumbered(3);
  // A copy, since the controller's own list shrinks with each removal and the checks below need
  // the original ids.
  const std::vector<PmImage> photos = controller->images();
  await(controller->selectImage(1));
  await(controller->removeImage(1));  // the current one: the previous becomes current
  EXPECT_EQ(controller->current()->id, photos[0].id);
  // After the first removal the list holds photos 0 and 2, with 0 current; removing index 0 leaves
  // photo 2 as the new first.
  await(controller->removeImage(0));  // the first while current: the new first
  EXPECT_EQ(controller->current()->id, photos[2].id);
  EXPECT_EQ(storedCurrent(), photos[2].id);
  await(controller->removeImage(0));  // the last: nothing is current
  EXPECT_EQ(controller->current(), nullptr);
  EXPECT_EQ(storedCurrent(), 0);
  // The count kept in the project's row has to follow the removals as well.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM pm_projects")), 0);
}

TEST_F(PmProjectDetailControllerTest, AChangeJustBeforeASwitchOrACloseIsWritten) {
  importNumbered(2);
  const auto storedBackground = [this](int index) {
    return await(images->getProjectImages(projectId))[std::size_t(index)].backgroundIndex;
  };
  controller->current()->backgroundIndex = 5;
  controller->scheduleSaveCurrent();
  clock()->advanceBy(200);
  controller->current()->backgroundIndex = 6;
  // The second change restarts the wait. The first was due at 300 ms; the second, made at 200 ms,
  // is due at 500 ms, so at 400 ms nothing is stored yet.
  controller->scheduleSaveCurrent();
  clock()->advanceBy(200);
  EXPECT_EQ(storedBackground(0), 0) << "one write, 300 ms after the last change";
  clock()->advanceBy(100);
  // The clock has reached 500 ms and the save is due; awaiting the close gives the write time to
  // end before the row is read.
  await(controller->close());
  EXPECT_EQ(storedBackground(0), 6);

  // open() closes the same controller once more, so a close has to bear being repeated.
  open();
  await(controller->selectImage(1));
  controller->current()->backgroundIndex = 9;
  controller->scheduleSaveCurrent();
  // Only 100 of the 300 ms have passed, so a stored value can come from the switch and not from
  // the timer.
  clock()->advanceBy(100);
  await(controller->selectImage(0));
  EXPECT_EQ(storedBackground(1), 9) << "written before the switch";
  controller->current()->edgeAdjust = 0.5;
  controller->scheduleSaveCurrent();
  clock()->advanceBy(100);
  closePage();
  // Read through the repository, because closePage() has destroyed the controller.
  EXPECT_DOUBLE_EQ(await(images->getProjectImages(projectId))[0].edgeAdjust, 0.5) << "written at the close";
}

// Copying the current photo's settings to the other photos.
class PmSyncSettingsTest : public PmProjectDetailControllerTest {
 protected:
  // Leaves three photos: the first is the source with settings of its own, and the other two have
  // previews in memory and on disk, so that tests can see which of them a copy throws away.
  void SetUp() override {
    PmProjectDetailControllerTest::SetUp();
    // Two pixels by one at four bytes each make the 8 bytes of the answer.
    engine.previewAnswer = pmPreviewBytes({.width = 2, .height = 1, .rgba = QByteArray(8, '\x7f')});
    importNumbered(3);
    PmImage& source = *controller->current();
    source.backgroundIndex = 4;
    source.edgeAdjust = 0.25;
    // Above the largest scale a copy may store, to show that the copy is limited to 4 while the
    // source keeps 5.
    source.subjectScale = 5;
    source.idPhotoCropEnabled = true;
    source.idPhotoSpecId = QStringLiteral("one_inch");
    for (const std::size_t other : {1u, 2u}) {
      ASSERT_TRUE(await(controller->previews().fetchPreviewRgbaForState(id(other))).has_value());
    }
    await(controller->close());  // lets the cache writes end
    // Subscribed after the import, so updates holds only what the copying announces.
    subscription = events.on(QStringLiteral("pm_project_updated"), [this](const QVariant& value) {
      updates.push_back(value.toLongLong());
    });
    // Clears the texts but not the severities, which still hold the import's entry; that is why a
    // later check looks at the last severity and not at the first.
    view.infoBars.clear();
    folder = await(projects->getProject(projectId))->path;
  }
  std::int64_t id(std::size_t index) const { return controller->images()[index].id; }
  bool cached(std::size_t index) const {
    const std::list<std::int64_t> kept = controller->previews().memoryImageIds();
    // Looks in the memory cache alone; fileOf() below answers for the cache file on disk.
    return std::ranges::find(kept, id(index)) != kept.end();
  }
  bool fileOf(std::size_t index) const { return QFile::exists(PmEditStore::previewCachePath(folder, id(index))); }
  PmImage row(std::size_t index) { return await(images->getProjectImages(projectId))[index]; }
  void expectTheCopyingStoppedAtTheThirdPhoto(const QString& what);

  EventSubscription subscription;
  std::vector<qlonglong> updates;
  QString folder;
};

TEST_F(PmSyncSettingsTest, EveryOtherPhotoTakesTheChoiceAndTheSourceStaysAsItWas) {
  const PmImage sourceBefore = row(0);
  // The default settings choose all the groups: background, layout, edge and ID photo crop.
  await(controller->syncSettingsToAllPhotos(id(0), PmSyncMattingSettings{}));
  for (const std::size_t other : {1u, 2u}) {
    SCOPED_TRACE(other);
    const PmImage stored = row(other);
    EXPECT_EQ(stored, controller->images()[other]) << "written as held";
    EXPECT_EQ(stored.backgroundIndex, 4);
    EXPECT_DOUBLE_EQ(stored.edgeAdjust, 0.25);
    EXPECT_DOUBLE_EQ(stored.subjectScale, 4.0) << "a stored scale above 4 arrives as 4";
    EXPECT_TRUE(stored.idPhotoCropEnabled);
    EXPECT_EQ(stored.idPhotoSpecId, QStringLiteral("one_inch"));
    EXPECT_FALSE(stored.hasPreview) << "an edge change makes the preview stale";
    EXPECT_FALSE(cached(other));
    EXPECT_FALSE(fileOf(other));
  }
  EXPECT_EQ(row(0), sourceBefore) << "the source is not written";
  EXPECT_DOUBLE_EQ(controller->images()[0].subjectScale, 5) << "nor changed";
  EXPECT_EQ(view.infoBars, QStringList{QStringLiteral("已将设置同步到 2 张照片")});
  // One event for the whole copying, not one for each photo.
  EXPECT_EQ(updates, std::vector<qlonglong>{projectId});
}

// The third photo's copy fails; the second was written first.
void PmSyncSettingsTest::expectTheCopyingStoppedAtTheThirdPhoto(const QString& what) {
  await(controller->syncSettingsToAllPhotos(id(0), PmSyncMattingSettings{}));
  ASSERT_EQ(view.infoBars.size(), 1);
  const QString bar = view.infoBars.front();
  EXPECT_TRUE(bar.startsWith(QStringLiteral("同步设置失败: ") + what)) << bar.toStdString();
  EXPECT_TRUE(bar.contains(QStringLiteral("，已同步 1 张照片"))) << bar.toStdString();
  EXPECT_EQ(view.severities.back(), PmDetailView::Severity::Error);
  EXPECT_EQ(row(1).backgroundIndex, 4) << "written before the failure";
  EXPECT_EQ(controller->images()[1], row(1));
  EXPECT_EQ(row(2).backgroundIndex, 0);
  EXPECT_TRUE(row(2).hasPreview);
  EXPECT_EQ(controller->images()[2], row(2)) << "the page shows what is stored";
  EXPECT_EQ(updates, std::vector<qlonglong>{projectId}) << "the second photo changed";
}

TEST_F(PmSyncSettingsTest, AFailedWriteStopsTheCopyingAndThePageShowsWhatIsStored) {
  // The trigger refuses updates of the third photo's row alone, so the second is written normally
  // before the failure. Its text is what the bar must pass on as the reason.
  exec(QStringLiteral("CREATE TRIGGER refuse_third BEFORE UPDATE ON pm_images WHEN OLD.id = %1 "
                      "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
           .arg(id(2)));
  expectTheCopyingStoppedAtTheThirdPhoto(QStringLiteral("照片 2.jpg 的设置未能保存"));
  EXPECT_TRUE(view.infoBars.front().endsWith(QStringLiteral("disk is full (code 1811)"))) << "and why";
}

TEST_F(PmSyncSettingsTest, APreviewCacheThatCannotBeDeletedStopsTheCopyingBeforeTheWrite) {
  // A folder where the cache file was: a file removal cannot delete it.
  const QString cache = PmEditStore::previewCachePath(folder, id(2));
  ASSERT_TRUE(QFile::remove(cache));
  // The inner folder keeps the one at the cache path from being empty, so it cannot be removed as
  // an empty folder either.
  ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("/kept")));
  expectTheCopyingStoppedAtTheThirdPhoto(QStringLiteral("无法删除照片 2.jpg 的预览缓存"));
}

TEST_F(PmSyncSettingsTest, TheProjectCountsAsChangedWhenThePageIsNoLongerShown) {
  // The order matters: a detached view is not attached again, so detaching comes last. The view
  // also stays unmounted in that second pass.
  const std::function<void()> leavings[] = {[this] { view.mounted = false; }, [this] { controller->detachView(); }};
  for (const std::function<void()>& leave : leavings) {
    updates.clear();
    // Sets all stored backgrounds back to 0, so a 4 read below was written in this pass. The
    // source's row is zeroed as well, which shows that the value comes from the photo held by the
    // controller.
    exec(QStringLiteral("UPDATE pm_images SET background_index = 0"));
    leave();
    await(controller->syncSettingsToAllPhotos(id(0), PmSyncMattingSettings{}));
    EXPECT_EQ(row(1).backgroundIndex, 4);
    EXPECT_EQ(row(2).backgroundIndex, 4);
    EXPECT_EQ(updates, std::vector<qlonglong>{projectId});
  }
  // With no page shown there is nobody to tell, so the event is the only notice in both passes.
  EXPECT_TRUE(view.infoBars.isEmpty());
}

TEST_F(PmSyncSettingsTest, WithoutTheEdgeTheCachedPreviewsStay) {
  // Only an edge change makes a preview stale; a new background leaves the cached pixels usable,
  // so the flag, the memory entry and the file all remain.
  await(controller->syncSettingsToAllPhotos(id(0), PmSyncMattingSettings{.syncBackground = true,
                                                                          .syncSubjectLayout = false,
                                                                          .syncEdgeAdjust = false,
                                                                          .syncIdPhotoCrop = false}));
  for (const std::size_t other : {1u, 2u}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(row(other).backgroundIndex, 4);
    // The source's 0.25 did not come along, since the edge was not chosen.
    EXPECT_DOUBLE_EQ(row(other).edgeAdjust, 0);
    EXPECT_TRUE(row(other).hasPreview);
    EXPECT_TRUE(cached(other));
    EXPECT_TRUE(fileOf(other));
  }
  EXPECT_EQ(view.infoBars, QStringList{QStringLiteral("已将设置同步到 2 张照片")}) << "counted whether or not a value differed";
}

TEST_F(PmSyncSettingsTest, NoChoiceChangesNothing) {
  await(controller->syncSettingsToAllPhotos(id(0), PmSyncMattingSettings{.syncBackground = false,
                                                                          .syncSubjectLayout = false,
                                                                          .syncEdgeAdjust = false,
                                                                          .syncIdPhotoCrop = false}));
  EXPECT_EQ(row(1).backgroundIndex, 0);
  // With no group chosen the call ends silently: no bar claiming a copy, and no event that would
  // make listeners reload.
  EXPECT_TRUE(view.infoBars.isEmpty());
  EXPECT_TRUE(updates.empty());
}

}  // namespace
