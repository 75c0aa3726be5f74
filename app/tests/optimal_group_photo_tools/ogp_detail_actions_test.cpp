// The detail page's questions and what they run: deleting photos and faces (the texts for one and several
// photos, the donor sentence), restoring, baking, leaving a photo during an AI repaint, the refusal of the
// one-click dialog before clustering, the export launch and run, the engine hold given back on close, and
// which pane actions are offered.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "optimal_group_photo/page/actions/ogp_detail_action_texts.h"
#include "optimal_group_photo/page/actions/ogp_detail_confirmations.h"
#include "optimal_group_photo/page/actions/ogp_detail_engine_hold.h"
#include "optimal_group_photo/page/actions/ogp_detail_export_launch.h"
#include "optimal_group_photo/page/actions/ogp_detail_pane_actions.h"
#include "page/component/common/reveal_or_say.h"
#include "optimal_group_photo_tools/ogp_dialog_test_window.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/view_util_loading.h"
#include "run_until_done.h"
#include "support/answer_gate.h"
#include "utils/detached_tasks.h"
#include "widgets_shared/recording_view_util.h"

namespace {

// Calls the page's action functions directly, without building the real page: the pure ones are
// compared by value, the asking ones run as coroutines against a plain widget in a test window.
// The fixture finds the open question among the window's children, presses a button in it and then
// awaits the flow, so a flow is started first, answered second and awaited last. Callbacks append
// to vectors or raise counters, which shows both the order and the number of calls. Answer gates
// hold a coroutine at a chosen point, so that a test can look at the state in between or delete
// the page there. The last tests follow engine calls beyond the life of the object that started
// them.
TEST(OgpDetailActionTexts, DeleteQuestionsNameThePhotosAndTheDonorUse) {
  EXPECT_EQ(ogpDeletePhotosQuestion(1), QStringLiteral("确定要删除 该照片 吗？删除后无法撤销。"));
  EXPECT_EQ(ogpDeletePhotosQuestion(3), QStringLiteral("确定要删除 3 张照片 吗？删除后无法撤销。"));

  const QString warning = QStringLiteral("将删除该人脸检测记录及其替换、编辑数据，并还原相关区域。此操作不可撤销。");
  EXPECT_EQ(ogpDeleteFaceQuestion(0), warning) << "the donor of no replacement";
  // One use and four uses give the same text: the donor sentence depends on there being a use at
  // all, not on the number, and stands before the warning with an empty line between them.
  for (int uses : {1, 4}) {
    EXPECT_EQ(ogpDeleteFaceQuestion(uses), QStringLiteral("该人脸已被其他照片作为目标人脸。\n\n") + warning);
  }

  // Zero edited photos give an empty text, not a count of 0/5.
  EXPECT_EQ(ogpEditedCountText(0, 5), QString());
  EXPECT_EQ(ogpEditedCountText(2, 5), QStringLiteral("已编辑 2/5"));
}

TEST(OgpDetailPaneActions, OffersEachActionOnlyWhenItCanRun) {
  // The default input is an idle page with no flag set. The three face actions need no flag to be
  // offered; the other five each wait for a flag or a tool.
  const OgpPaneActions idle = ogpPaneActions({});
  EXPECT_TRUE(idle.restoreFace && idle.deleteFace && idle.addFacesInRegion);
  EXPECT_FALSE(idle.restoreAll || idle.bake || idle.brushOptions || idle.removeEraserRegion || idle.aiInpaint);

  // Restoring is made possible here as well, to show that adding faces takes away the face actions
  // but leaves the restore of the whole photo in place.
  const OgpPaneActions adding = ogpPaneActions({.addingFaces = true, .canRestoreToOriginal = true});
  EXPECT_FALSE(adding.restoreFace || adding.deleteFace || adding.addFacesInRegion) << "no face menus while adding";
  EXPECT_TRUE(adding.restoreAll);

  // Baking needs an edit and no bake in progress, so the same edited photo is tried with and
  // without a running one.
  EXPECT_TRUE(ogpPaneActions({.imageEdited = true}).bake);
  EXPECT_FALSE(ogpPaneActions({.imageEdited = true, .baking = true}).bake) << "one bake at a time";
  EXPECT_TRUE(ogpPaneActions({.hasBrushOptions = true}).brushOptions);
  // The chosen tool alone decides these two, and they exclude each other: the eraser offers the
  // removal of its region but no AI repaint.
  EXPECT_TRUE(ogpPaneActions({.tool = OgpRetouchTool::eraser}).removeEraserRegion);
  EXPECT_FALSE(ogpPaneActions({.tool = OgpRetouchTool::eraser}).aiInpaint);
  EXPECT_TRUE(ogpPaneActions({.tool = OgpRetouchTool::aiInpaint}).aiInpaint);
}

TEST(OgpDetailExportLaunch, DialogInputsCountTheChoiceAndProposeTheResultFolder) {
  // Seven photos, two of them edited, and an empty selection: the unedited count is the
  // difference, 7 - 2 = 5, and the selected count becomes 1 instead of 0.
  const OgpExportDialogInputs none = ogpExportDialogInputs(7, 2, {}, QStringLiteral("/shoot"));
  EXPECT_EQ(none.totalCount, 7);
  EXPECT_EQ(none.selectedCount, 1) << "the current photo is exported when nothing is selected";
  EXPECT_EQ(none.editedCount, 2);
  EXPECT_EQ(none.uneditedCount, 5);
  EXPECT_EQ(none.resultFolderName, QStringLiteral("最佳合照结果"));
  EXPECT_EQ(none.initialScope, PrExportScope::edited);
  EXPECT_EQ(none.initialDirectory, QStringLiteral("/shoot"));
  // The ids are counted as they come: 3, 4 and 9 make three, although 9 is larger than the total
  // of 7.
  EXPECT_EQ(ogpExportDialogInputs(7, 2, {3, 4, 9}, std::nullopt).selectedCount, 3);
}

// With nothing edited the edited scope holds no photo: the dialog starts from all of them instead.
TEST(OgpDetailExportLaunch, TheProposedScopeIsTheEditedPhotosWhenThereAreAnyElseAll) {
  struct Case {
    int photos;
    int edited;
    PrExportScope scope;
  };
  // The edges of the rule: one edited photo out of five is enough for the edited scope, and no
  // photos at all falls back to all, like five unedited ones.
  for (const Case& c : {Case{5, 0, PrExportScope::all}, Case{5, 1, PrExportScope::edited},
                        Case{5, 5, PrExportScope::edited}, Case{0, 0, PrExportScope::all}}) {
    EXPECT_EQ(ogpExportDialogInputs(c.photos, c.edited, {}, std::nullopt).initialScope, c.scope)
        << c.photos << " photos, " << c.edited << " edited";
  }
}

// Gives a test a shown window with a bare widget as its page. Questions are searched under the
// window and not under the page, so a test can still ask whether one is open after it has deleted
// the page.
class DetailActionsTest : public ::testing::Test {
 protected:
  // The page is a child of the window, which therefore deletes it unless a test has done so
  // before.
  void SetUp() override {
    window = ogp_test::shownWindow({900, 700});
    page = new QWidget(window.get());
    page->resize(900, 700);
    page->show();
  }
  // Lets the window settle before it is destroyed, and the page with it.
  void TearDown() override {
    ogp_test::settle();
    window.reset();
  }

