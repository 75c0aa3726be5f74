// The photo-adding controller of a best-group project: pickers and drops into one import under its dialog.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "ogp_import_fixture.h"
#include "optimal_group_photo/controller/ogp_uncluster_controller.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/page/ogp_image_import_ui.h"
#include "optimal_group_photo/service/import/ogp_import_raw_paths.h"
#include "utils/app_running_work.h"

namespace ogp_import_test {
namespace {

// Sets the controller on one stored folder project and records what leaves it: `runs` counts the
// starts of the import runner, `announced` keeps the value of each "ogp_images_imported" event.
// Pickers, runner and `ownedEngine` have to be ready before makeController, because the
// controller's deps are put together there.
class UnclusterControllerTest : public OgpImportFixture {
 protected:
  void SetUp() override {
    OgpImportFixture::SetUp();
    openWindow();
    projectId = addFolderProject(QStringLiteral("adding"));
    subscription = events.on(QStringLiteral("ogp_images_imported"), [this](const QVariant& value) {
      announced.push_back(value.toLongLong());
    });
  }
  void TearDown() override {
    // The controller was built on the base fixture's database, clock and window, so it goes before
    // the base is torn down.
    controller.reset();
    OgpImportFixture::TearDown();
  }
  // The import runs under its dialog unless the test gives another runner.
  void makeController(FilePickers pickers = {}, OgpUnclusterControllerDeps::RunImport runImport = {}) {
    OgpProjectRepository projects(database(), clock());
    const std::optional<OgpProject> project = await(projects.getProject(projectId));
    // A failed ASSERT returns from this helper only; the calling test would go on with the
    // previous controller, or with none.
    ASSERT_TRUE(project.has_value());
    if (!runImport) {
      runImport = [this](QWidget* context, QStringList paths, std::function<void()> stop,
                         OgpImageImportService& service) {
        return OgpImageImportUi::runWithDialog(context, std::move(paths), std::move(stop), service, clock(),
                                               [](QWidget*, bool, const QString&) {});
      };
    }
    OgpUnclusterControllerDeps deps{database(),
                                    events,
                                    ownedEngine ? *ownedEngine : engine,
                                    clock(),
                                    [this, runImport](QWidget* context, QStringList paths, std::function<void()> stop,
                                                      OgpImageImportService& service) {
                                      // Counted in front of whichever runner was chosen, so a
                                      // count of 0 shows that the controller turned the paths down
                                      // before any dialog or engine work.
                                      ++runs;
                                      return runImport(context, std::move(paths), std::move(stop), service);
                                    },
                                    [this] { return window.get(); },
                                    pickers,
                                    ownedEngine};
    // In tests that loop over cases, the new controller is complete before the assignment destroys
    // the previous one, so both exist for a moment.
    controller = std::make_unique<OgpUnclusterController>(*project, std::move(deps));
  }

