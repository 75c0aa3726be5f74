// An open smart pick project on a real database with a scripted engine: which files an import takes, an
// import's rows, progress and dimensions, a cancelled import, the pick session (start to completion, stop,
// re-run, changed and unchanged settings, models not ready), late answers of a loop that a stop took over,
// a start whose page went away, manual marks, merged reloads and the change notices.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <memory>
#include <semaphore>

#include "page/component/common/view_util_loading.h"
#include "routes/service_registry.h"
#include "smart_pick/controller/sp_photo_import.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/data/sp_image_repository.h"
#include "smart_pick/data/sp_project_repository.h"
#include "smart_pick_service/sp_scripted_engine.h"
#include "smart_pick_controller/sp_detail_fixture.h"
#include "support/tool_project_fixture.h"

namespace {

using sp_test::ScriptedAnalysisEngine;
using sp_test::RecordingContext;

// The extension is compared without regard to case. A dot at the start of the file name or of a
// folder on the way excludes the file, as do the system folders __MACOSX and $RECYCLE.BIN.
TEST(SpImportCandidatesTest, HiddenAndSystemPathsAndOtherTypesAreLeftOut) {
  struct Case {
    const char* path;
    bool taken;
  };
  for (const Case& row : {Case{"/shoot/a.jpg", true}, Case{"/shoot/B.JPG", true}, Case{"/shoot/c.jpeg", true},
                          Case{"/shoot/d.png", true}, Case{"/shoot/e.DNG", true}, Case{"/shoot/f.cr3", true},
                          Case{"/shoot/g.tif", false}, Case{"/shoot/notes.txt", false}, Case{"/shoot/.h.jpg", false},
                          Case{"/shoot/.cache/i.jpg", false}, Case{"/shoot/__MACOSX/j.jpg", false},
                          Case{"/shoot/$RECYCLE.BIN/k.jpg", false}, Case{"/shoot/noextension", false}}) {
    EXPECT_EQ(spImportCandidates({QString::fromUtf8(row.path)}).size(), row.taken ? 1 : 0) << row.path;
  }
  // The candidates are filtered but not sorted: b.jpg stays ahead of a.png.
  EXPECT_EQ(spImportCandidates({QStringLiteral("/b.jpg"), QStringLiteral("/x.txt"), QStringLiteral("/a.png")}),
            (QStringList{QStringLiteral("/b.jpg"), QStringLiteral("/a.png")}))
      << "in the given order";
}

class SpProjectDetailControllerTest : public sp_test::SpDetailFixture {};

// Six paths go in. The hidden one and notes.txt are no candidates, which leaves a, bad, gone and a
// again. The vanished file yields no row, so three photos are stored.
TEST_F(SpProjectDetailControllerTest, AnImportStoresEveryCandidateOnceAsGivenAndThenReadsTheDimensions) {
  EXPECT_FALSE(controller->loading());
  const QString a = shot(QStringLiteral("a.jpg"), 11);
  const QString bad = shot(QStringLiteral("bad.jpg"), 12);
  const QString gone = shots.filePath(QStringLiteral("gone.jpg"));
  // This file is never created. Its path alone is enough to leave it out.
  const QString hidden = QDir(shots.path()).filePath(QStringLiteral(".thumbs/c.jpg"));
  QStringList messages;
  QTimer watcher;  // the overlay's text as the user sees it change
  // A timer with interval zero fires on every turn of the event loop, so it sees texts that are
  // gone by the time the import returns. A text is recorded only when it differs from the last
  // one.
  QObject::connect(&watcher, &QTimer::timeout, [&messages] {
    if (ViewUtilLoading::referenceCount() > 0 && (messages.isEmpty() || messages.back() != ViewUtilLoading::ui().message))
      messages << ViewUtilLoading::ui().message;
  });
  watcher.start(0);
  tick(controller->importImages({a, bad, gone, hidden, a, shots.filePath(QStringLiteral("notes.txt"))}));
  watcher.stop();
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_EQ(messages.front(), QStringLiteral("正在导入照片 (0/4)")) << "four candidates of the six";
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0) << "the overlay goes at the end";