  // Returns the first route that has not finished, or null when nothing is asked. A finished route
  // may still be a child of the window, so its mere presence does not count as an open question.
  DialogRoute* question() const {
    for (DialogRoute* route : window->findChildren<DialogRoute*>()) {
      if (!route->isFinished()) return route;
    }
    return nullptr;
  }
  // Needs an open question, since the result of question() is used without a null check; answer()
  // waits for one first. The whole text of a label has to match, not a part of it.
  bool shows(const QString& text) const {
    for (QLabel* label : question()->findChildren<QLabel*>()) {
      // The body label holds its text as rich text and the plain text as its accessible name.
      if (label->text() == text || label->accessibleName() == text) return true;
    }
    return false;
  }
  // Waits for the question, checks its title and text, and presses the button.
  void answer(const QString& title, const QString& text, const QString& button) {
    // A fatal assertion returns from this function alone and not from the test that called it. It
    // keeps shows() from working on a null question.
    ASSERT_TRUE(QTest::qWaitFor([this] { return question() != nullptr; }, 5000)) << "no question";
    EXPECT_TRUE(shows(title)) << title.toStdString();
    EXPECT_TRUE(shows(text)) << text.toStdString();
    if (!ogp_test::clickButton(*question(), button)) ADD_FAILURE() << "no button " << button.toStdString();
  }
  template <class T>
  T await(QCoro::Task<T> task) {
    // qWaitFor() keeps the event loop running while it polls, so the flow can go on, and a flow
    // that takes longer than five seconds is reported as a failure. For a flow without a result T
    // is void, which the return below allows.
    EXPECT_TRUE(QTest::qWaitFor([&task] { return task.isReady(); }, 5000)) << "the flow did not end";
    return QCoro::waitFor(std::move(task));
  }

