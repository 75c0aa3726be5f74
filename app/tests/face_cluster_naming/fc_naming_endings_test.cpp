// How every naming run ends: the naming marks are reset only once the models are ready, the text pack is
// given back exactly once whichever way the run ends, and every way out sends one last progress event, so
// that no progress dialog waits for a run that has ended.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QWidget>

#include "face_cluster_naming/fc_naming_fixture.h"
#include "face_cluster/page/fc_job_progress_dialogs.h"

namespace fc_naming_test {
namespace {

// Takes the three naming flows through refusal, waiting, failed loading, failure midway and loss
// of the controller, and checks what each ending leaves behind. The fixture's switches and hooks
// (modelsReady, packFailure, onEnsurePack, onCall) are set before start() picks the controller
// call for a Flow, and drive() then runs the task to its end. The bars, pack calls and events
// recorded on the way are compared as whole lists. As the rounds of a loop share one database and
// one set of records, each round clears the records and undoes its own hooks.
enum class Flow { RecognisedTextOnPhotos, FileNames, RecognisedTextOnReferences };

const char* flowName(Flow flow) {
  switch (flow) {
    case Flow::RecognisedTextOnPhotos: return "text on the project's photos";
    case Flow::FileNames: return "reference file names";
    case Flow::RecognisedTextOnReferences: return "text on reference photos";
  }
  return "";
}

class NamingEndingsTest : public NamingTest {
 protected:
  // The person's face and the face on the reference photo have the same embedding {1, 0}, so they
  // match. The text on both photos and the reference's file name all hold 张三, so whichever flow
  // runs to its end gives the same name.
  void SetUp() override {
    NamingTest::SetUp();
    person = addPerson();
    addPersonFace(person, {1, 0});
    addPhoto(QStringLiteral("/p/own.jpg"), {person});
    recognisedText["/p/own.jpg"] = {QStringLiteral("姓名：张三")};
    reference = referencePhoto(QStringLiteral("张三.jpg"));
    facesOnPhoto[reference.toStdString()] = {{0.9F, 100, {1, 0}}};
    recognisedText[reference.toStdString()] = {QStringLiteral("姓名：张三")};
  }

  // Both reference flows make the same call; its last argument alone chooses between recognised
  // text and file names.
  QCoro::Task<> start(FcProjectDetailController& controller, Flow flow, QWidget* widget) {
    const std::shared_ptr<FcDetailFlowPage> page = flowPage(widget, controller);
    switch (flow) {
      case Flow::RecognisedTextOnPhotos: return controller.ocrNaming().start(page, false);
      case Flow::FileNames: return controller.referenceNaming().start(page, {reference}, false);
      case Flow::RecognisedTextOnReferences: return controller.referenceNaming().start(page, {reference}, true);
    }
    throw std::logic_error("unknown flow");
  }

  // Leaves the database alone: names and marks stored by an earlier round are still there in the
  // next.
  void resetRecords() {
    progress.clear();
    eventLog.clear();
    packCalls.clear();
    view.bars.clear();
  }

  // The two naming jobs are separate objects of the controller, so both must be idle.
  static bool isNaming(FcProjectDetailController& controller) {
    return controller.ocrNaming().isRunning() || controller.referenceNaming().isRunning();
  }

  // Marks as a naming from file names leaves them.
  void markNamedFromFileNames() {
    exec(QStringLiteral("UPDATE fc_projects SET is_file_name_auto_named = 1 WHERE id = %1").arg(projectId));
    exec(QStringLiteral("UPDATE fc_clusters SET named_cover_image_path = '/c.jpg' WHERE id = %1").arg(person));
    // mkpath also succeeds when the folder already exists, so later rounds may call this again.
    ASSERT_TRUE(QDir().mkpath(namedCoversFolder()));
  }