  EXPECT_EQ(countWhere(QStringLiteral("1")), 3) << "the vanished file gives no photo, the repeated one two";
  // Repeated paths are not merged: the same file given twice becomes two photos, both with its
  // size of 11.
  EXPECT_EQ(countWhere(QStringLiteral("path = '%1' AND file_size = 11").arg(a)), 2);
  EXPECT_EQ(countWhere(QStringLiteral("path = '%1' AND file_size = 12").arg(bad)), 1);
  // The whole import sends one notice, not one per stored photo.
  EXPECT_EQ(notices, (std::vector<qint64>{projectId}));
  EXPECT_EQ(await(projects->getProject(projectId))->totalPhotoCount, 3);

  // The import is over before the dimensions are read, so this second task has to be awaited
  // before widths and heights can be checked.
  await(controller->dimensionsFilled());
  // Both rows of a.jpg get their dimensions. The photo the engine cannot read stays in the project
  // without them.
  EXPECT_EQ(countWhere(QStringLiteral("width = 4000 AND height = 3000")), 2);
  EXPECT_EQ(countWhere(QStringLiteral("width IS NULL")), 1) << "a photo the engine cannot read keeps none";
  EXPECT_EQ(controller->images().size(), 3u);
}

TEST_F(SpProjectDetailControllerTest, AnImportWithNothingToTakeShowsNoOverlayAndChangesNothing) {
  // Sums the overlay's count over all turns of the event loop, so even an overlay shown briefly
  // during either call leaves a sum above zero.
  int acquired = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&acquired] { acquired += ViewUtilLoading::referenceCount(); });
  watcher.start(0);
  tick(controller->importImages({shots.filePath(QStringLiteral("a.txt")), QStringLiteral("/x/.git/b.jpg")}));
  tick(controller->importFromDroppedImagePaths({}));
  EXPECT_EQ(acquired, 0);
  EXPECT_EQ(countWhere(QStringLiteral("1")), 0);
  EXPECT_TRUE(notices.empty());
}

TEST_F(SpProjectDetailControllerTest, ACancelledImportStoresNoneOfItsFilesAndReleasesTheOverlayAtOnce) {
  QStringList files;
  for (int k = 1; k <= 6; ++k) files << shot(QStringLiteral("%1.jpg").arg(k));
  // Placed second, so the five files after it can only be read if the import does not wait for
  // each file in turn. With this one the total is seven, hence the text 6/7 while it hangs.
  files.insert(1, shot(QStringLiteral("slow.jpg")));
  {
    ClockTicker ticker(clock(), 100);
    // Kept instead of awaited, so that the test can cancel while the import is still under way.
    QCoro::Task<> importing = controller->importImages(files);
    ASSERT_TRUE(turnUntil([] { return ViewUtilLoading::ui().message == QStringLiteral("正在导入照片 (6/7)"); }))
        << "every file but the slow one read";
    EXPECT_TRUE(ViewUtilLoading::hasCancelHandler());
    controller->cancelImport();
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 0) << "the overlay goes at once";
    gate.release();  // the slow read finishes after the cancel
    // The overlay went at the cancel, but the import ends only after the slow read returns. The
    // database is checked after that, when a late write would already show.
    await(std::move(importing));
  }
  EXPECT_EQ(countWhere(QStringLiteral("1")), 0) << "none of the batch is stored";
  EXPECT_EQ(await(projects->getProject(projectId))->totalPhotoCount, 0);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0) << "released once only";
}