  std::unique_ptr<QWidget> window;
  // Turns null by itself when the page is deleted. A deleted child also leaves its parent, so the
  // window does not delete the page a second time.
  QPointer<QWidget> page;
};

TEST_F(DetailActionsTest, DeletingPhotosAsksAboutEveryIdAndDeletesOnlyWhenConfirmed) {
  std::vector<std::vector<std::int64_t>> deleted;
  // Holds the list by reference: the four flows below all write into the same one, so its size
  // counts the deletions of the whole test.
  auto record = [&deleted](std::vector<std::int64_t> ids) { deleted.push_back(std::move(ids)); };

  // A QCoro task starts running when it is called, so the question opens while the task is merely
  // held here. Awaiting it before answer() would wait for a click that has not been made.
  QCoro::Task<> declined = ogpConfirmDeletePhotos(page, {4, 7, 9}, record);
  answer(QStringLiteral("确认删除"), QStringLiteral("确定要删除 3 张照片 吗？删除后无法撤销。"), QStringLiteral("再想想"));
  await(std::move(declined));
  EXPECT_TRUE(deleted.empty());

  QCoro::Task<> confirmed = ogpConfirmDeletePhotos(page, {4, 7, 9}, record);
  answer(QStringLiteral("确认删除"), QStringLiteral("确定要删除 3 张照片 吗？删除后无法撤销。"), QStringLiteral("确定"));
  await(std::move(confirmed));
  ASSERT_EQ(deleted.size(), 1U);
  EXPECT_EQ(deleted[0], (std::vector<std::int64_t>{4, 7, 9}));

  QCoro::Task<> one = ogpConfirmDeletePhotos(page, {5}, record);
  answer(QStringLiteral("确认删除"), QStringLiteral("确定要删除 该照片 吗？删除后无法撤销。"), QStringLiteral("确定"));
  await(std::move(one));
  EXPECT_EQ(deleted.back(), std::vector<std::int64_t>{5});

  // An empty list of ids ends the flow without a question, so there is nothing to answer. The two
  // deletions counted below are the two confirmed ones above.
  await(ogpConfirmDeletePhotos(page, {}, record));
  EXPECT_EQ(question(), nullptr) << "nothing to delete asks nothing";
  EXPECT_EQ(deleted.size(), 2U);
}

// Follows the flow through its stages: the refusal while faces are added, the donor count, the
// question that depends on the count, then the delete and the reload in that order.
TEST_F(DetailActionsTest, DeletingAFaceNamesItsDonorUseAndReloadsAfterTheDelete) {
  int counted = 0;
  std::vector<std::string> steps;
  // Starts open, so the earlier flows pass it at once; it is closed for the last flow, to hold
  // that one inside the donor count.
  AnswerGate countGate;
  // The number of uses is captured by value because the coroutine runs after this function has
  // returned. The counter, the gate and the list belong to the test and outlive the flows.
  auto calls = [&](int donorUses) {
    return OgpDeleteFaceCalls{
        .countDonorUsesOnOtherPhotos = [&counted, &countGate, donorUses]() -> QCoro::Task<int> {
          ++counted;
          // The captures live in the lambda object and not in the coroutine, so the calls have to
          // stay alive while this one is suspended.
          co_await countGate.pass();
          co_return donorUses;
        },
        .deleteFace = [&steps]() -> QCoro::Task<> {
          steps.emplace_back("delete");
          co_return;
        },
        .afterDelete = [&steps] { steps.emplace_back("reload"); },
    };
  };

  // Uses the same calls as the next flow apart from the flag, so the flag alone is what stops it,
  // and it does so before the donor count is asked for.
  OgpDeleteFaceCalls adding = calls(0);
  adding.addingFaces = true;
  await(ogpConfirmDeleteFace(page, std::move(adding)));
  EXPECT_EQ(counted, 0) << "nothing happens while faces are added";
  EXPECT_EQ(question(), nullptr);

  QCoro::Task<> declined = ogpConfirmDeleteFace(page, calls(0));
  answer(QStringLiteral("删除人脸"), ogpDeleteFaceQuestion(0), QStringLiteral("再想想"));
  await(std::move(declined));
  EXPECT_TRUE(steps.empty());

  // Two uses put the donor sentence into the question. The reload comes after the delete, and
  // comparing the whole list fails if the two swap places or one runs twice.
  QCoro::Task<> confirmed = ogpConfirmDeleteFace(page, calls(2));
  answer(QStringLiteral("删除人脸"), ogpDeleteFaceQuestion(2), QStringLiteral("删除"));
  await(std::move(confirmed));
  EXPECT_EQ(steps, (std::vector<std::string>{"delete", "reload"}));

  // The page closes while the donor count is pending: nothing is asked.
  countGate.close();
  QCoro::Task<> orphaned = ogpConfirmDeleteFace(page, calls(1));
  // Deletes the page at once instead of through the event loop, so it is surely gone when the gate
  // opens and the flow resumes.
  delete page.data();
  countGate.open();
  await(std::move(orphaned));
  EXPECT_EQ(question(), nullptr);
  // These are still the two steps of the confirmed delete; the orphaned flow added none.
  EXPECT_EQ(steps.size(), 2U);
}

TEST_F(DetailActionsTest, RestoreAllAndBakeRunOnlyWhenConfirmed) {
  struct Case {
    const char* name;
    // Starts the flow with the given callback and returns its task, so both questions go through
    // the same checks.
    std::function<QCoro::Task<>(std::function<void()>)> open;
    QString title;
    QString text;
    QString confirm;
  };
  const Case cases[] = {
      {"restore all", [this](std::function<void()> run) { return ogpConfirmRestoreAll(page, std::move(run)); },
       QStringLiteral("确认还原"),
       QStringLiteral("确定要还原到导入时的原始底图吗？将删除烘焙结果，并清除所有人脸替换、表情编辑、AI "
                      "重绘及仿制图章等所有编辑效果。"),
       QStringLiteral("还原")},
      {"bake", [this](std::function<void()> run) { return ogpConfirmBake(page, std::move(run)); },
       QStringLiteral("确认烘焙"),
       QStringLiteral("烘焙将把当前所有编辑效果合并为新的工作底图。烘焙后无法逐步撤销编辑，只能还原到原始底图。"
                      "是否继续？"),
       QStringLiteral("烘焙")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int runs = 0;
    // The callback counts, so the checks tell a run that came too early (1 after declining) from
    // one that came twice (2 after confirming).
    QCoro::Task<> declined = c.open([&runs] { ++runs; });
    answer(c.title, c.text, QStringLiteral("再想想"));
    await(std::move(declined));
    EXPECT_EQ(runs, 0);
    QCoro::Task<> confirmed = c.open([&runs] { ++runs; });
    answer(c.title, c.text, c.confirm);
    await(std::move(confirmed));
    EXPECT_EQ(runs, 1);
  }
}

TEST_F(DetailActionsTest, LeavingAPhotoDuringAnAiRepaintAsksFirst) {
  struct Case {
    const char* name;
    bool running;
    bool wouldChange;
    const char* button;  // nullptr: nothing is asked
    std::vector<std::string> steps;
  };
  // Both conditions are needed for a question: a repaint in progress and a tap that would change
  // the preview. With one of them missing the tap goes straight through.
  const Case cases[] = {
      {"no repaint", false, true, nullptr, {"tap"}},
      {"the current tile during a repaint", true, false, nullptr, {"tap"}},
      {"another photo, declined", true, true, "再想想", {}},
      {"another photo, confirmed", true, true, "切换照片", {"cancel", "tap"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> steps;
    QCoro::Task<> tap = ogpOnThumbTap(page, {.aiInpaintRunning = c.running,
                                             .tapWouldChangePreview = c.wouldChange,
                                             .cancelAiInpaint = [&steps] { steps.emplace_back("cancel"); },
                                             .handleTap = [&steps] { steps.emplace_back("tap"); }});
    if (c.button != nullptr) {
      answer(QStringLiteral("提示"), QStringLiteral("AI 重绘尚未完成，切换照片会终止重绘"), QString::fromUtf8(c.button));
    } else {
      EXPECT_EQ(question(), nullptr);
    }
    await(std::move(tap));
    // The order counts: a confirmed switch cancels the repaint before it handles the tap, and a
    // declined one does neither, which leaves the list empty.
    EXPECT_EQ(steps, c.steps);
  }
}

TEST(OgpDetailOneClick, RefusedWithAHintUntilThePhotosAreClustered) {
  RecordingViewUtil view;
  // When the dialog is allowed the check stays silent, so the single bar found after the refusal
  // must come from the refusal.
  EXPECT_TRUE(ogpOneClickAllowed(true, view));
  EXPECT_TRUE(view.bars.empty());
  EXPECT_FALSE(ogpOneClickAllowed(false, view));
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("提示"));
  EXPECT_EQ(view.bars[0].content, QStringLiteral("正在按人脸整理照片，请稍后再试"));
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Info);
}

// Adds what an export run needs on top of the window: a view that records its bars, one scope that
// counts as empty, the list of revealed files and a gate to hold a job.
class DetailExportRunTest : public DetailActionsTest {
 protected:
  // The job comes from the test, while the scope check and the reveal belong to the fixture. Both
  // of these hold the fixture's address, so the flow using them has to end before the test does.
  OgpExportCalls calls(std::function<QCoro::Task<std::optional<QString>>(OgpExportChoice, OgpProgressCallback)> run) {
    return OgpExportCalls{
        .scopeIsEmpty = [this](PrExportScope scope) { return scope == emptyScope; },
        .run = std::move(run),
        .revealFile = [this](const QString& path) { revealed.push_back(path); },
    };
  }

  RecordingViewUtil view;
  // A choice with this scope ends in a warning before its job starts, so the tests that expect a
  // run use another one.
  PrExportScope emptyScope = PrExportScope::unedited;
  std::vector<QString> revealed;
  AnswerGate jobGate;
};

// Where no file manager shows the written file, the page says where it lies; a shown file needs no word.
TEST_F(DetailExportRunTest, AFailedRevealTellsWhereTheFileIsAndASuccessfulOneSaysNothing) {
  // Hides the fixture's member of the same name. This view is held by a shared pointer, and both
  // rounds use it, hence the clearing at the start of each.
  auto view = std::make_shared<RecordingViewUtil>();
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    view->bars.clear();
    QStringList asked;
    // Stands for the file manager: it notes the path it was asked to show and answers with the
    // round's outcome.
    auto attempt = [&asked, shown](QString path) -> QCoro::Task<bool> {
      asked << path;
      co_return shown;
    };
    test_support::runUntilDone(revealFileOrSay(page, revealSayOn(view), QStringLiteral("/out/最佳合照结果/合影_1.jpg"), attempt));
    EXPECT_EQ(asked, QStringList{QStringLiteral("/out/最佳合照结果/合影_1.jpg")});
    if (shown) {
      EXPECT_TRUE(view->bars.empty());
      continue;
    }
    ASSERT_EQ(view->bars.size(), 1U);
    // The file manager was asked for the file, but the message names its folder: /out/最佳合照结果
    // without 合影_1.jpg.
    EXPECT_EQ(view->bars[0].content, QStringLiteral("无法打开文件管理器，文件位于：/out/最佳合照结果"));
    EXPECT_EQ(view->bars[0].severity, InfoBarSeverity::Warning);
  }
}

TEST_F(DetailExportRunTest, AJobShowsItsProgressAndEndsWithTheResult) {
  OgpExportChoice choice{QStringLiteral("/out/最佳合照结果"), PrExportScope::selected, OgpExportFormat::psd, 95, 2000, {}};
  std::optional<OgpExportChoice> received;
  // Closed before the job starts, so that the job stops halfway and its loading bar can be looked
  // at.
  jobGate.close();
  auto job = [&](OgpExportChoice given, OgpProgressCallback progress) -> QCoro::Task<std::optional<QString>> {
    received = given;
    // Reported before the gate, so the progress is already on the bar when the job is suspended.
    progress(0.5, QStringLiteral("导出 1/2"));
    co_await jobGate.pass();
    co_return QStringLiteral("/out/最佳合照结果/a.psd");
  };
  // Runs up to the closed gate before it returns, so the checks below need no event loop.
  QCoro::Task<> running = ogpRunExportChoice(page, view, choice, calls(job));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);
  EXPECT_EQ(ViewUtilLoading::ui().message, QStringLiteral("导出 1/2"));
  // A missing progress reads as -1 and fails the comparison, where taking the value directly would
  // throw.
  EXPECT_DOUBLE_EQ(ViewUtilLoading::ui().progress.value_or(-1), 0.5);
  jobGate.open();
  await(std::move(running));
  // The count is shared by the whole process, not held by the fixture; a reference left over here
  // would also upset the counts in later tests.
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->targetFolder, choice.targetFolder);
  EXPECT_EQ(received->format, OgpExportFormat::psd);
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("导出完成"));
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Success);
  EXPECT_EQ(revealed, std::vector<QString>{QStringLiteral("/out/最佳合照结果/a.psd")});

  // No file written: nothing to reveal.
  await(ogpRunExportChoice(page, view, choice, calls([](OgpExportChoice, OgpProgressCallback) {
    // The outer lambda is no coroutine: it calls the inner one and passes its task on. The inner
    // one captures nothing, so it does not matter that its lambda object is gone after this
    // statement.
    return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
  })));
  EXPECT_EQ(revealed.size(), 1U);
}