  EventBus events;
  // Declared after `events`, so it is destroyed before the bus it came from.
  EventSubscription subscription;
  std::vector<qint64> announced;
  std::unique_ptr<OgpUnclusterController> controller;
  // The engine the controller is given with its owner, as the page gives it, in place of `engine`.
  std::shared_ptr<FakeImportEngine> ownedEngine;
  std::int64_t projectId = 0;
  int runs = 0;
};

// Four files, two imports: a.JPG shows that the extension's case does not matter and b.nef that
// raw files count, while c.txt is no photo and .d.jpg is hidden.
TEST_F(UnclusterControllerTest, AFolderImportsItsPhotosAndRawFilesOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"a.JPG", "b.nef", "c.txt", ".d.jpg"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The engine has to answer for the raw file under its pipeline path, worked out from the
  // project's folder, while a.JPG is answered under the path it was picked from.
  const QString working = ogpImportPipelinePath(folder(QStringLiteral("adding")), dir.filePath(QStringLiteral("b.nef")));
  engineAnswers({dir.filePath(QStringLiteral("a.JPG")), working}, 1);
  FilePickers pickers;
  const QString chosen = dir.path();
  pickers.pickFolder = [chosen]() -> QCoro::Task<std::optional<QString>> { co_return chosen; };
  makeController(pickers);

  await(controller->selectFolder());

  ASSERT_EQ(engine.importCalls.size(), 1u);
  EXPECT_EQ(engine.importCalls[0].inputs.size(), 2u);
  EXPECT_EQ(count(QStringLiteral("ogp_images")), 2);
  // One notice for the whole import, carrying the project's id, although two photos were stored.
  EXPECT_EQ(announced, std::vector<qint64>{projectId});
  EXPECT_FALSE(controller->isImporting());
}

// A text file and a hidden photo leave nothing to import, so the controller answers with its
// `warned` signal and neither the runner nor the engine is reached.
TEST_F(UnclusterControllerTest, AFolderWithoutPhotosSaysSoAndStartsNoImport) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"notes.txt", ".hidden.jpg"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  FilePickers pickers;
  const QString chosen = dir.path();
  pickers.pickFolder = [chosen]() -> QCoro::Task<std::optional<QString>> { co_return chosen; };
  makeController(pickers);
  QStringList warnings;
  QObject::connect(controller.get(), &OgpUnclusterController::warned, [&](const QString& text) { warnings << text; });

  await(controller->selectFolder());

  // Comparing whole lists also fails when the warning comes twice.
  EXPECT_EQ(warnings, QStringList{QStringLiteral("所选文件夹中没有可导入的照片")});
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(engine.importCalls.empty());
}

// Both drops go to the same controller, so `runs` adds up over them: still 0 after the hidden
// file, 1 after the import whose stream fails. That import did start, and only its notice is held
// back.
TEST_F(UnclusterControllerTest, HiddenDropsStartNothingAndAFailedImportAnnouncesNothing) {
  makeController();
  await(controller->importFromDroppedImagePaths({QStringLiteral("/x/.hidden.jpg")}));
  EXPECT_EQ(runs, 0);
  engine.importStreamError = "x";
  await(controller->importFromDroppedImagePaths({QStringLiteral("/x/a.jpg")}));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(announced.empty());
}

TEST_F(UnclusterControllerTest, ClosingStopsTheEngineOnlyDuringItsOwnImport) {
  makeController();
  controller->onClose();
  EXPECT_EQ(engine.importCancels, 0);
  EXPECT_EQ(engine.faceCancels, 0) << "another tool's job keeps running";

  engineAnswers({QStringLiteral("/x/a.jpg")}, 1);
  engine.importItems = {{"/x/a.jpg", "started", "", 0.5, 1, 0}};
  // The hook is called from inside the running import, which is the moment when isImporting must
  // be true and a close must reach the engine. The same onClose a few lines above, with no import
  // running, left both cancel counts at 0.
  engine.beforeImportItem = [&](std::size_t) {
    EXPECT_TRUE(controller->isImporting());
    controller->onClose();
  };
  await(controller->importFromDroppedImagePaths({QStringLiteral("/x/a.jpg")}));
  EXPECT_EQ(engine.importCancels, 1);
  EXPECT_EQ(engine.faceCancels, 1);
}

// Quitting the app or closing the page during an import ends it at once as a cancel: the engine is stopped,
// its held output released, and nothing is clustered or stored.
TEST_F(UnclusterControllerTest, QuittingOrClosingDuringAnImportCancelsItAndStoresNothing) {
  struct Case {
    const char* name;
    std::function<void()> interrupt;
  };
  // The lambdas look up `controller` when they are called, so each acts on the controller made for
  // its own round.
  for (const Case& c : {Case{"the app quits", [this] { events.emit(QStringLiteral("app_exiting")); }},
                        Case{"the page closes", [this] { controller->onClose(); }}}) {
    SCOPED_TRACE(c.name);
    // Clears the counts of the round before, so that the expected single cancel and single take
    // belong to this case alone. The database and `announced` are not cleared, so a photo or
    // notice left by the first case would fail the second as well.
    engine.reset();
    makeController();
    // Comes before the import because the quit reaches the controller only as an event on the bus.
    controller->onInit();
    engineAnswers({QStringLiteral("/x/a.jpg"), QStringLiteral("/x/b.jpg")}, 1);
    engine.importItems = {{"/x/a.jpg", "started", "", 0.5, 2, 0}, {"/x/b.jpg", "started", "", 0.5, 2, 0}};
    engine.beforeImportItem = [&](std::size_t item) {
      // Interrupts at the first of two photos, so there is still work left for the cancel to stop.
      if (item == 0) c.interrupt();
    };
    await(controller->importFromDroppedImagePaths({QStringLiteral("/x/a.jpg"), QStringLiteral("/x/b.jpg")}));
    EXPECT_EQ(engine.importCancels, 1);
    EXPECT_EQ(engine.importTakes, 1) << "the held output is released";
    EXPECT_TRUE(engine.clusterCalls.empty());
    EXPECT_EQ(count(QStringLiteral("ogp_images")), 0);
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(controller->isImporting());
  }
}

// While its import runs, the quit question knows of it; once it has ended, cancelled or not, no longer.
TEST_F(UnclusterControllerTest, ARunningImportIsKnownToTheQuitQuestionUntilItEnds) {
  const AppRunningWork running(events);
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit during the import" : "imported");
    engine.reset();
    makeController();
    controller->onInit();
    // Both rounds import into the same project and database, so the second brings a path that the
    // first has not used.
    const QString path = quit ? QStringLiteral("/x/b.jpg") : QStringLiteral("/x/a.jpg");
    engineAnswers({path}, 1);
    engine.importItems = {{path.toStdString(), "started", "", 0.5, 1, 0}};
    QStringList duringTheImport;
    engine.beforeImportItem = [&](std::size_t) {
      // Read before the quit is sent: the quit ends the import, and the name may be gone right
      // after it.
      duringTheImport = running.names();
      if (quit) events.emit(QStringLiteral("app_exiting"));
    };
    await(controller->importFromDroppedImagePaths({path}));
    EXPECT_EQ(duringTheImport, QStringList{QStringLiteral("最佳合照的照片导入")});
    EXPECT_TRUE(running.names().isEmpty());
  }
}