TEST_F(SpProjectDetailControllerTest, APickRunsToCompletionAndTheSessionCompletesBeforeTheDuplicateMarks) {
  addShots(4);
  // Four equal hashes make one group of duplicates, of which one photo is kept and three are
  // marked. The assignment replaces the whole output, so the blur of photo 2 has to be set
  // afterwards.
  for (int k = 1; k <= 4; ++k) engine.outputs[QStringLiteral("%1.jpg").arg(k)] = {.phash = 0xF0F0};
  engine.outputs[QStringLiteral("2.jpg")].blurry = true;
  std::vector<std::pair<SpPickSessionState, std::int64_t>> seen;  // the session and the duplicate marks at each reload
  // Takes a snapshot at every `changed` signal, because the state between completion and duplicate
  // marks can no longer be seen once the loop has ended.
  QObject::connect(controller.get(), &SpProjectDetailController::changed, [this, &seen] {
    std::int64_t duplicates = 0;
    for (const SpImage& image : controller->images()) duplicates += image.aiDuplicate;
    seen.emplace_back(controller->project().pickSessionState, duplicates);
  });
  notices.clear();
  // The start returns once the loop is running, not when it is finished. `pickLoopEnded` is what
  // waits for the results.
  tick(controller->startSmartPick(page));
  EXPECT_TRUE(controller->pickRunning());
  tick(controller->pickLoopEnded());
  EXPECT_FALSE(controller->pickRunning());

  EXPECT_EQ(storedState(), SpPickSessionState::completed);
  EXPECT_EQ(controller->pickDoneCount(), 4);
  EXPECT_EQ(countWhere(QStringLiteral("ai_blur = 1")), 1);
  EXPECT_EQ(countWhere(QStringLiteral("ai_duplicate = 1")), 3) << "one photo of the group kept";
  // Finds the first snapshot with a completed session. It must show no duplicate marks, while the
  // last snapshot shows the three.
  const auto completed = std::find_if(seen.begin(), seen.end(), [](const auto& state) {
    return state.first == SpPickSessionState::completed;
  });
  ASSERT_NE(completed, seen.end());
  EXPECT_EQ(completed->second, 0) << "completed as the last result was stored, before the duplicate marks";
  EXPECT_EQ(seen.back(), (std::pair<SpPickSessionState, std::int64_t>{SpPickSessionState::completed, 3}));
  EXPECT_GE(notices.size(), 2u) << "after the start and at the end of the loop";
  EXPECT_TRUE(page->bars.empty());
}

// Starting and re-running are both refused with the same warning. The session state, the engine
// and the notices must stay untouched in all three attempts.
TEST_F(SpProjectDetailControllerTest, ModelsThatAreNotReadyWarnTheViewAndChangeNothing) {
  addShots(2);
  engine.ready = false;
  notices.clear();
  tick(controller->startSmartPick(page));
  tick(controller->reanalyzeSmartPick(page));
  ASSERT_EQ(page->bars.size(), 2u);
  EXPECT_EQ(page->bars[0].title, QStringLiteral("无法开始"));
  EXPECT_EQ(page->bars[0].content, QStringLiteral("人脸与闭眼所需模型未完成初始化，请先在启动流程中加载模型"));
  EXPECT_EQ(page->bars[0].severity, InfoBarSeverity::Warning);
  // With the view gone the refusal still holds but is silent, so the count stays at the two bars
  // from before.
  page->mountedNow = false;
  tick(controller->startSmartPick(page));
  EXPECT_EQ(page->bars.size(), 2u) << "no bar in a view that has gone";
  EXPECT_EQ(storedState(), SpPickSessionState::notStarted);
  EXPECT_TRUE(engine.calls.isEmpty());
  EXPECT_TRUE(notices.empty());
}

TEST_F(SpProjectDetailControllerTest, StoppingDiscardsTheAiMarksKeepsManualOnesAndDropsLateAnswers) {
  addShots(5);
  for (int k = 1; k <= 5; ++k) engine.outputs[QStringLiteral("%1.jpg").arg(k)] = {.closed_eye = true};
  const std::int64_t first = controller->images().front().id;
  // Set by hand before the run, so the stop has a mark that it must keep while it discards the AI
  // ones.
  tick(controller->setManualFlagFromMenu(first, SpPhotoFilterKind::blur, true));
  engine.holdAll = true;  // the three started analyses hang past the stop's wait
  tick(controller->startSmartPick(page));
  // Three of the five photos are in flight at once. The other two are still to be started, which
  // lets the call count at the end show that the stop prevented it.
  ASSERT_TRUE(turnUntil([this] { return engine.waiting.size() == 3; }));

  // Nothing has released the three analyses yet, so the stop has to finish without their answers.
  tick(controller->stopSmartPick(), 5000);  // the 180 s wait runs out on the clock
  EXPECT_EQ(storedState(), SpPickSessionState::notStarted);
  EXPECT_EQ(countWhere(QStringLiteral("m_blur = 1")), 1) << "manual marks stay";
  // Every answer says closed eyes, so a single one that got stored would show as `ai_closed_eye =
  // 1`.
  engine.releaseWaiting();  // the old loop's answers come late
  tick(controller->pickLoopEnded());
  // The checks below expect that nothing happened, so the late answers are first given time to
  // arrive and be handled.
  ASSERT_TRUE(turnUntil([this] { return engine.waiting.empty(); }));
  settle();
  EXPECT_EQ(countWhere(QStringLiteral("ai_closed_eye = 1")), 0) << "late answers are dropped";
  // All five photos are back at state 0, including the three that were being analysed when the
  // stop came.
  EXPECT_EQ(countWhere(QStringLiteral("analysis_state = 0")), 5);
  EXPECT_EQ(engine.calls.size(), 3) << "nothing started after the stop";
  EXPECT_EQ(storedState(), SpPickSessionState::notStarted);
}