TEST_F(DetailExportRunTest, TheDialogsConfirmClosesItAndExportsIntoTheResultFolder) {
  std::vector<OgpExportChoice> runs;
  auto job = [&runs](OgpExportChoice choice, OgpProgressCallback) -> QCoro::Task<std::optional<QString>> {
    runs.push_back(choice);
    co_return std::nullopt;
  };
  // One of four photos is edited, so the dialog proposes the edited scope. The click on another
  // scope below proves that the run takes the user's choice and not the proposal.
  ogpShowExportDialog(page, view, ogpExportDialogInputs(4, 1, {}, QStringLiteral("/srv/out")), calls(job));
  ogp_test::settle();
  OgpExportDialog* dialog = ogp_test::openDialog<OgpExportDialog>(*window);
  ASSERT_NE(dialog, nullptr);
  dialog->scopeButton(PrExportScope::selected)->click();
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  // The click does not promise that the job has started by the time it returns, so the test waits
  // for the first run before it reads it.
  ASSERT_TRUE(QTest::qWaitFor([&runs] { return !runs.empty(); }, 5000));
  ogp_test::settle();
  EXPECT_EQ(ogp_test::openDialog<OgpExportDialog>(*window), nullptr) << "the dialog closed before the export";
  // The proposed directory is the parent: /srv/out becomes /srv/out/最佳合照结果, while the dialog
  // itself was given the two parts separately.
  EXPECT_EQ(runs[0].targetFolder, QStringLiteral("/srv/out/最佳合照结果"));
  EXPECT_EQ(runs[0].scope, PrExportScope::selected);
  EXPECT_EQ(runs[0].quality, 98);

  // Cancelling exports nothing.
  ogpShowExportDialog(page, view, ogpExportDialogInputs(4, 1, {}, QStringLiteral("/srv/out")), calls(job));
  ogp_test::settle();
  QTest::mouseClick(ogp_test::openDialog<OgpExportDialog>(*window)->cancelButton(), Qt::LeftButton);
  ogp_test::settle();
  EXPECT_EQ(ogp_test::openDialog<OgpExportDialog>(*window), nullptr);
  // Still the one run from the confirmed dialog.
  EXPECT_EQ(runs.size(), 1U);
}