// A quit closes the page while its import runs: the import still ends its engine calls (its cancel, the
// release of the held output), on an engine that must outlive the page's controllers.
TEST_F(UnclusterControllerTest, AnImportOutlivingItsControllerKeepsItsEngineUntilItEnds) {
  engineAnswers({QStringLiteral("/x/a.jpg"), QStringLiteral("/x/b.jpg")}, 1);
  engine.importItems = {{"/x/a.jpg", "started", "", 0.5, 2, 0}, {"/x/b.jpg", "started", "", 0.5, 2, 0}};
  ownedEngine = std::make_shared<FakeImportEngine>();
  // The answers were set on `engine`; assigning through the base class copies that state into the
  // owned engine. The two are separate from here on, which is why the hook below is set on
  // `ownedEngine`.
  static_cast<FakeImportEngineState&>(*ownedEngine) = engine;
  const std::weak_ptr<FakeImportEngine> watched = ownedEngine;
  makeController();
  controller->onInit();
  // Stays empty if the hook is never reached, and an empty optional does not equal true, so the
  // check at the end fails in that case too.
  std::optional<bool> engineKeptAfterTheClose;
  ownedEngine->beforeImportItem = [&](std::size_t item) {
    // By a second item `controller` and `ownedEngine` are null already, so the hook must not go
    // further.
    if (item != 0) return;
    controller->onClose();
    controller.reset();
    ownedEngine.reset();  // the page's hold goes with the page
    // With the controller and the test's own pointer gone, only the running import can still be
    // holding the engine.
    engineKeptAfterTheClose = !watched.expired();
  };

  QCoro::Task<> importing =
      controller->importFromDroppedImagePaths({QStringLiteral("/x/a.jpg"), QStringLiteral("/x/b.jpg")});
  await(std::move(importing));

  EXPECT_EQ(engineKeptAfterTheClose, true);
  EXPECT_TRUE(watched.expired()) << "the engine goes once the import has ended";
  EXPECT_EQ(count(QStringLiteral("ogp_images")), 0);
}

