// The export gestures of the retouch page in a window, driven as a user does: the "导出" menu, the local
// export's dialog and its progress dialog, cancelling, and the export into a client-selection project
// through a recording stand-in of the client-selection tool.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "page/component/common/info_bar.h"
#include "portrait_retouch/page/export/pr_export_dialog.h"
#include "portrait_retouch/page/export/pr_export_flow.h"
#include "portrait_retouch/page/export/pr_export_progress_dialog.h"
#include "portrait_retouch/page/export/pr_pick_project_export_dialog.h"
#include "portrait_retouch/page/pr_page_title_bar.h"
#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "pr_page_window_fixture.h"
#include "service/pick_project_handoff.h"

namespace {

// The client-selection tool as a recording stand-in.
class RecordingPickProjects final : public PickProjectHandoff {
 public:
  QStringList created;  // "name|folder"
  std::vector<std::int64_t> opened;
  // When set, creation throws this text after the call has been recorded, so `created` counts
  // attempts and not successes.
  std::optional<QString> failure;

  QCoro::Task<std::optional<std::int64_t>> createProjectOnFolder(QString name, QString folder) override {
    created << name + u'|' + folder;
    // Thrown inside a coroutine, so the error reaches the export where it awaits the task, as a
    // failure of the real tool would.
    if (failure) throw std::runtime_error(failure->toStdString());
    co_return std::optional<std::int64_t>(41);
  }
  void openProjectPage(std::int64_t projectId) override { opened.push_back(projectId); }
};

class PrExportFlowTest : public pr_test::PrPageWindowFixture {
 protected:
  // The callbacks read pickedFolder and folderShown when they are called, so a test may set these
  // after the window is up. Without the tool, its pointer stays unset and the menu offers the
  // local export alone.
  void showWith(bool withPickProjects) {
    PrPageShell shell;
    shell.pickFolder = [this]() -> QCoro::Task<std::optional<QString>> { co_return pickedFolder; };
    shell.openFolder = [this](QString folder) -> QCoro::Task<bool> {
      openedFolders << folder;
      co_return folderShown;
    };
    if (withPickProjects) shell.pickProjects = &pickProjects;
    show(std::move(shell));
  }
  // Opens the export menu with a click on "导出"; its item texts.
  QStringList openMenu() {
    // The menu is left open on return, so that chooseMenuItem can pick from it.
    clickOn(window->titleBar()->exportButton());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr);
    QStringList items;
    // EXPECT_NE reports a missing menu but lets the function go on, so the null case has to be
    // kept out here.
    if (menu)
      for (QAction* action : menu->actions()) items << action->text();
    return items;
  }
  // Looks for a visible dialog because a closed one may still be a child of the window. Gives null
  // when none is showing, which the tests use to check that a dialog has closed.
  template <class Dialog>
  Dialog* shownDialog() const {
    for (Dialog* dialog : window->findChildren<Dialog*>()) {
      if (dialog->isVisible()) return dialog;
    }
    return nullptr;
  }
  // Joins title and content with a bar, so a message without a title starts with "|" and one
  // without content ends with it.
  QStringList infoBars() const {
    QStringList texts;
    for (InfoBar* bar : window->findChildren<InfoBar*>()) texts << bar->title() + u'|' + bar->content();
    return texts;
  }
  // Waits until the latest progress event says that nothing is running. An ending left over from
  // an earlier export satisfies this at once, so a test that exports twice has to clear `progress`
  // in between.
  void runExportToItsEnd() {
    ASSERT_TRUE(test_support::pumpUntil([&] {
      clock()->advanceBy(0);
      return !progress.empty() && !progress.back().isRunning;
    }));
    pump();
  }

  RecordingPickProjects pickProjects;
  // The folder picker's answer. It stays empty, as if the picker were dismissed, until a test sets
  // it, so set it before clicking the button.
  std::optional<QString> pickedFolder;
  QStringList openedFolders;
  bool folderShown = true;  // what the file manager answers
};