TEST_F(SpProjectDetailControllerTest, ReRunningClearsManualMarksAndChangedSettingsReRunEvenWhenNeverStarted) {
  addShots(3);
  const std::int64_t first = controller->images().front().id;
  tick(controller->setManualFlagFromMenu(first, SpPhotoFilterKind::duplicate, true));
  const QString before = controller->project().settingsJson;

  // Settings read back from the stored text count as unchanged, so no run starts and the manual
  // mark survives.
  tick(controller->applyDetectionSettingsAndReanalyze(page, SpSmartPickSettings::fromStoredText(before)));
  EXPECT_EQ(controller->project().settingsJson, before);
  EXPECT_TRUE(engine.calls.isEmpty()) << "unchanged settings start no run";
  EXPECT_EQ(countWhere(QStringLiteral("m_duplicate = 1")), 1);

  SpSmartPickSettings changed = SpSmartPickSettings{}.copyWith({.blurEnabled = false});
  // The session was never started here, yet changed settings begin a full run: three photos, three
  // engine calls.
  tick(controller->applyDetectionSettingsAndReanalyze(page, changed));
  tick(controller->pickLoopEnded());
  // Read from the database and not from the controller, to show that the settings were stored and
  // not only used for this run.
  EXPECT_EQ(await(projects->getProject(projectId))->settingsJson, changed.toJson());
  EXPECT_FALSE(engine.lastParams.blur_enabled);
  EXPECT_EQ(engine.calls.size(), 3);
  EXPECT_EQ(countWhere(QStringLiteral("m_duplicate = 1")), 0) << "a re-run clears manual marks";
  EXPECT_EQ(storedState(), SpPickSessionState::completed);
}

TEST_F(SpProjectDetailControllerTest, AStartWhoseViewWentAwayStillRunsItsLoop) {
  addShots(2);
  // The models are ready here, so a missing view is no reason to refuse. It only takes away the
  // place where messages would be shown.
  page->mountedNow = false;
  tick(controller->startSmartPick(page));
  tick(controller->pickLoopEnded());
  EXPECT_EQ(engine.calls.size(), 2);
  EXPECT_EQ(storedState(), SpPickSessionState::completed) << "not left running with no run behind it";
}

TEST_F(SpProjectDetailControllerTest, ManualMarksSetOnlyTheManualMarkAndClearingClearsBoth) {
  addShots(2);
  const std::int64_t id = controller->images().front().id;
  // Written past the controller to give the photo an AI mark that the manual changes below must
  // either leave alone or clear.
  exec(QStringLiteral("UPDATE sp_images SET ai_blur = 1 WHERE id = %1").arg(id));
  notices.clear();
  // `all` is a filter and not a mark, so there is nothing to set and no notice goes out.
  tick(controller->setManualFlagFromMenu(id, SpPhotoFilterKind::all, true));
  EXPECT_TRUE(notices.empty()) << "the kind all changes nothing";
  tick(controller->setManualFlagFromMenu(id, SpPhotoFilterKind::closedEye, true));
  EXPECT_EQ(countWhere(QStringLiteral("m_closed_eye = 1 AND ai_blur = 1")), 1);
  EXPECT_EQ(controller->filterPhotoCount(SpPhotoFilterKind::closedEye), 1) << "reloaded";
  // One of the two photos now carries marks, so the stored count of normal photos drops to 1.
  EXPECT_EQ(await(projects->getProject(projectId))->normalPhotoCount, 1);
  // Blur was marked by the AI only, yet clearing it by hand has to remove that mark as well. The
  // manual closed-eye mark is a different kind.
  tick(controller->setManualFlagFromMenu(id, SpPhotoFilterKind::blur, false));
  EXPECT_EQ(countWhere(QStringLiteral("ai_blur = 1 OR m_blur = 1")), 0);
  // One notice for setting closed eyes and one for clearing blur. The call with `all` added none.
  EXPECT_EQ(notices, (std::vector<qint64>{projectId, projectId}));
}

