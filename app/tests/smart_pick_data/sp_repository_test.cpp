// Smart pick projects and photos on a real database and real folders: covers, sort orders, marks, counts,
// session times, imports in one transaction, and directories that follow renames and survive deletions
// of projects that do not own them alone.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "smart_pick/data/sp_image_repository.h"
#include "smart_pick/data/sp_project_repository.h"
#include "support/tool_project_fixture.h"

namespace {

// Gives each test both repositories on one database and one clock, with helpers that write and
// read rows by plain SQL. Tests can thus prepare states the repositories would not produce, and
// check stored columns without trusting the code under test.
class SpRepositoryTest : public test_support::ToolProjectFixture {
 protected:
  SpRepositoryTest() : ToolProjectFixture("sp_projects") {}

  // The base must be set up first, since both repositories are built from its database and clock.
  // Sharing that clock is what lets the tests compare stamped times with nowMs().
  void SetUp() override {
    ToolProjectFixture::SetUp();
    _projects = std::make_unique<SpProjectRepository>(database(), clock());
    _images = std::make_unique<SpImageRepository>(database(), clock());
  }

  // Writes the row directly instead of through createProject(), so the test chooses the id and may
  // store any path, even one outside the projects root. Both times are 1, well away from what the
  // clock stamps later.
  std::int64_t addProject(std::int64_t id, const QString& name, const QString& path) {
    return write([&](SqliteConnection& db) {
      db.prepare("INSERT INTO sp_projects (id, name, path, settings_json, created_at, updated_at) VALUES (?, ?, ?, '{}', 1, 1)")
          .bind(1, id)
          .bind(2, name)
          .bind(3, path)
          .run();
      return db.lastInsertRowId();
    });
  }
  // The shared default time of 5 makes photos tie on created_at, so their order then falls to the
  // id unless a test passes its own time. Columns not listed take what the table gives them.
  std::int64_t addImage(std::int64_t id, std::int64_t projectId, const QString& path, std::int64_t createdAt = 5,
                        int deleted = 0) {
    return write([&](SqliteConnection& db) {
      db.prepare("INSERT INTO sp_images (id, project_id, path, created_at, is_deleted) VALUES (?, ?, ?, ?, ?)")
          .bind(1, id)
          .bind(2, projectId)
          .bind(3, path)
          .bind(4, createdAt)
          .bind(5, deleted)
          .run();
      return db.lastInsertRowId();
    });
  }
  // A column name cannot be a bound parameter, so it is placed in the SQL text; pass only literal
  // names from the tests. The value comes back as stored, before any clamping by SpImage.
  std::int64_t column(const char* name, std::int64_t imageId) {
    return queryInt(QStringLiteral("SELECT %1 FROM sp_images WHERE id = %2").arg(QString::fromLatin1(name)).arg(imageId));
  }
  // An ASSERT needs a void function, so a missing project is recorded as a failure and an empty
  // project is returned; the test goes on without reading an empty optional.
  SpProject project(std::int64_t id) {
    const std::optional<SpProject> found = await(_projects->getProject(id));
    EXPECT_TRUE(found.has_value());
    return found.value_or(SpProject{});
  }
  // Keeps the order of the photos, so one comparison checks both selection and sorting.
  static std::vector<std::int64_t> ids(const std::vector<SpImage>& images) {
    std::vector<std::int64_t> result;
    for (const SpImage& image : images) result.push_back(image.id);
    return result;
  }