TEST_F(PrExportFlowTest, TheLocalExportRunsFromTheMenuThroughTheDialogsAndOpensTheFolder) {
  addShots({QStringLiteral("a.jpg"), QStringLiteral("b.CR3"), QStringLiteral("c.png")});
  showWith(false);
  EXPECT_EQ(openMenu(), QStringList{QStringLiteral("导出到本地")}) << "no client-selection tool given";
  chooseMenuItem(QStringLiteral("导出到本地"));

  auto* dialog = shownDialog<PrExportDialog>();
  ASSERT_NE(dialog, nullptr);
  // The current photo counts as selected, hence 1 without any selection made. No sidecar was
  // written, so all 3 photos are unedited.
  EXPECT_EQ(dialog->scopeButton(PrExportScope::all)->text(), QStringLiteral("全部 (3)"));
  EXPECT_EQ(dialog->scopeButton(PrExportScope::selected)->text(), QStringLiteral("已选 (1)"));
  EXPECT_EQ(dialog->scopeButton(PrExportScope::unedited)->text(), QStringLiteral("未修 (3)"));
  EXPECT_TRUE(dialog->qualityButton(98)->isChecked());
  EXPECT_TRUE(dialog->sizeButton(0)->isChecked());
  for (const auto& [size, label] : {std::pair{0, "原图"}, {4000, "4000 px"}, {2000, "2000 px"}, {1000, "1000 px"}})
    EXPECT_EQ(dialog->sizeButton(size)->text(), QString::fromUtf8(label)) << "sizes read plainly";
  EXPECT_EQ(dialog->directoryLabel()->text(), QStringLiteral("未选择保存位置"));
  // Confirming is possible only after a folder has been chosen, so the export need not handle a
  // missing one from this dialog.
  EXPECT_FALSE(dialog->confirmButton()->isEnabled());

  const QString chosen = folder(QStringLiteral("out"));
  pickedFolder = chosen;
  clickOn(dialog->chooseDirectoryButton());
  EXPECT_EQ(dialog->directoryLabel()->text(), chosen);
  clickOn(dialog->qualityButton(85));
  clickOn(dialog->sizeButton(1000));
  EXPECT_TRUE(dialog->qualityButton(85)->isChecked());
  shoot(window.get(), QStringLiteral("pr_export_dialog.png"));
  // Closed before the confirm, so the first photo is held in the engine and the progress dialog
  // can be examined while the export is surely still running.
  engine.retouchGate.close();
  clickOn(dialog->confirmButton());

  EXPECT_EQ(shownDialog<PrExportDialog>(), nullptr);
  auto* progressDialog = shownDialog<PrExportProgressDialog>();
  ASSERT_NE(progressDialog, nullptr);
  EXPECT_FALSE(window->titleBar()->exportButton()->isVisible()) << "no second export while one runs";
  shoot(window.get(), QStringLiteral("pr_export_progress_dialog.png"));
  engine.retouchGate.open();
  runExportToItsEnd();
  EXPECT_EQ(progressDialog->message(), QStringLiteral("处理完成"));
  // The progress dialog stays for this delay after the end so that its closing message can be
  // read. The delay runs on the test clock, so it has to be advanced by hand.
  clock()->advanceBy(PrExportProgressDialog::kCloseDelayMs);
  settle();
  EXPECT_EQ(shownDialog<PrExportProgressDialog>(), nullptr);

  ASSERT_EQ(engine.retouches.size(), 3u);
  // The RAW file b.CR3 comes out as b.jpg, inside a subfolder of the chosen folder and not in the
  // folder itself.
  EXPECT_EQ(engine.retouches[1].output, chosen + QStringLiteral("/初修结果/b.jpg"));
  EXPECT_EQ(engine.retouches[1].maxSize, 1000u);
  EXPECT_EQ(engine.retouches[1].quality, 85u);
  // The folder handed to the file manager is the results subfolder, and it is opened once for the
  // whole export, not per photo.
  EXPECT_EQ(openedFolders, QStringList{chosen + QStringLiteral("/初修结果")});
  EXPECT_EQ(feedback.shown.last(), QStringLiteral("成功|已完成：成功处理 3 张照片"));

  // Nothing of the last opening is kept.
  openMenu();
  chooseMenuItem(QStringLiteral("导出到本地"));
  // The earlier pointer belongs to the dialog already closed, so it is looked up again. Quality
  // 85, size 1000 and the folder chosen before must not reappear.
  dialog = shownDialog<PrExportDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->qualityButton(98)->isChecked());
  EXPECT_TRUE(dialog->sizeButton(0)->isChecked());
  EXPECT_TRUE(dialog->scopeButton(PrExportScope::all)->isChecked());
  EXPECT_EQ(dialog->directoryLabel()->text(), QStringLiteral("未选择保存位置"));
}