TEST_F(DetailExportRunTest, EmptyScopesFailuresAndAClosedPageAreToldOrKeptQuiet) {
  int runs = 0;
  auto failing = [&runs](OgpExportChoice, OgpProgressCallback) -> QCoro::Task<std::optional<QString>> {
    ++runs;
    throw std::runtime_error("磁盘已满");
    // Never reached, yet it is what makes this lambda a coroutine: the exception ends up in the
    // task instead of leaving the call directly.
    co_return std::nullopt;
  };
  OgpExportChoice empty;
  empty.scope = emptyScope;
  await(ogpRunExportChoice(page, view, empty, calls(failing)));
  EXPECT_EQ(runs, 0);
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("当前没有可导出的照片"));
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Warning);

  // The default scope is not the empty one, so this time the job starts and throws. The exception
  // ends as a bar and does not reach the caller.
  await(ogpRunExportChoice(page, view, OgpExportChoice{}, calls(failing)));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0) << "the loading bar never stays up";
  ASSERT_EQ(view.bars.size(), 2U);
  EXPECT_EQ(view.bars[1].title, QStringLiteral("导出失败"));
  EXPECT_EQ(view.bars[1].content, QStringLiteral("磁盘已满"));

  // The page closes while the job runs: its end touches nothing.
  jobGate.close();
  auto slow = [this](OgpExportChoice, OgpProgressCallback) -> QCoro::Task<std::optional<QString>> {
    co_await jobGate.pass();
    co_return QStringLiteral("/out/a.jpg");
  };
  QCoro::Task<> running = ogpRunExportChoice(page, view, OgpExportChoice{}, calls(slow));
  // The job is suspended at its gate here, so it finishes with a file for a page that no longer
  // exists.
  delete page.data();
  jobGate.open();
  await(std::move(running));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  // The same two bars as before: neither a success bar nor a reveal follows, although the job
  // returned a path.
  EXPECT_EQ(view.bars.size(), 2U);
  EXPECT_TRUE(revealed.empty());
}