  std::unique_ptr<SpProjectRepository> _projects;
  std::unique_ptr<SpImageRepository> _images;
};

// Import order means created_at first and the id for ties: 10, 11 and 12 share time 5, so the
// covers are 10 and 11.
TEST_F(SpRepositoryTest, CoversAreTheFirstTwoPhotosOfEachProjectInImportOrder) {
  addProject(3, QStringLiteral("a"), folder(QStringLiteral("a")));
  addProject(5, QStringLiteral("b"), folder(QStringLiteral("b")));
  addProject(6, QStringLiteral("c"), folder(QStringLiteral("c")));
  addImage(10, 3, QStringLiteral("/s/10.jpg"));
  addImage(11, 3, QStringLiteral("/s/11.jpg"));
  addImage(12, 3, QStringLiteral("/s/12.jpg"));
  addImage(13, 3, QStringLiteral("/s/deleted.jpg"), 1, 1);  // older, but deleted
  // Here id and time disagree: 15 was added second but carries time 2 against 9, so it comes
  // first. Sorting by id alone would fail.
  addImage(14, 6, QStringLiteral("/s/later.jpg"), 9);
  addImage(15, 6, QStringLiteral("/s/earlier.jpg"), 2);
  // Project 5 has no photos and gets no entry at all, so callers must look it up and not assume a
  // key for each id they asked for. Project 6 has photos but was not asked for.
  const auto covers = await(_images->getCoverPathsForProjects({3, 5}));
  EXPECT_EQ(covers, (std::map<std::int64_t, QStringList>{{3, {QStringLiteral("/s/10.jpg"), QStringLiteral("/s/11.jpg")}}}));
  const auto older = await(_images->getCoverPathsForProjects({6}));
  EXPECT_EQ(older.at(6), (QStringList{QStringLiteral("/s/earlier.jpg"), QStringLiteral("/s/later.jpg")}));
  // No ids asked gives an empty map, not covers for all projects.
  EXPECT_TRUE(await(_images->getCoverPathsForProjects({})).empty());
}

// The two orders are made to differ: by file name the digits compare as numbers, letter case does
// not matter and the folder is ignored, so img_1, IMG_2, IMG_10 gives 3, 2, 1. By import it is 1,
// 2, 3.
TEST_F(SpRepositoryTest, PhotosSortByFileNameOrByImport) {
  addProject(1, QStringLiteral("a"), folder(QStringLiteral("a")));
  addImage(1, 1, QStringLiteral("/a/IMG_10.jpg"));
  addImage(2, 1, QStringLiteral("/z/IMG_2.jpg"));
  addImage(3, 1, QStringLiteral("/b/img_1.JPG"));
  addImage(4, 1, QStringLiteral("/b/IMG_3.jpg"), 5, 1);
  EXPECT_EQ(ids(await(_images->getProjectImages(1))), (std::vector<std::int64_t>{3, 2, 1}));
  EXPECT_EQ(ids(await(_images->getProjectImagesPickOrder(1))), (std::vector<std::int64_t>{1, 2, 3}));

  await(_images->updateImageDimensions(2, 640, 480));
  // Photo 2 leaves the list once its size is stored, and the deleted photo 4 was never in it, so
  // the work of measuring photos shrinks as it goes.
  EXPECT_EQ(ids(await(_images->getImagesWithoutDimensions(1))), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(SpRepositoryTest, PhotosReadByIdKeepTheAskedOrderAndOnlyTheProjectsLiveRows) {
  addProject(1, QStringLiteral("a"), folder(QStringLiteral("a")));
  addProject(2, QStringLiteral("b"), folder(QStringLiteral("b")));
  addImage(1, 1, QStringLiteral("/a/IMG_1.jpg"));
  addImage(2, 1, QStringLiteral("/a/IMG_2.jpg"));
  addImage(3, 1, QStringLiteral("/a/IMG_3.jpg"), 5, 1);
  addImage(4, 2, QStringLiteral("/b/IMG_4.jpg"));
  // The ids asked for and the ids that come back, in order.
  struct Case {
    std::vector<std::int64_t> asked;
    std::vector<std::int64_t> read;
  };
  for (const Case& row : {
           // Asking for 2 before 1 must return them that way, which neither sort order of the
           // project would do.
           Case{{2, 1}, {2, 1}},
           Case{{1, 3, 4, 99}, {1}},  // deleted, another project's, none at all
           Case{{}, {}},
       }) {
    // Ids that do not qualify are left out without an error, so the result can be shorter than the
    // request and must not be matched to it by position.
    EXPECT_EQ(ids(await(_images->getProjectImagesByIds(1, row.asked))), row.read);
  }
  const std::vector<SpImage> read = await(_images->getProjectImagesByIds(1, {2}));
  ASSERT_EQ(read.size(), 1u);
  // By file name IMG_2 is second, hence index 1.
  EXPECT_EQ(read.front(), await(_images->getProjectImages(1)).at(1)) << "the whole row, as a full read has it";
}

// Marking is not the reverse of unmarking: setting writes only the manual mark and keeps the
// analysis verdict, while clearing must remove both, or the photo would still show the issue
// because of its ai_ mark.
TEST_F(SpRepositoryTest, MenuMarksSetTheManualMarkAndClearBoth) {
  struct Case {
    SpPhotoFilterKind kind;
    bool marked;
    std::int64_t manual;
    std::int64_t ai;
  };
  // Each photo starts with manual 0 and ai 1. Clearing blur gives 0 and 0, setting it gives 1 and
  // 1, and the kind all leaves 0 and 1 in both directions, as it has no columns of its own.
  const Case cases[] = {{SpPhotoFilterKind::blur, false, 0, 0},
                        {SpPhotoFilterKind::blur, true, 1, 1},
                        {SpPhotoFilterKind::all, false, 0, 1},
                        {SpPhotoFilterKind::all, true, 0, 1}};
  addProject(1, QStringLiteral("a"), folder(QStringLiteral("a")));
  std::int64_t nextId = 1;
  for (const Case& c : cases) {
    const std::int64_t id = addImage(nextId++, 1, QStringLiteral("/s/x.jpg"));
    // With the analysis mark already set, a clear that forgets it shows up.
    exec(QStringLiteral("UPDATE sp_images SET ai_blur = 1 WHERE id = %1").arg(id));
    await(_images->applyIssueMarkFromMenu(id, c.kind, c.marked));
    EXPECT_EQ(column("m_blur", id), c.manual) << spText(c.kind).toStdString() << c.marked;
    EXPECT_EQ(column("ai_blur", id), c.ai) << spText(c.kind).toStdString() << c.marked;
  }
  // Each kind reaches its own columns.
  const std::int64_t id = addImage(20, 1, QStringLiteral("/s/y.jpg"));
  exec(QStringLiteral("UPDATE sp_images SET ai_closed_eye = 1, ai_duplicate = 1 WHERE id = %1").arg(id));
  await(_images->applyIssueMarkFromMenu(id, SpPhotoFilterKind::closedEye, false));
  // Clearing one kind and setting another on the same photo must leave the duplicate mark and the
  // neighbouring overexposure mark alone.
  await(_images->applyIssueMarkFromMenu(id, SpPhotoFilterKind::underexposure, true));
  EXPECT_EQ(column("ai_closed_eye", id), 0);
  EXPECT_EQ(column("ai_duplicate", id), 1);
  EXPECT_EQ(column("m_underexposure", id), 1);
  EXPECT_EQ(column("m_overexposure", id), 0);
}

// Three photos get the same marks: a live one, a deleted one and one of another project. Only the
// first may change when project 1 is reset.
TEST_F(SpRepositoryTest, AnalysisWritesAndResetsReachOnlyTheProjectsLiveRows) {
  addProject(1, QStringLiteral("a"), folder(QStringLiteral("a")));
  addProject(2, QStringLiteral("b"), folder(QStringLiteral("b")));
  addImage(1, 1, QStringLiteral("/s/1.jpg"));
  addImage(2, 1, QStringLiteral("/s/2.jpg"), 5, 1);
  addImage(3, 2, QStringLiteral("/s/3.jpg"));
  for (const std::int64_t id : {1, 2, 3}) {
    exec(QStringLiteral("UPDATE sp_images SET m_blur = 1, ai_duplicate = 1 WHERE id = %1").arg(id));
    await(_images->setAnalysisState(id, SpImageAnalysisState::analyzing));
  }
  EXPECT_EQ(column("analysis_state", 1), 2);
  // The four flags are closed eye, blur, overexposure and underexposure, in that order; four plain
  // booleans are easy to swap unnoticed.
  await(_images->updateImageAiAnalysis(1, true, false, true, false));
  // Packs the four columns into one number with a digit for each: 1, 0, 1, 0 gives 1010, so a
  // swapped pair of flags changes the result.
  EXPECT_EQ(column("ai_closed_eye", 1) * 1000 + column("ai_blur", 1) * 100 + column("ai_overexposure", 1) * 10 +
                column("ai_underexposure", 1),
            1010);
  // A new verdict also clears the duplicate mark, which is not among its arguments. The duplicate
  // flag therefore has to be written after the verdict, as the next call does; the other way round
  // it would be lost.
  EXPECT_EQ(column("ai_duplicate", 1), 0);
  EXPECT_EQ(column("analysis_state", 1), 3);
  await(_images->setAiDuplicateFlag(1, true));
  EXPECT_EQ(column("ai_duplicate", 1), 1);

  await(_images->resetAiAndAnalysisForProject(1));
  // None of these columns is negative here, so a sum of 0 means each of them is 0, with the state
  // back at idle.
  EXPECT_EQ(column("ai_duplicate", 1) + column("ai_closed_eye", 1) + column("analysis_state", 1), 0);
  // This reset keeps what the user marked by hand; only the reset of all issue marks further down
  // removes it.
  EXPECT_EQ(column("m_blur", 1), 1);
  EXPECT_EQ(column("ai_duplicate", 2), 1);  // deleted rows stay as they were
  EXPECT_EQ(column("ai_duplicate", 3), 1);  // another project's
  await(_images->resetAllIssueMarksAndAnalysisForProject(1));
  EXPECT_EQ(column("m_blur", 1), 0);
  EXPECT_EQ(column("m_blur", 2), 1);
  EXPECT_EQ(column("m_blur", 3), 1);
}

// Photos 1 and 3 are plain, 2 is marked, 4 is deleted and 5 cannot be read. The total is therefore
// 4 (1, 2, 3 and 5) and the good ones are 2 (1 and 3).
TEST_F(SpRepositoryTest, StatsCountLivePhotosAndThoseWithoutAnyMarkThatCouldBeRead) {
  addProject(1, QStringLiteral("a"), folder(QStringLiteral("a")));
  addImage(1, 1, QStringLiteral("/s/1.jpg"));
  addImage(2, 1, QStringLiteral("/s/2.jpg"));
  addImage(3, 1, QStringLiteral("/s/3.jpg"));
  addImage(4, 1, QStringLiteral("/s/4.jpg"), 5, 1);
  addImage(5, 1, QStringLiteral("/s/说明.jpg"));
  exec(QStringLiteral("UPDATE sp_images SET ai_duplicate = 1, ai_blur = 1 WHERE id IN (2, 5)"));
  // Marking a photo unreadable wipes its earlier analysis marks, so the count below can leave out
  // photo 5 only because of its state.
  await(_images->markImageUnreadable(5, QStringLiteral("文件不存在")));
  EXPECT_EQ(column("ai_blur", 5) + column("ai_duplicate", 5), 0) << "no verdict, no marks";
  // Moves the clock so that the new updatedAt comes from the stats update.
  clock()->advanceBy(500);
  await(_projects->updateProjectStats(1));
  const SpProject counted = project(1);
  EXPECT_EQ(counted.totalPhotoCount, 4);
  EXPECT_EQ(counted.normalPhotoCount, 2) << "the unreadable photo has no mark and is not good either";
  EXPECT_EQ(counted.updatedAt, nowMs());
}

// The project card's count of good photos and the grid's reading of each photo agree whatever state is stored.
TEST_F(SpRepositoryTest, TheCardCountsAsGoodExactlyThePhotosTheGridReadsAsGood) {
  // The count is made by updateProjectStats() and the reading by SpImage::isNormal(), so the rule
  // lives in two places; change one and this test asks for the other.
  addProject(1, QStringLiteral("a"), folder(QStringLiteral("a")));
  // Values in and out of range: -1 reads as idle, 5 and 9 as done, and only 4 as unreadable, so
  // five of the six photos are good.
  const std::vector<std::int64_t> stored = {-1, 0, 3, 4, 5, 9};
  // Hides the fixture's ids() helper for the rest of this test.
  std::vector<std::int64_t> ids;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const auto id = static_cast<std::int64_t>(i + 1);
    // Reading clamps the state, so the stored number can no longer be told from the photo itself;
    // the path keeps it for the checks and the failure text.
    addImage(id, 1, QStringLiteral("/s/%1.jpg").arg(stored[i]));  // named by its stored state
    exec(QStringLiteral("UPDATE sp_images SET analysis_state = %1 WHERE id = %2").arg(stored[i]).arg(id));
    ids.push_back(id);
  }
  await(_projects->updateProjectStats(1));
  const std::vector<SpImage> photos = await(_images->getProjectImagesByIds(1, ids));
  ASSERT_EQ(photos.size(), stored.size());
  QStringList good;
  for (const SpImage& photo : photos) {
    if (photo.isNormal()) good << photo.path;
    EXPECT_EQ(photo.analysisState == SpImageAnalysisState::unreadable, photo.path == QStringLiteral("/s/4.jpg"))
        << photo.path.toStdString();
  }
  // The expected number comes from the photos as read, not from a constant, so the two rules are
  // compared with each other.
  EXPECT_EQ(project(1).normalPhotoCount, good.size()) << good.join(u' ').toStdString();
}

// The reason an unreadable photo was given is read back with it, and goes with the next verdict or with a
// reset of the project's analysis.
TEST_F(SpRepositoryTest, AnUnreadablePhotosReasonLastsUntilAVerdictOrAReset) {
  // An error text left behind after a later success would describe a photo that reads well, so
  // each way out of the unreadable state has to clear it.
  addProject(1, QStringLiteral("a"), folder(QStringLiteral("a")));
  addImage(1, 1, QStringLiteral("/s/说明.jpg"));
  const QString reason = QStringLiteral("照片数据不完整：文件在图像中途结束");
  // Reads the row again on each call, so the checks see what is stored now. A lambda that returns
  // a value cannot use ASSERT, hence the empty photo when the read finds none.
  const auto stored = [this] {
    const std::vector<SpImage> photos = await(_images->getProjectImagesByIds(1, {1}));
    EXPECT_EQ(photos.size(), 1u);
    return photos.empty() ? SpImage{} : photos.front();
  };
  EXPECT_EQ(stored().analysisError, QString()) << "a new photo has no reason";
  // Kept as functions and not run here, because each must act on a photo that has just been marked
  // unreadable.
  const std::vector<std::pair<const char*, std::function<void()>>> clearing = {
      {"a verdict", [this] { await(_images->updateImageAiAnalysis(1, false, true, false, false)); }},
      {"a reset of the analysis", [this] { await(_images->resetAiAndAnalysisForProject(1)); }},
      {"a reset of every mark", [this] { await(_images->resetAllIssueMarksAndAnalysisForProject(1)); }},
  };
  for (const auto& [what, clear] : clearing) {
    // Adds the name of the current way to any failure below, including one raised inside stored().
    SCOPED_TRACE(what);
    // Marks the photo anew in each round; after the first round the reason is gone, and the later
    // ways would otherwise have nothing to clear.
    await(_images->markImageUnreadable(1, reason));
    EXPECT_EQ(stored().analysisState, SpImageAnalysisState::unreadable);
    EXPECT_EQ(stored().analysisError, reason);
    clear();
    // The new state depends on the way taken, done after a verdict and idle after a reset, so only
    // leaving unreadable is required of them all.
    EXPECT_NE(stored().analysisState, SpImageAnalysisState::unreadable);
    EXPECT_EQ(stored().analysisError, QString());
  }
}

TEST_F(SpRepositoryTest, SessionUpdatesStampTheirTimes) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("会话"), SpSmartPickSettings{}));
  // The clock moves before each step, so the created, started and completed times all differ and a
  // time written to the wrong column is noticed.
  clock()->advanceBy(1000);
  const std::int64_t started = nowMs();
  await(_projects->startPickSession(id));
  EXPECT_EQ(project(id).pickSessionState, SpPickSessionState::running);
  EXPECT_EQ(project(id).pickStartedAt, started);
  clock()->advanceBy(1000);
  await(_projects->completePickSession(id));
  const SpProject completed = project(id);
  EXPECT_EQ(completed.pickSessionState, SpPickSessionState::completed);
  // Completing must not touch the start time, or the length of the session would be lost.
  EXPECT_EQ(completed.pickStartedAt, started);
  EXPECT_EQ(completed.pickCompletedAt, nowMs());
  EXPECT_EQ(completed.updatedAt, nowMs());
  // Stopping undoes the session altogether: even after completion the state returns to notStarted
  // and both times are emptied.
  await(_projects->stopPickSession(id));
  const SpProject stopped = project(id);
  EXPECT_EQ(stopped.pickSessionState, SpPickSessionState::notStarted);
  EXPECT_EQ(stopped.pickStartedAt, std::nullopt);
  EXPECT_EQ(stopped.pickCompletedAt, std::nullopt);
  await(_projects->startPickSession(id));
  EXPECT_EQ(project(id).pickCompletedAt, std::nullopt);
}