// The export's end where the desktop shows no folder: the closing message, then where the photos are.
TEST_F(PrExportFlowTest, AFolderTheDesktopCannotShowIsNamedAfterTheClosingMessage) {
  addShots({QStringLiteral("a.jpg")});
  showWith(false);
  // Makes the openFolder callback answer false, as a desktop without a usable file manager would.
  folderShown = false;
  openMenu();
  chooseMenuItem(QStringLiteral("导出到本地"));
  auto* dialog = shownDialog<PrExportDialog>();
  ASSERT_NE(dialog, nullptr);
  const QString chosen = folder(QStringLiteral("out"));
  pickedFolder = chosen;
  clickOn(dialog->chooseDirectoryButton());
  clickOn(dialog->confirmButton());
  runExportToItsEnd();
  settle();
  const QString results = chosen + QStringLiteral("/初修结果");
  EXPECT_EQ(openedFolders, QStringList{results});
  // The failure to show the folder does not change the export's result: the success message is
  // still given, and the path follows in a bar of its own.
  EXPECT_EQ(feedback.shown.last(), QStringLiteral("成功|已完成：成功处理 1 张照片"));
  EXPECT_TRUE(infoBars().contains(QStringLiteral("|无法打开文件管理器，文件位于：") + results))
      << infoBars().join(u'\n').toStdString();
  clock()->advanceBy(PrExportProgressDialog::kCloseDelayMs);
  settle();
  // A real wait, because the fade-in does not follow the test clock. It matters only for the
  // picture taken next.
  QTest::qWait(400);  // the bars' fade-in
  shoot(window.get(), QStringLiteral("pr_export_folder_not_shown.png"));
}

TEST_F(PrExportFlowTest, AnEmptyScopeIsRefusedAndTheDialogStays) {
  addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  showWith(false);
  openMenu();
  chooseMenuItem(QStringLiteral("导出到本地"));
  auto* dialog = shownDialog<PrExportDialog>();
  ASSERT_NE(dialog, nullptr);
  pickedFolder = folder(QStringLiteral("out"));
  clickOn(dialog->chooseDirectoryButton());
  // No photo has a sidecar, so the edited scope is empty. The folder is chosen first because the
  // confirm button would be disabled without one.
  clickOn(dialog->scopeButton(PrExportScope::edited));
  clickOn(dialog->confirmButton());

  // The same dialog is still showing, not a new one, so the user can pick another scope without
  // starting over.
  EXPECT_EQ(shownDialog<PrExportDialog>(), dialog);
  EXPECT_TRUE(infoBars().contains(QStringLiteral("|当前导出范围内没有可导出的照片")));
  EXPECT_TRUE(engine.retouches.empty());
}

TEST_F(PrExportFlowTest, CancellingInTheProgressDialogStopsAfterThePhotoInTheEngine) {
  addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  showWith(false);
  openMenu();
  chooseMenuItem(QStringLiteral("导出到本地"));
  pickedFolder = folder(QStringLiteral("out"));
  auto* dialog = shownDialog<PrExportDialog>();
  clickOn(dialog->chooseDirectoryButton());
  engine.retouchGate.close();
  clickOn(dialog->confirmButton());
  // Cancelling only once the engine holds the first photo makes the outcome certain: that photo is
  // in progress and the second has not begun.
  ASSERT_TRUE(test_support::pumpUntil([&] { return engine.retouchGate.heldCount() == 1; }));
  auto* progressDialog = shownDialog<PrExportProgressDialog>();
  ASSERT_NE(progressDialog, nullptr);
  QPushButton* cancel = nullptr;
  for (QPushButton* button : progressDialog->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("取消")) cancel = button;
  clickOn(cancel);

  // The gate is still closed here, so the dialog goes away without waiting for the engine to hand
  // back its photo.
  EXPECT_EQ(shownDialog<PrExportProgressDialog>(), nullptr) << "closed at once";
  EXPECT_TRUE(window->titleBar()->exportButton()->isVisible());
  engine.retouchGate.open();
  runExportToItsEnd();
  // The held photo finishes, but the loop sees the cancellation before it takes b.jpg, so the
  // engine was called once.
  EXPECT_EQ(engine.retouches.size(), 1u);
  EXPECT_EQ(progress.back().message, QStringLiteral("已取消"));
  EXPECT_TRUE(openedFolders.isEmpty());
}