TEST_F(SpProjectDetailControllerTest, ReloadsAskedForWhileOneWaitsShareItAndEachStartsAfterItsCall) {
  addShots(1);
  const std::int64_t id = controller->images().front().id;
  // A QCoro task starts running when it is called, so this reload is under way before the write
  // below and cannot be relied on to show it.
  QCoro::Task<> first = controller->refreshProject();  // running
  exec(QStringLiteral("UPDATE sp_images SET m_blur = 1 WHERE id = %1").arg(id));
  QCoro::Task<> second = controller->refreshProject();  // waits
  QCoro::Task<> third = controller->refreshProject();   // joins the waiting one
  // Awaited before the first one on purpose: its completion alone must guarantee that the write
  // made before its call is visible.
  await(std::move(second));
  EXPECT_TRUE(controller->images().front().mBlur) << "a reload that started after the write";
  await(std::move(third));
  await(std::move(first));
  // Taken after all reloads have ended, so any further change would have to come from the other
  // project's notice.
  const int before = changes;
  exec(QStringLiteral("UPDATE sp_images SET m_blur = 0 WHERE id = %1").arg(id));
  events.emit(QStringLiteral("sp_project_updated"), QVariant::fromValue<qint64>(projectId + 1));
  settle();
  EXPECT_EQ(changes, before) << "another project's notice";
  events.emit(QStringLiteral("sp_project_updated"), QVariant::fromValue<qint64>(projectId));
  // The reload caused by a notice has no task to await, so the test turns the event loop until the
  // cleared mark shows.
  ASSERT_TRUE(turnUntil([this] { return !controller->images().front().mBlur; }));
}