TEST_F(SpRepositoryTest, ImportsGoInOneTransactionWithOneTime) {
  addProject(1, QStringLiteral("a"), folder(QStringLiteral("a")));
  // An empty batch is accepted and writes nothing.
  await(_images->batchInsertImages({}, 1));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM sp_images")), 0);
  // Rows may carry different keys; what a row leaves out is stored as null and not taken from its
  // neighbour, as the checks on width and file size show.
  await(_images->batchInsertImages({{{QStringLiteral("path"), QStringLiteral("/s/a.jpg")}, {QStringLiteral("file_size"), 42}},
                                    {{QStringLiteral("path"), QStringLiteral("/s/a.jpg")}, {QStringLiteral("width"), 8}}},
                                   1));
  const std::vector<SpImage> images = await(_images->getProjectImagesPickOrder(1));
  ASSERT_EQ(images.size(), 2u);  // the same path twice is no conflict
  EXPECT_EQ(images[0].fileSize, 42);
  EXPECT_EQ(images[0].width, std::nullopt);
  EXPECT_EQ(images[1].width, 8);
  EXPECT_EQ(images[1].fileSize, std::nullopt);
  // One distinct time, together with a smallest time equal to now, proves that both rows carry the
  // same stamp. Import order within a batch thus rests on the ids.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(DISTINCT created_at) FROM sp_images")), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT MIN(created_at) FROM sp_images")), nowMs());
  // A photo fresh from import counts as normal before any analysis has run.
  EXPECT_TRUE(images[0].isNormal());
  EXPECT_EQ(images[0].analysisState, SpImageAnalysisState::idle);

  // A row without its path fails the NOT NULL constraint: nothing of that batch stays.
  EXPECT_ANY_THROW(await(_images->batchInsertImages(
      {{{QStringLiteral("path"), QStringLiteral("/s/b.jpg")}}, {{QStringLiteral("file_size"), 1}}}, 1)));
  // The first row of the failed batch was valid and would have made the count 3 had it been
  // written outside the transaction.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM sp_images")), 2);
}