TEST(OgpDetailEngineHold, GivesTheModelPackAndLayerCacheBackExactlyOnce) {
  std::vector<QString> calls;
  auto engine = [&calls](bool failRelease) {
    return OgpDetailEngineCalls{
        .clearLayerCache = [&calls]() -> QCoro::Task<> {
          calls.emplace_back(QStringLiteral("clear"));
          co_return;
        },
        .releasePack = [&calls, failRelease](QString pack) -> QCoro::Task<> {
          // Noted before the throw, so a release that fails still counts as having been tried.
          calls.push_back(QStringLiteral("release ") + pack);
          if (failRelease) throw std::runtime_error("engine gone");
          co_return;
        },
    };
  };
  { const OgpDetailEngineHold unedited(engine(false)); }
  // The hold above lived for one statement: its destructor alone made both calls, the cache first
  // and the pack second.
  EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("clear"), QStringLiteral("release live_portrait")}));

  calls.clear();
  {
    OgpDetailEngineHold closedEarly(engine(true));
    // The pack's release throws inside its coroutine. That must neither escape from here nor leave
    // the hold unreleased, or the destructor would make both calls again and the count would be
    // four.
    closedEarly.release();
    EXPECT_TRUE(closedEarly.isReleased());
  }
  EXPECT_EQ(calls.size(), 2U) << "the destructor after an explicit release gives nothing back twice";
}