// A reload of the rows a stored result changed ends with the photos, their order and the counts a whole
// reload would show; it reads only the photos it was asked for, unless one of them is new to the list.
TEST_F(SpProjectDetailControllerTest, AReloadOfChangedRowsShowsWhatAWholeReloadShows) {
  struct Case {
    const char* what;
    const char* change;  // with %1 the first asked photo's id, %2 the second's
    // For example, {0, 3} asks for the first and fourth photo of the list, and %1 and %2 in
    // `change` become their ids.
    std::vector<int> asked;  // rows of the list; -1: a photo added meanwhile, -2: another project's photo
    // True only for a photo of this project that the list does not hold yet. A photo of another
    // project is also absent from the list but must not cause a whole reload.
    bool readsEverything;
  };
  for (const Case& row : {
           Case{"one photo's AI marks", "UPDATE sp_images SET ai_blur = 1, analysis_state = 3 WHERE id = %1", {2},
                false},
           Case{"two photos, one marked by hand", "UPDATE sp_images SET m_duplicate = 1, ai_closed_eye = 1 WHERE id "
                "IN (%1, %2)", {0, 3}, false},
           Case{"an asked photo deleted", "UPDATE sp_images SET is_deleted = 1 WHERE id = %1", {1}, false},
           Case{"an asked row unchanged", "UPDATE sp_images SET ai_blur = ai_blur WHERE id = %1", {4}, false},
           Case{"another project's photo asked for", "UPDATE sp_images SET ai_blur = 1 WHERE id = %1", {-2}, false},
           Case{"a photo the list does not hold yet", "UPDATE sp_images SET ai_blur = 1 WHERE id = %1", {-1}, true},
       }) {
    SCOPED_TRACE(row.what);
    addShots(5);
    std::vector<std::int64_t> ids;
    for (const int at : row.asked) {
      if (at >= 0) {
        ids.push_back(controller->images().at(static_cast<std::size_t>(at)).id);
        continue;
      }
      const std::int64_t project =
          at == -1 ? projectId : await(projects->createProject(QStringLiteral("别的"), SpSmartPickSettings{}));
      // Inserted directly and not through the controller, so the list does not know this photo
      // when the reload asks for it.
      exec(QStringLiteral("INSERT INTO sp_images (project_id, path, created_at) VALUES (%1, '%2', 1)")
               .arg(project)
               .arg(shot(QStringLiteral("0.jpg"))));
      ids.push_back(queryInt(QStringLiteral("SELECT MAX(id) FROM sp_images")));
    }
    // With one asked photo both ends of `ids` are the same and the text has no %2. `QString::arg`
    // then leaves the text as it is and only logs a warning.
    exec(QString::fromLatin1(row.change).arg(ids.front()).arg(ids.back()));
    // A change to a photo nobody asked for shows only after a whole reload.
    const std::int64_t unasked = controller->images().back().id == ids.front() ? controller->images().front().id
                                                                              : controller->images().back().id;
    // This mark shows how much was read. It goes on the last photo, or on the first when the last
    // is the one asked for, as in the case with row 4.
    exec(QStringLiteral("UPDATE sp_images SET m_blur = 1 WHERE id = %1").arg(unasked));
    const int before = changes;
    tick(controller->refreshImages(ids));
    EXPECT_GT(changes, before) << "the views are told";
    const std::vector<SpImage> partial = controller->images();
    // The result of the search is used without a check for the end, which holds because the
    // unasked photo was taken from the list and no case deletes it.
    const auto unaskedShown = [&partial, unasked] {
      return std::ranges::find(partial, unasked, &SpImage::id)->mBlur;
    };
    EXPECT_EQ(unaskedShown(), row.readsEverything);
    // Sets the stored mark to what the reload has shown. Without this the whole reload would
    // differ from `partial` by the test's own mark.
    exec(QStringLiteral("UPDATE sp_images SET m_blur = %1 WHERE id = %2")
             .arg(row.readsEverything ? 1 : 0)
             .arg(unasked));
    tick(controller->refreshProject());
    // Compares whole photos in order, so a missing row, a wrong position or a stale field fails
    // alike.
    EXPECT_EQ(partial, controller->images());
    for (const SpPhotoFilterKind kind : {SpPhotoFilterKind::all, SpPhotoFilterKind::blur, SpPhotoFilterKind::duplicate,
                                         SpPhotoFilterKind::closedEye}) {
      EXPECT_EQ(spFilterPhotoCount(partial, kind), controller->filterPhotoCount(kind));
    }
    // Rows are really deleted and the list emptied, so the next case again starts with exactly its
    // own five photos.
    exec(QStringLiteral("DELETE FROM sp_images"));
    tick(controller->refreshProject());
  }
}

// Row reloads asked for while one runs share the one that waits: each caller's completion comes from a
// reload that read the photos it named, written before its call, and a whole reload asked for meanwhile
// serves the row callers as well. No caller's change is lost.
TEST_F(SpProjectDetailControllerTest, RowReloadsAskedForWhileOneWaitsServeEveryCallersRows) {
  addShots(4);
  const auto idAt = [this](std::size_t row) { return controller->images().at(row).id; };
  const std::int64_t a = idAt(0), b = idAt(1), c = idAt(2), d = idAt(3);
  // Marks on b, c and d are all written before any reload. Nobody asks for d until the whole
  // reload at the end, so its mark tells row reloads from whole ones.
  exec(QStringLiteral("UPDATE sp_images SET ai_blur = 1 WHERE id IN (%1, %2)").arg(b).arg(c));
  exec(QStringLiteral("UPDATE sp_images SET ai_overexposure = 1 WHERE id = %1").arg(d));
  // The first reload runs with a. The second waits with b, and the third joins it, so the waiting
  // reload has to read b and c together.
  QCoro::Task<> first = controller->refreshImages({a});
  QCoro::Task<> second = controller->refreshImages({b});
  QCoro::Task<> third = controller->refreshImages({c, b});
  // The second task is awaited first, so its own completion must already bring b's mark, whatever
  // the others do.
  tick(std::move(second));
  EXPECT_TRUE(controller->images().at(1).aiBlur) << "the second caller's photo";
  tick(std::move(third));
  EXPECT_TRUE(controller->images().at(1).aiBlur && controller->images().at(2).aiBlur) << "the third caller's photos";
  tick(std::move(first));
  // The mark is in the database but not in the list, so the shared reload read only the rows it
  // was asked for.
  EXPECT_FALSE(controller->images().at(3).aiOverexposure) << "a photo no reload asked for";

  exec(QStringLiteral("UPDATE sp_images SET m_blur = 1 WHERE id = %1").arg(a));
  QCoro::Task<> rows = controller->refreshImages({a});
  // Asked for while the row reload is open, so a whole reload and a row caller overlap. Neither
  // may lose what it asked for.
  QCoro::Task<> whole = controller->refreshProject();
  tick(std::move(rows));
  EXPECT_TRUE(controller->images().at(0).mBlur) << "the row caller's photo";
  tick(std::move(whole));
  EXPECT_TRUE(controller->images().at(3).aiOverexposure) << "the whole reload read every photo";
}