// The directory name is the project name made fit for the disk, here with the space turned into an
// underscore. A directory that is already there is taken over with its contents and is no error.
TEST_F(SpRepositoryTest, CreateMakesOrSharesTheNamesDirectory) {
  makeFolder(folder(QStringLiteral("客户_A")));
  // This file shows that createProject() neither empties nor replaces the folder.
  touch(folder(QStringLiteral("客户_A/keep.txt")));
  const SpSmartPickSettings settings = SpSmartPickSettings{}.copyWith({.blurEnabled = false});
  const std::int64_t id = await(_projects->createProject(QStringLiteral("客户 A"), settings));
  const SpProject created = project(id);
  EXPECT_EQ(created.path, folder(QStringLiteral("客户_A")));
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("客户_A/keep.txt"))));
  // The settings are stored in their encoded form, the same text toJson() gives.
  EXPECT_EQ(created.settingsJson, settings.toJson());
  EXPECT_EQ(created.description, std::nullopt);
  EXPECT_EQ(created.createdAt, nowMs());
  EXPECT_EQ(created.pickSessionState, SpPickSessionState::notStarted);

  const std::int64_t fresh = await(_projects->createProject(QStringLiteral("新项目"), SpSmartPickSettings{}));
  EXPECT_TRUE(QDir(project(fresh).path).exists());
  // Only the number of projects is checked here, not their order.
  const std::vector<SpProject> all = await(_projects->getAllProjects());
  ASSERT_EQ(all.size(), 2u);
}