TEST_F(PrExportFlowTest, TheClientSelectionExportNamesChecksWritesIntoTheFolderAndOpensTheProjectLater) {
  addShots({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
  showWith(true);
  EXPECT_EQ(openMenu(), (QStringList{QStringLiteral("导出到本地"), QStringLiteral("导出到选片项目")}));
  chooseMenuItem(QStringLiteral("导出到选片项目"));
  auto* dialog = shownDialog<PrPickProjectExportDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("婚礼"));
  EXPECT_EQ(dialog->folderLabel()->text(), QStringLiteral("请选择文件夹"));

  // A blank name is reported first, even without a folder.
  clickOn(dialog->nameField());
  QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
  // Ctrl+A selected the old name, so the two spaces replace it. A name of spaces alone counts as
  // blank.
  typeText(QStringLiteral("  "));
  clickOn(dialog->submitButton());
  EXPECT_TRUE(infoBars().contains(QStringLiteral("请输入项目名称|")));
  // The checks stop at the first problem, so the missing folder is not reported together with the
  // name.
  EXPECT_FALSE(infoBars().contains(QStringLiteral("请选择保存位置|")));

  // Choosing a folder fills a blank name with its last segment, and never a typed one.
  pickedFolder = shotsFolder();
  clickOn(dialog->chooseFolderButton());
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("shots"));
  clickOn(dialog->nameField());
  QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
  typeText(QStringLiteral("Pick 1"));
  // Choosing again with a typed name in place shows that the folder's name is filled in only for a
  // blank field.
  clickOn(dialog->chooseFolderButton());
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Pick 1"));
  EXPECT_EQ(dialog->folderLabel()->text(), shotsFolder());
  shoot(window.get(), QStringLiteral("pr_pick_project_export_dialog.png"));

  clickOn(dialog->nameField());
  QTest::keyClick(window->windowHandle(), Qt::Key_Return);  // Enter in the name field submits
  pump();
  EXPECT_EQ(shownDialog<PrPickProjectExportDialog>(), nullptr);
  runExportToItsEnd();

  // Written into the folder itself, beside the photos, never over them, and the folder is not opened.
  ASSERT_EQ(engine.retouches.size(), 2u);
  // a.jpg in this folder is a photo of the project, so the first name that may be written is
  // a_2.jpg.
  EXPECT_EQ(engine.retouches[0].output, shotsFolder() + QStringLiteral("/a_2.jpg"));
  EXPECT_TRUE(openedFolders.isEmpty());
  EXPECT_EQ(pickProjects.created, QStringList{QStringLiteral("Pick 1|") + shotsFolder()});
  // One millisecond short of the delay nothing may have opened, and the single millisecond added
  // next must open the project. The pair pins the delay exactly.
  clock()->advanceBy(PrExportFlow::kOpenProjectDelayMs - 1);
  pump();
  EXPECT_TRUE(pickProjects.opened.empty());
  clock()->advanceBy(1);
  settle();
  EXPECT_EQ(pickProjects.opened, std::vector<std::int64_t>{41});
}

TEST_F(PrExportFlowTest, ACancelledExportCreatesNoProjectAndAFailedCreationIsShown) {
  addShots({QStringLiteral("a.jpg")});
  showWith(true);
  // The picker's answer is set before the folder button is clicked, and the dialogs are looked up
  // anew, so this can run once for the cancelled export and once for the failing creation.
  const auto exportToProject = [&] {
    openMenu();
    chooseMenuItem(QStringLiteral("导出到选片项目"));
    pickedFolder = folder(QStringLiteral("pick"));
    clickOn(shownDialog<PrPickProjectExportDialog>()->chooseFolderButton());
    clickOn(shownDialog<PrPickProjectExportDialog>()->submitButton());
  };
  engine.retouchGate.close();
  exportToProject();
  ASSERT_TRUE(test_support::pumpUntil([&] { return engine.retouchGate.heldCount() == 1; }));
  for (QPushButton* button : shownDialog<PrExportProgressDialog>()->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("取消")) clickOn(button);
  engine.retouchGate.open();
  runExportToItsEnd();
  EXPECT_TRUE(pickProjects.created.isEmpty());

  // The cancelled run left a final event behind. Without this, the wait below would return before
  // the second export had done anything.
  progress.clear();
  pickProjects.failure = QStringLiteral("无选片预设");
  exportToProject();
  runExportToItsEnd();
  // Passes the full delay before looking, so an empty `opened` means that no opening was
  // scheduled, not that it is still to come.
  clock()->advanceBy(PrExportFlow::kOpenProjectDelayMs);
  settle();
  // The one entry is the failed attempt of the second run, since the cancelled run added none.
  EXPECT_EQ(pickProjects.created.size(), 1);
  EXPECT_TRUE(infoBars().contains(QStringLiteral("创建选片项目失败|无选片预设")));
  EXPECT_TRUE(pickProjects.opened.empty());
}

}  // namespace