  std::int64_t person = 0;
  QString reference;
};

TEST_F(NamingEndingsTest, ModelsNotReadyLeaveTheNamingMarksAsTheyAre) {
  modelsReady = false;
  for (Flow flow : {Flow::RecognisedTextOnPhotos, Flow::FileNames, Flow::RecognisedTextOnReferences}) {
    SCOPED_TRACE(flowName(flow));
    resetRecords();
    // The marks have to be there first, or finding them unchanged after the refusal would prove
    // nothing.
    markNamedFromFileNames();
    auto controller = makeNamingController();
    drive(start(*controller, flow, nullptr));

    ASSERT_EQ(view.bars.size(), 1U);
    EXPECT_EQ(view.bars[0].title, QStringLiteral("提示"));
    EXPECT_EQ(view.bars[0].content, QStringLiteral("模型尚未初始化，请稍后再试"));
    EXPECT_EQ(fileNameFlag(), 1);
    EXPECT_EQ(coverOf(person), QStringLiteral("/c.jpg"));
    EXPECT_TRUE(QDir(namedCoversFolder()).exists());
    // No pack call at all shows that readiness is checked before the text pack is asked for.
    EXPECT_TRUE(packCalls.empty());
    EXPECT_TRUE(ocrCalls.empty());
    EXPECT_TRUE(faceJobs.empty());
    EXPECT_EQ(lastEventOnly().message, QStringLiteral("模型尚未初始化，请稍后再试"));
    EXPECT_FALSE(isNaming(*controller));
  }
}

// A naming started while the basic models still load waits for the load, silent and with the naming marks as
// they were: it names the person once the models are there, and ends as a refused start when the load fails.
TEST_F(NamingEndingsTest, ANamingStartedDuringTheModelLoadWaitsForItsOutcome) {
  for (const bool loads : {true, false}) {
    for (Flow flow : {Flow::RecognisedTextOnPhotos, Flow::FileNames, Flow::RecognisedTextOnReferences}) {
      SCOPED_TRACE(flowName(flow));
      SCOPED_TRACE(loads ? "the models load" : "the load fails");
      resetRecords();
      markNamedFromFileNames();
      modelsReady = false;
      // Closing the gate holds the load open, which keeps the naming waiting until endBasicLoad
      // gives the outcome.
      basicLoad.close();
      auto controller = makeNamingController();
      QWidget page;
      // A QCoro task starts running at once, so it has already reached the held load when this
      // returns, and the checks up to endBasicLoad see it suspended there.
      QCoro::Task<> running = start(*controller, flow, &page);
      EXPECT_EQ(basicLoad.heldCount(), 1U);
      EXPECT_TRUE(isNaming(*controller)) << "a second naming cannot start meanwhile";
      EXPECT_TRUE(view.bars.empty());
      EXPECT_TRUE(progress.empty());
      EXPECT_TRUE(packCalls.empty());
      EXPECT_EQ(fileNameFlag(), 1);
      endBasicLoad(loads);
      drive(std::move(running));
      EXPECT_FALSE(isNaming(*controller));
      if (loads) {
        EXPECT_EQ(nameOf(person), QStringLiteral("张三"));
        // The checks below describe a refused start and do not hold for a naming that went
        // through.
        continue;
      }
      ASSERT_EQ(view.bars.size(), 1U);
      EXPECT_EQ(view.bars[0].content, QStringLiteral("模型尚未初始化，请稍后再试"));
      EXPECT_EQ(lastEventOnly().message, QStringLiteral("模型尚未初始化，请稍后再试"));
      EXPECT_EQ(fileNameFlag(), 1);
      EXPECT_EQ(coverOf(person), QStringLiteral("/c.jpg"));
      EXPECT_TRUE(packCalls.empty());
    }
  }
}

TEST_F(NamingEndingsTest, ATextPackThatFailsToLoadEndsTheRunWithNothingToGiveBack) {
  packFailure = QStringLiteral("内存不足");
  // Naming from file names is left out because it asks for no text pack.
  for (Flow flow : {Flow::RecognisedTextOnPhotos, Flow::RecognisedTextOnReferences}) {
    SCOPED_TRACE(flowName(flow));
    resetRecords();
    auto controller = makeNamingController();
    QWidget page;
    drive(start(*controller, flow, &page));

    ASSERT_EQ(view.bars.size(), 1U);
    EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Error);
    EXPECT_EQ(view.bars[0].content, QStringLiteral("OCR 模型加载失败: 内存不足"));
    // A pack that was never obtained must not be released, so the ensure stands alone.
    EXPECT_EQ(packCalls, (std::vector<QString>{"ensure:ocr"}));
    EXPECT_EQ(lastEventOnly().message, QStringLiteral("OCR 模型加载失败"));
    EXPECT_TRUE(ocrCalls.empty());
    EXPECT_EQ(fileNameFlag(), 0);
    EXPECT_EQ(nameOf(person), std::nullopt);
  }
}

TEST_F(NamingEndingsTest, AFailureAfterTheDialogOpenedClosesItGivesThePackBackOnceAndReachesTheCaller) {
  struct Case {
    Flow flow;
    bool breakDatabase;  // else the engine fails to give its face result
    std::vector<QString> packs;
  };
  // The database is broken from within the pack request, which naming from file names never makes;
  // that flow can fail here only through the engine, and its list of pack calls stays empty.
  const Case cases[] = {
      {Flow::RecognisedTextOnPhotos, true, {"ensure:ocr", "release:ocr"}},
      {Flow::RecognisedTextOnReferences, true, {"ensure:ocr", "release:ocr"}},
      {Flow::RecognisedTextOnReferences, false, {"ensure:ocr", "release:ocr"}},
      {Flow::FileNames, false, {}},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(flowName(c.flow));
    SCOPED_TRACE(c.breakDatabase ? "database fails" : "engine fails");
    resetRecords();
    // Each case renames the table to a name of its own, fc_clusters_1 for the first, and puts it
    // back at the end of the round.
    const QString clusters = QStringLiteral("fc_clusters_%1").arg(++number);
    onEnsurePack = [&]() -> QCoro::Task<> {
      if (!c.breakDatabase) co_return;
      // The persons can no longer be read once the pack is held.
      auto breaking = database().run([clusters](SqliteConnection& db) {
        db.execute(QStringLiteral("ALTER TABLE fc_clusters RENAME TO %1").arg(clusters).toStdString());
        return 0;
      });
      co_await breaking;
    };
    if (!c.breakDatabase) lastClusterResultError = "没有可用的聚类结果";
    QWidget page;
    page.show();
    QPointer<OcrAutoNameProgressDialog> dialog;
    bool sawDialogOpen = false;
    // Looks for the dialog at every event of the run while it goes on.
    EventSubscription watch = events.on(QStringLiteral("fc_ocr_auto_name_progress"), [&](const QVariant& value) {
      if (!value.value<FcOcrAutoNameProgressEvent>().isRunning) return;
      // The dialog is created partway through the run, so it is looked for again at each event
      // until found. The QPointer turns null if the dialog is deleted, which keeps the later
      // checks from touching a dead widget.
      if (!dialog) dialog = page.findChild<OcrAutoNameProgressDialog*>();
      // Once true it stays true, even after the dialog has closed.
      sawDialogOpen = sawDialogOpen || (dialog && dialog->isVisible());
    });
    const std::size_t eventsBefore = progress.size();
    auto controller = makeNamingController();
    bool thrown = false;
    // Caught here so that the checks and the repair of the table still happen after the failure.
    try {
      drive(start(*controller, c.flow, &page));
    } catch (const std::exception&) {
      thrown = true;
    }
    EXPECT_TRUE(thrown) << "the failure reaches the caller";
    EXPECT_EQ(packCalls, c.packs);
    EXPECT_GT(progress.size(), eventsBefore);
    const FcOcrAutoNameProgressEvent last = lastEventOnly();
    EXPECT_TRUE(last.message.startsWith(QStringLiteral("命名失败: "))) << last.message.toStdString();
    EXPECT_FALSE(isNaming(*controller));
    // An object given to deleteLater goes away only when its deferred delete event is handled, and
    // that is forced here. A closed dialog may then be either deleted or just hidden; the check
    // below accepts both.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sawDialogOpen) << "the dialog was open while the run went on";
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << "the last event closed the dialog";

    if (c.breakDatabase) {
      // The next case and the fixture's queries need the table under its usual name.
      exec(QStringLiteral("ALTER TABLE %1 RENAME TO fc_clusters").arg(clusters));
    }
    lastClusterResultError.reset();
    // The hook refers to locals of this round and must not outlive them.
    onEnsurePack = nullptr;
  }
}

TEST_F(NamingEndingsTest, AControllerThatGoesAwayMidRunStillGetsThePackBackOnce) {
  for (Flow flow : {Flow::RecognisedTextOnPhotos, Flow::RecognisedTextOnReferences}) {
    SCOPED_TRACE(flowName(flow));
    resetRecords();
    auto controller = makeNamingController();
    // Destroys the controller from inside an engine call, while its naming is still under way.
    // Either function may come first depending on the flow; a second reset finds the pointer
    // already empty and does nothing.
    onCall = [&](FunctionId function, const std::string&) {
      if (function == FunctionId::ocr_detect || function == FunctionId::batch_process_with_progress) controller.reset();
    };
    QWidget page;
    auto running = start(*controller, flow, &page);
    drive(std::move(running));  // ends quietly: nobody is left to tell
    // The release must not depend on the controller being alive, or the pack would stay held after
    // the page is gone.
    EXPECT_EQ(packCalls, (std::vector<QString>{"ensure:ocr", "release:ocr"}));
    onCall = nullptr;
  }
}

}  // namespace
}  // namespace fc_naming_test