// The name always follows the request when the project exists, but the directory moves only if its
// target is free. After a refused move, name and path differ, so code must take the location from
// path and never work it out from the name.
TEST_F(SpRepositoryTest, RenamesMoveTheDirectoryButNeverOntoAnExistingOne) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("a b"), SpSmartPickSettings{}));
  // A file inside tells a moved directory from one newly made under the new name.
  touch(folder(QStringLiteral("a_b/photo.txt")));
  // The same sanitised directory: only the name changes.
  await(_projects->renameProject(id, QStringLiteral("a_b")));
  EXPECT_EQ(project(id).name, QStringLiteral("a_b"));
  EXPECT_EQ(project(id).path, folder(QStringLiteral("a_b")));

  clock()->advanceBy(10);
  await(_projects->renameProject(id, QStringLiteral("c")));
  EXPECT_EQ(project(id).path, folder(QStringLiteral("c")));
  EXPECT_EQ(project(id).updatedAt, nowMs());
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("c/photo.txt"))));
  // The old directory must be gone; a copy would leave it behind.
  EXPECT_FALSE(QDir(folder(QStringLiteral("a_b"))).exists());

  // Onto another project's directory: both stay, the name changes.
  const std::int64_t other = await(_projects->createProject(QStringLiteral("d"), SpSmartPickSettings{}));
  touch(folder(QStringLiteral("d/other.txt")));
  await(_projects->renameProject(id, QStringLiteral("d")));
  EXPECT_EQ(project(id).name, QStringLiteral("d"));
  // The path stays at c because d is taken. Moving there would mix the files of two projects, or
  // lose one set.
  EXPECT_EQ(project(id).path, folder(QStringLiteral("c")));
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("c/photo.txt"))));
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("d/other.txt"))));
  EXPECT_EQ(project(other).path, folder(QStringLiteral("d")));

  // A directory removed by hand is made again under the new name.
  ASSERT_TRUE(QDir(folder(QStringLiteral("c"))).removeRecursively());
  // At this point the project is named d but its stored path is c, which no longer exists, so
  // there is nothing to move.
  await(_projects->renameProject(id, QStringLiteral("e")));
  EXPECT_TRUE(QDir(folder(QStringLiteral("e"))).exists());
  await(_projects->renameProject(99, QStringLiteral("f")));  // no such project: nothing happens
  EXPECT_FALSE(QDir(folder(QStringLiteral("f"))).exists());
}