// An import run that stops the engine, then ends: cancelled, or with its own failure.
QCoro::Task<OgpImageImportOutcome> stopThenEnd(std::function<void()> stop, std::optional<std::string> failure) {
  stop();
  stop();  // a second stop asks the engine nothing more
  if (failure) throw std::runtime_error(*failure);
  co_return OgpImageImportOutcome::cancelled(0);
}

struct TaskEnding {
  bool ended = false;
  std::exception_ptr error;
};

// Lets a test look at a task before it has ended: the caller keeps the returned task and polls
// `ending`, which must outlive it. `ended` is set after a failure as well, with the exception kept
// in `error` instead of passed on.
QCoro::Task<> recordEnding(QCoro::Task<> task, TaskEnding* ending) {
  try {
    co_await task;
  } catch (const std::exception&) {
    ending->error = std::current_exception();
  }
  ending->ended = true;
}

// Holds back the engine's answer to the cancel and checks both sides of it: while it is held, the
// import counts as running and reports nothing; once it is given, the import ends with its own
// result. The four cases combine an import that fails or not with a cancel that fails or not.
TEST_F(UnclusterControllerTest, AnImportEndsOnlyOnceTheEngineHasAnsweredItsCancel) {
  struct Case {
    const char* name;
    std::optional<std::string> importFailure;
    std::optional<std::string> cancelFailure;
  };
  for (const Case& c : {Case{"cancelled", std::nullopt, std::nullopt}, Case{"the cancel fails", std::nullopt, "gone"},
                        Case{"the import fails", "dialog lost", std::nullopt},
                        Case{"both fail", "dialog lost", "gone"}}) {
    SCOPED_TRACE(c.name);
    engine.reset();
    engine.importCancelError = c.cancelFailure;
    // From here a cancel is counted but stays unanswered until open() below. Has to follow the
    // reset, like the error set above it.
    engine.importCancelAnswer.close();
    // Copied for the runner lambda, which the controller keeps: the controller of the last case
    // lives on until TearDown, after the cases are gone.
    const std::optional<std::string> importFailure = c.importFailure;
    makeController({}, [importFailure](QWidget*, QStringList, std::function<void()> stop, OgpImageImportService&) {
      return stopThenEnd(std::move(stop), importFailure);
    });
    int changes = 0;
    QObject::connect(controller.get(), &OgpUnclusterController::changed, [&changes] { ++changes; });

    TaskEnding ending;
    auto watching = recordEnding(controller->importFromDroppedImagePaths({QStringLiteral("/x/a.jpg")}), &ending);
    // Nothing has been awaited yet: the task runs up to the closed answer within the call itself.
    // The runner stops twice, so 1 also shows that the second stop was swallowed.
    EXPECT_EQ(engine.importCancels, 1);
    EXPECT_FALSE(ending.ended) << "the import waits for the engine's answer to its cancel";
    EXPECT_TRUE(controller->isImporting());
    EXPECT_EQ(changes, 0);

    engine.importCancelAnswer.open();
    await(std::move(watching));
    EXPECT_TRUE(ending.ended);
    EXPECT_FALSE(controller->isImporting());
    if (c.importFailure) {
      ASSERT_TRUE(ending.error);
      try {
        std::rethrow_exception(ending.error);
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), *c.importFailure) << "the import's own failure, not the cancel's";
      }
    } else {
      EXPECT_FALSE(ending.error) << "a failed cancel changes nothing the import reports";
      // Checked only where the import itself did not fail; a failed cancel still leads to exactly
      // one change.
      EXPECT_EQ(changes, 1);
    }
    EXPECT_TRUE(announced.empty());
  }
}

}  // namespace
}  // namespace ogp_import_test