TEST(OgpDetailEngineHold, ClosingWorkOutlivesThePageUntilTheShutdownDrainEndsIt) {
  AnswerGate engine;
  engine.close();
  std::vector<QString> finished;
  // This lambda lives to the end of the test, so its captures stay valid while a call is
  // suspended, even after the hold that made the call is gone. The name is a parameter and is kept
  // in the coroutine itself.
  auto answered = [&engine, &finished](QString what) -> QCoro::Task<> {
    co_await engine.pass();
    finished.push_back(std::move(what));
  };
  // Declared after the gate and the list, and therefore destroyed before them.
  DetachedTasks detached;
  {
    const OgpDetailEngineHold closing(OgpDetailEngineCalls{
        .clearLayerCache = [&answered] { return answered(QStringLiteral("clear")); },
        .releasePack = [&answered](QString pack) { return answered(QStringLiteral("release ") + pack); },
        .detached = &detached,
    });
  }
  // Both calls are running although neither has been answered, so the release does not wait for
  // the cache to be cleared.
  ASSERT_EQ(detached.running(), 2) << "the page is gone and nobody waits for its engine calls";
  EXPECT_TRUE(finished.empty());

  // Running out of time returns false and leaves the two calls running, so a later drain can still
  // finish them.
  EXPECT_FALSE(detached.drain(std::chrono::milliseconds(20))) << "the engine has not answered yet";
  EXPECT_EQ(detached.running(), 2);

  // The timer fires only when events are processed, so the gate opens from within the drain: a
  // drain that blocked the thread would run into its five seconds.
  QTimer::singleShot(0, [&engine] { engine.open(); });
  EXPECT_TRUE(detached.drain(std::chrono::seconds(5)));
  EXPECT_EQ(detached.running(), 0);
  EXPECT_EQ(finished, (std::vector<QString>{QStringLiteral("clear"), QStringLiteral("release live_portrait")}));
}

}  // namespace