TEST_F(SpRepositoryTest, DeletionRemovesOnlyADirectoryTheProjectOwnsInsideTheRoot) {
  // The result is the number of projects removed, so an unknown id gives 0 and no error.
  EXPECT_EQ(await(_projects->deleteProject(42)), 0);

  // Two names, one sanitised directory: deleting one project keeps it for the other.
  const std::int64_t first = await(_projects->createProject(QStringLiteral("x y"), SpSmartPickSettings{}));
  // Both names come out as x_y, so the two projects hold the same path.
  const std::int64_t second = await(_projects->createProject(QStringLiteral("x_y"), SpSmartPickSettings{}));
  addImage(1, first, QStringLiteral("/s/1.jpg"));
  EXPECT_EQ(await(_projects->deleteProject(first)), 1);
  // Another row still points at this directory, so deleting it would take the files of the second
  // project along.
  EXPECT_TRUE(QDir(folder(QStringLiteral("x_y"))).exists());
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM sp_images")), 0);  // the photos went with it
  EXPECT_EQ(await(_projects->deleteProject(second)), 1);
  // With the last project that used it gone, the directory goes as well.
  EXPECT_FALSE(QDir(folder(QStringLiteral("x_y"))).exists());

  // A stored path outside the projects root is never deleted.
  const QString outside = QDir(root()).filePath(QStringLiteral("../elsewhere"));
  makeFolder(outside);
  // Written by SQL, since createProject() places its directories under the root and could not give
  // this path.
  addProject(7, QStringLiteral("外"), outside);
  // The outside path protects only the folder; the project itself is removed as usual.
  EXPECT_EQ(await(_projects->deleteProject(7)), 1);
  EXPECT_TRUE(QDir(outside).exists());

  // A directory removed by hand: the row still goes.
  const std::int64_t gone = await(_projects->createProject(QStringLiteral("gone"), SpSmartPickSettings{}));
  addImage(2, gone, QStringLiteral("/s/2.jpg"));
  ASSERT_TRUE(QDir(folder(QStringLiteral("gone"))).removeRecursively());
  // A directory that cannot be found must not keep the project from being deleted, or it would
  // stay in the list for good.
  EXPECT_EQ(await(_projects->deleteProject(gone)), 1);
  EXPECT_FALSE(await(_projects->getProject(gone)).has_value());
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM sp_images")), 0);
}

TEST_F(SpRepositoryTest, WholeRowWritesKeepEveryColumn) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("w"), SpSmartPickSettings{}));
  // Starts from the row as read, because the update writes all columns; a project filled in only
  // partly would overwrite the rest with empty values.
  SpProject changed = project(id);
  changed.totalPhotoCount = 9;
  changed.pickSessionState = SpPickSessionState::completed;
  changed.pickStartedAt = 3;
  changed.settingsJson = SpSmartPickSettings{}.copyWith({.duplicateEnabled = false}).toJson();
  EXPECT_EQ(await(_projects->updateProject(changed)), 1);
  // Compares the whole record, so a column missing from the update statement shows up as an old
  // value.
  EXPECT_EQ(project(id), changed);
  // Checked in SQL so that an absent description is seen to be stored as NULL, not as empty text.
  EXPECT_TRUE(queryText(QStringLiteral("SELECT description FROM sp_projects WHERE id = %1").arg(id)) == std::nullopt);
  changed.id = 99;
  // The row is found by the id in the record; an unknown id changes nothing and gives 0.
  EXPECT_EQ(await(_projects->updateProject(changed)), 0);
}

}  // namespace