// A row reload whose answer comes after its controller has gone touches nothing of it, and its callers
// (the running reload's and the waiting one's) go on without a failure.
TEST_F(SpProjectDetailControllerTest, ARowReloadAnsweredAfterTheControllerWentEndsQuietly) {
  addShots(2);
  const std::int64_t id = controller->images().front().id;
  exec(QStringLiteral("UPDATE sp_images SET ai_blur = 1 WHERE id = %1").arg(id));
  // The first task has its read open and the second waits behind it, so both kinds of caller are
  // covered when the controller goes.
  QCoro::Task<> reloading = controller->refreshImages({id});
  QCoro::Task<> waiting = controller->refreshImages({id});
  controller->onClose();
  controller.reset();
  // Polled instead of awaited, so a task that never completes fails the test at this point. The
  // awaits below then pass on any exception the tasks hold.
  ASSERT_TRUE(turnUntil([&] { return reloading.isReady() && waiting.isReady(); }));
  EXPECT_NO_THROW(await(std::move(reloading)));
  EXPECT_NO_THROW(await(std::move(waiting)));
}

TEST_F(SpProjectDetailControllerTest, LeavingThePageDuringARunLetsTheRunFinishTheSession) {
  addShots(4);
  ServiceRegistry registry;
  const QString tag = SpProjectDetailController::tagFor(projectId);
  // The registry takes over ownership and the fixture's `controller` is empty from here on, so the
  // test goes on with `registered`.
  SpProjectDetailController* registered = registry.put(std::move(controller), tag);
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registry.find<SpProjectDetailController>(tag), registered);
  engine.releaseAt = 1;
  tick(registered->startSmartPick(page));
  ASSERT_TRUE(registered->pickRunning());
  page->mountedNow = false;
  // Becomes null when the object is destroyed, which lets the test watch its lifetime without
  // owning it. After the removal below only this pointer may be relied on.
  const QPointer<SpProjectDetailController> alive(registered);
  // The registry gives the controller up at once and reports success, although the object itself
  // lives on until its loop ends.
  EXPECT_TRUE(registry.remove<SpProjectDetailController>(tag));  // the page went away
  EXPECT_TRUE(alive) << "kept while its loop runs";
  {
    ClockTicker ticker(clock(), 100);
    ASSERT_TRUE(turnUntil([&alive] {
      // An object passed to `deleteLater` is destroyed only when its DeferredDelete event is
      // handled, so these events are delivered explicitly on each turn.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return !alive;
    })) << "gone once the loop has ended";
  }
  // All four photos were analysed and the session was stored as completed, so removing the
  // controller cut nothing short.
  EXPECT_EQ(engine.calls.size(), 4);
  EXPECT_EQ(storedState(), SpPickSessionState::completed);
}

TEST_F(SpProjectDetailControllerTest, AnExportGoesIntoAFolderNamedAfterTheProjectAndReportsToItsView) {
  addShots(2);
  QTemporaryDir destination;
  ASSERT_TRUE(destination.isValid());
  // Companions are off, so no companion folder is needed. The photos are passed in by the caller,
  // here the whole list, which gives two files.
  tick(controller->exportPhotosWithOptions(page, destination.path(), false, controller->images(), std::nullopt));
  EXPECT_EQ(QDir(destination.filePath(QStringLiteral("外景_AI挑图导出"))).entryList(QDir::Files).size(), 2);
  ASSERT_EQ(page->bars.size(), 1u);
  EXPECT_EQ(page->bars[0].title, QStringLiteral("导出完成"));
  EXPECT_EQ(countWhere(QStringLiteral("1")), 2) << "the project is untouched";
}

}  // namespace
