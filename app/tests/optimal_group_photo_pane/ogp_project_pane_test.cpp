// The best group photo's project pane driven through its widgets: header, loading ring, empty state and
// grid, the create dialog (its closed-eye check box, trimming, blank names, a double create, failures),
// rename and delete from a card's menu, opening a card, folders dropped on the list, and the home frame's
// table of panes.
#include <QCheckBox>
#include <QPushButton>

#include "main/home_pane_table.h"
#include "optimal_group_photo/page/pane/ogp_home_pane.h"
#include "ogp_pane_fixture.h"
#include "page/component/common/progress_ring.h"
#include "page/component/project_card/create_project_card.h"
#include "routes/service_registry.h"
#include "support/home_pane_probe.h"
#include "support/database_hold.h"

namespace ogp_pane_test {
namespace {

using OgpProjectPaneTest = OgpPaneFixture;

// The button's click must reach the page as a help request, so the fixture's recorded list is
// compared as a whole: one click, one request, one document.
TEST_F(OgpProjectPaneTest, HeaderNamesTheToolAndItsTutorialButtonAsksForItsHelpDocument) {
  showPane();
  EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("最佳合照"));
  EXPECT_EQ(pane->titleLabel()->font().pixelSize(), 18);
  EXPECT_EQ(pane->titleLabel()->font().weight(), QFont::Bold);
  EXPECT_EQ(pane->subtitleLabel()->text(), QStringLiteral("替换表情不佳的人脸，添加未出席的人物，得到最佳合照"));
  EXPECT_EQ(pane->subtitleLabel()->font().pixelSize(), 12);
  EXPECT_EQ(pane->tutorialButton()->text(), QStringLiteral("使用教程"));
  EXPECT_EQ(pane->tutorialButton()->toolTip(), QStringLiteral("查看教程"));
  EXPECT_EQ(pane->tutorialButton()->height(), 32);
  EXPECT_FALSE(pane->tutorialButton()->icon().isNull());
  QTest::mouseClick(pane->tutorialButton(), Qt::LeftButton);
  EXPECT_EQ(helpRequests, std::vector<QString>{QStringLiteral("0006")});
}

// The three bodies are reached in order: the pane is built while a load is held back, then that
// load ends with no projects, then a project is added and the list is loaded again.
TEST_F(OgpProjectPaneTest, BodyShowsTheRingWhileLoadingThenTheEmptyStateOrTheGrid) {
  // Without this wait the ring seen below could belong to the first load instead of the one that
  // is held on purpose.
  await(controller->idle());  // the first load, started with the controller
  {
    // Holding the database keeps the load unfinished while the pane is built, so the ring can be
    // seen without depending on timing.
    test_support::DatabaseHold hold(database());
    auto loading = controller->loadProjects();
    createPane();
    EXPECT_EQ(pane->currentBody()->findChild<ProgressRing*>(), pane->loadingRing()) << "a ring while loading";
    // The hold must end before the await, since the load cannot finish while the database is held.
    hold.release();
    await(std::move(loading));
  }
  settle();
  ASSERT_EQ(pane->currentBody(), pane->emptyState()) << "an empty list shows the empty state, not the grid";
  // The invitation is looked up among all labels of the empty state, and one single label must
  // have both the text and the 12 pixel size.
  bool invited = false;
  for (QLabel* label : pane->emptyState()->findChildren<QLabel*>())
    invited |= label->text() == QStringLiteral("点击创建项目") && label->font().pixelSize() == 12;
  EXPECT_TRUE(invited);
  auto* square = pane->emptyState()->findChild<DashedCreateSquare*>();
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->size(), QSize(200, 200));

  addFolderProject(QStringLiteral("唯一"));
  await(controller->loadProjects());
  settle();
  ASSERT_EQ(pane->currentBody(), pane->grid());
  EXPECT_EQ(pane->grid()->itemCount(), 2) << "the create card and one project card";
  // The create card sits at index 0, so projects start at index 1. The other tests rely on this
  // when they use card(1).
  EXPECT_NE(qobject_cast<CreateProjectCard*>(pane->grid()->card(0)), nullptr);
  ASSERT_NE(card(1), nullptr);
  EXPECT_EQ(card(1)->data().name(), QStringLiteral("唯一"));
  // The height is scaled to a card 200 wide: a card of 240 × 234, for example, gives 234 * 200 /
  // 240 = 195. The tolerance of 1 leaves room for rounding to whole pixels.
  EXPECT_NEAR(card(1)->height() * 200.0 / card(1)->width(), 195, 1) << "cells keep the 200 × 195 design";
}

TEST_F(OgpProjectPaneTest, TheCreateDialogAsksForANameAndWhetherToDetectClosedEyes) {
  showPane();
  QTest::mouseClick(pane->emptyState()->findChild<DashedCreateSquare*>(), Qt::LeftButton);
  ProjectNameDialog* dialog = nameDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("创建新项目"));
  EXPECT_TRUE(dialog->nameField()->text().isEmpty());
  EXPECT_EQ(dialog->nameField()->placeholderText(), QStringLiteral("输入项目名称"));
  EXPECT_EQ(dialog->nameField()->height(), 40);
  EXPECT_TRUE(dialog->nameField()->hasFocus());
  // The same dialog class has no check box when it renames, so the pointer is checked before it is
  // used.
  ASSERT_NE(dialog->checkBox(), nullptr);
  EXPECT_EQ(dialog->checkBox()->text(), QStringLiteral("自动检测闭眼"));
  EXPECT_TRUE(dialog->checkBox()->isChecked()) << "ticked by default";
  // Qt reads eight hex digits as alpha first, so this is opaque white, while the b3 below is an
  // alpha of 179 out of 255, about 70 %.
  EXPECT_TRUE(dialog->checkBox()->styleSheet().contains(QStringLiteral("#ffffffff")));
  dialog->checkBox()->click();
  EXPECT_TRUE(dialog->checkBox()->styleSheet().contains(QStringLiteral("#b3ffffff"))) << "dimmed while not ticked";
  EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("取消"));
  EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("创建"));
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  EXPECT_EQ(openDialog(), nullptr);
  // Changing the check box and then cancelling must leave nothing in the table.
  EXPECT_EQ(projectRows(), 0);
}

TEST_F(OgpProjectPaneTest, CreatingTrimsTheNameStoresTheCheckBoxAndOpensTheNewProjectFirstInTheList) {
  // An existing project makes the grid appear, which holds the create card clicked below, and
  // gives the new project something to be listed ahead of.
  addFolderProject(QStringLiteral("older"));
  showPane();
  struct Case {
    QString typed;
    bool untick;
    QString stored;
    int detectClosedEyes;
  };
  // Trimming takes the outer blanks, tab and newline but keeps the space inside 婚礼 跟拍. The first
  // row leaves the box ticked and expects 1, the second unticks it and expects 0.
  for (const Case& row : {Case{QStringLiteral("  婚礼 跟拍 "), false, QStringLiteral("婚礼 跟拍"), 1},
                          Case{QStringLiteral("\t毕业照\n"), true, QStringLiteral("毕业照"), 0}}) {
    SCOPED_TRACE(row.stored.toStdString());
    // Without clearing, the second pass would find the first pass's project in the list, stop
    // waiting at once and check the wrong entry.
    opened.clear();
    QTest::mouseClick(qobject_cast<CreateProjectCard*>(pane->grid()->card(0)), Qt::LeftButton);
    ASSERT_NE(nameDialog(), nullptr);
    if (row.untick) nameDialog()->checkBox()->click();
    confirmName(row.typed);
    ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
    EXPECT_EQ(openDialog(), nullptr) << "the dialog is gone before the page opens";
    EXPECT_EQ(opened[0].project.name, row.stored);
    EXPECT_TRUE(opened[0].importPaths.isEmpty());
    // The value is read from the table rather than from the controller, which shows that the check
    // box reached the stored row.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT auto_detect_closed_eye FROM ogp_projects WHERE id = %1")
                           .arg(opened[0].project.id)),
              row.detectClosedEyes);
    // In the second pass the new project has to come before both the older one and the one made in
    // the first pass.
    EXPECT_EQ(controller->projects().front().id, opened[0].project.id) << "listed first without a reload";
    EXPECT_EQ(card(1)->data().name(), row.stored);
  }
}

TEST_F(OgpProjectPaneTest, BlankNamesWarnAndKeepTheDialogOpen) {
  showPane();
  for (const QString& name : {QString(), QStringLiteral("   "), QStringLiteral(" \t ")}) {
    SCOPED_TRACE(name.toStdString());
    // Each pass counts its own warning, so the bars of the previous name are removed first.
    bars->bars.clear();
    pane->showCreateProjectDialog();
    ProjectNameDialog* dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(name);
    QTest::keyClick(dialog->nameField(), Qt::Key_Return);  // Enter in the field creates as well
    settle();
    ASSERT_EQ(bars->bars.size(), 1u);
    EXPECT_EQ(bars->bars[0].content, QStringLiteral("请输入项目名称"));
    EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Warning);
    // Comparing pointers shows that it is the same dialog, not one that closed and was opened
    // again.
    EXPECT_EQ(nameDialog(), dialog) << "the dialog stays open";
    EXPECT_FALSE(dialog->isBusy());
    // The dialog would otherwise still be there when the next pass opens its own.
    openDialog()->finish();
  }
  // Checked once after the loop, this covers all three names: none of them may have inserted a
  // row.
  EXPECT_EQ(projectRows(), 0);
  EXPECT_TRUE(opened.empty());
}

TEST_F(OgpProjectPaneTest, PressingCreateTwiceOrEnterThenCreateMakesOneProject) {
  showPane();
  for (const bool enterFirst : {false, true}) {
    SCOPED_TRACE(enterFirst ? "Enter, then 创建" : "创建 twice");
    opened.clear();
    // The rows of the first pass stay in the table, so each pass compares with its own starting
    // count: 0 to 1, then 1 to 2.
    const std::int64_t before = projectRows();
    pane->showCreateProjectDialog();
    ProjectNameDialog* dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(QStringLiteral("一次"));
    {
      // While the database is held the first create cannot finish, so the second confirmation is
      // sure to arrive in the middle of it.
      test_support::DatabaseHold hold(database());
      if (enterFirst) {
        QTest::keyClick(dialog->nameField(), Qt::Key_Return);
      } else {
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
      }
      settle();
      EXPECT_TRUE(dialog->isBusy());
      // Everything the user could change or press is locked during the create, including cancel.
      EXPECT_FALSE(dialog->nameField()->isEnabled());
      EXPECT_FALSE(dialog->checkBox()->isEnabled());
      EXPECT_FALSE(dialog->cancelButton()->isEnabled());
      EXPECT_FALSE(dialog->confirmButton()->isEnabled());
      EXPECT_TRUE(dialog->confirmButton()->text().isEmpty()) << "the ring replaces the text";
      EXPECT_TRUE(dialog->busyRing()->isVisible());
      // The signal is emitted directly because a disabled button ignores a real click. The create
      // itself must refuse the second request, not just the button.
      Q_EMIT dialog->confirmed();  // what a second press would do
      hold.release();
    }
    ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
    // One opened page does not rule out a second insert that is still running, so the controller
    // has to be idle before the rows are counted.
    await(controller->idle());
    settle();
    EXPECT_EQ(projectRows(), before + 1);
    EXPECT_EQ(opened.size(), 1u);
  }
}

// A create confirmed during a load is put off by polling on the test's clock. Both passes take the
// same steps, except that the second closes the dialog before the load can end.
TEST_F(OgpProjectPaneTest, CreatingWhileTheListLoadsWaitsAndClosingTheDialogEndsTheWaitWithoutCreating) {
  showPane();
  for (const bool closeWhileWaiting : {false, true}) {
    SCOPED_TRACE(closeWhileWaiting ? "closed while waiting" : "waits for the list");
    opened.clear();
    const std::int64_t before = projectRows();
    pane->showCreateProjectDialog();
    test_support::DatabaseHold hold(database());
    auto loading = controller->loadProjects();
    // This is the precondition of the whole test: with no load running there would be nothing to
    // wait for.
    ASSERT_TRUE(controller->isLoading());
    confirmName(QStringLiteral("等待"));
    settle();
    EXPECT_TRUE(nameDialog()->isBusy());
    // The single pending timer is the next poll. The busy dialog and this timer together show that
    // the create is waiting and has not been dropped.
    EXPECT_EQ(clock()->pendingTimers(), 1u);
    clock()->advanceBy(50);
    settle();
    EXPECT_EQ(clock()->pendingTimers(), 1u) << "still loading: it polls again";
    // The dialog closes while the load is still held, so the wait has to notice this by itself
    // before its next poll can start the create.
    if (closeWhileWaiting) openDialog()->finish();
    hold.release();
    await(std::move(loading));
    // The end of the load does not move the test's clock, so the poll has to be given its time by
    // hand. For the closed dialog this same step gives a leftover poll the chance to create a
    // project, which the checks below would catch.
    clock()->advanceBy(50);
    if (!closeWhileWaiting) {
      ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
      EXPECT_EQ(projectRows(), before + 1);
    } else {
      settle();
      await(controller->idle());
      EXPECT_EQ(clock()->pendingTimers(), 0u) << "the wait has ended";
      EXPECT_EQ(projectRows(), before);
      EXPECT_TRUE(opened.empty());
    }
  }
}

TEST_F(OgpProjectPaneTest, ACreateFailureShowsItsErrorAndLeavesTheDialogOpenForAnotherTry) {
  showPane();
  // The table goes after the pane is up, so it is the create that runs into the missing table.
  exec(QStringLiteral("DROP TABLE ogp_projects"));
  pane->showCreateProjectDialog();
  ProjectNameDialog* dialog = nameDialog();
  confirmName(QStringLiteral("坏"));
  ASSERT_TRUE(settleUntil([this] { return !bars->bars.empty(); }));
  EXPECT_EQ(bars->bars[0].title, QStringLiteral("创建失败"));
  EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Error);
  // The wording of the error is left open; what matters is that the user gets some text along with
  // the title.
  EXPECT_FALSE(bars->bars[0].content.isEmpty());
  ASSERT_EQ(paneLog.size(), 1);
  EXPECT_TRUE(paneLog[0].startsWith(QStringLiteral("ogp create project: "))) << paneLog[0].toStdString();
  EXPECT_EQ(nameDialog(), dialog);
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("坏")) << "the input stays";
  // A failure has to undo the busy state, because the name field and both buttons are disabled
  // while it lasts and no further try would be possible.
  EXPECT_FALSE(dialog->isBusy());
  EXPECT_TRUE(dialog->confirmButton()->isEnabled());
  EXPECT_TRUE(opened.empty());
}

TEST_F(OgpProjectPaneTest, RenameTrimsTheNameUpdatesTheCardAndAnnouncesTheChange) {
  const std::int64_t id = addFolderProject(QStringLiteral("旧名"));
  showPane();
  // The card is remembered so that the end of the test can tell an update in place from a card
  // that was built anew.
  ProjectCard* shown = card(1);
  test_support::pickCardMenuItem(shown, QStringLiteral("重命名"));
  ProjectNameDialog* dialog = nameDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("重命名项目"));
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("旧名"));
  EXPECT_EQ(dialog->checkBox(), nullptr);
  EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("确定"));
  // The name is still unchanged here. If Enter did confirm, the dialog would close, as it does for
  // an unchanged name, and the pointer check below would fail.
  QTest::keyClick(dialog->nameField(), Qt::Key_Return);
  settle();
  EXPECT_EQ(nameDialog(), dialog) << "Enter does nothing in the rename dialog";
  confirmName(QStringLiteral(" 新名 "));
  ASSERT_TRUE(settleUntil([this] { return openDialog() == nullptr; }));
  // The dialog's closing and the end of the controller's work are waited for separately, so the
  // table and the notice count are read after both.
  await(controller->idle());
  settle();
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM ogp_projects WHERE id = %1").arg(id)), QStringLiteral("新名"));
  EXPECT_EQ(updateNotices, 1);
  EXPECT_EQ(card(1), shown) << "the grid keeps its cards";
  EXPECT_EQ(shown->nameLabel()->text(), QStringLiteral("新名"));
}

TEST_F(OgpProjectPaneTest, RenamingToTheSameOrABlankNameClosesWithoutAWrite) {
  const std::int64_t id = addFolderProject(QStringLiteral("原名"));
  // A recognisable time is planted in the row. Any write that stamps the row would replace the 5,
  // even if the name came out the same.
  exec(QStringLiteral("UPDATE ogp_projects SET updated_at = 5 WHERE id = %1").arg(id));
  showPane();
  // The second name equals the current one after trimming and the third becomes empty. Unlike in
  // the create dialog, a blank name here closes the dialog instead of asking for a name.
  for (const QString& name : {QStringLiteral("原名"), QStringLiteral(" 原名 "), QStringLiteral("  ")}) {
    SCOPED_TRACE(name.toStdString());
    test_support::pickCardMenuItem(card(1), QStringLiteral("重命名"));
    confirmName(name);
    settle();
    // Waiting for the controller gives an unwanted write time to land before the checks after the
    // loop.
    await(controller->idle());
    EXPECT_EQ(openDialog(), nullptr);
  }
  EXPECT_EQ(updateNotices, 0) << "no write, no notice";
  EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM ogp_projects WHERE id = %1").arg(id)), 5);
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM ogp_projects WHERE id = %1").arg(id)), QStringLiteral("原名"));
}

TEST_F(OgpProjectPaneTest, DeleteAsksFirstAndOnlyAConfirmationRemovesTheProject) {
  addFolderProject(QStringLiteral("留下"));
  showPane();
  test_support::pickCardMenuItem(card(1), QStringLiteral("删除"));
  ASSERT_NE(openDialog(), nullptr);
  EXPECT_TRUE(test_support::dialogOfShowsText(window.get(), QStringLiteral("确认删除吗？")));
  EXPECT_TRUE(test_support::dialogOfShowsText(window.get(), QStringLiteral("确定要删除项目\"留下\"吗？")));
  QTest::mouseClick(test_support::dialogButtonOf(window.get(), QStringLiteral("再想想")), Qt::LeftButton);
  settle();
  // Had the declined dialog started a delete anyway, it would have finished by now and the row
  // count would show it.
  await(controller->idle());
  EXPECT_EQ(projectRows(), 1);

  // The second round uses the same position in the grid, so it also needs the card to be still
  // there after the refusal.
  test_support::pickCardMenuItem(card(1), QStringLiteral("删除"));
  QTest::mouseClick(test_support::dialogButtonOf(window.get(), QStringLiteral("确定")), Qt::LeftButton);
  // The list in the controller is what is waited for, since the pane chooses its body from it:
  // with the last project gone the empty state returns.
  ASSERT_TRUE(settleUntil([this] { return controller->projects().empty(); }));
  EXPECT_EQ(pane->currentBody(), pane->emptyState());
}

TEST_F(OgpProjectPaneTest, ClickingACardOpensItsProjectWithoutPhotosToImport) {
  const std::int64_t id = addFolderProject(QStringLiteral("打开我"));
  showPane();
  QTest::mouseClick(card(1)->container(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].project.id, id);
  // The empty list tells this way of opening apart from a dropped folder, which brings its photos
  // along.
  EXPECT_TRUE(opened[0].importPaths.isEmpty());
}

TEST_F(OgpProjectPaneTest, ADroppedFolderPrefillsTheDialogAndItsPhotosTravelToTheNewProjectsPage) {
  showPane();
  const QString trip = photoFolder(QStringLiteral("海边合影"));
  // The files are written in the order b, a, c, while the page is expected to receive a, b, c, so
  // the order of creation cannot pass for the right one.
  const QString second = imageFile(QStringLiteral("海边合影/b.png"));
  const QString first = imageFile(QStringLiteral("海边合影/a.jpg"), QSize(20, 20), "JPG");
  // The file has a camera RAW suffix but is written as a PNG, which spares the test real RAW data.
  const QString raw = imageFile(QStringLiteral("海边合影/c.nef"), QSize(20, 20), "PNG");
  imageFile(QStringLiteral("海边合影/d.bmp"), QSize(20, 20), "BMP");
  test_support::dropPathsOn(pane->dropTarget(), {trip});
  // The dialog does not have to be there as soon as the drop returns, so the test waits for it
  // instead of looking once.
  ASSERT_TRUE(settleUntil([this] { return nameDialog() != nullptr; }));
  EXPECT_EQ(nameDialog()->nameField()->text(), QStringLiteral("海边合影"));

  // The name is confirmed untouched, so the project gets exactly what the folder filled in.
  QTest::mouseClick(nameDialog()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].project.name, QStringLiteral("海边合影"));
  EXPECT_EQ(opened[0].importPaths, (QStringList{first, second, raw})) << "JPEG, PNG and camera RAW, not BMP";
}

TEST_F(OgpProjectPaneTest, ADropWithoutASupportedImageWarnsAndOpensNothing) {
  showPane();
  const QString other = photoFolder(QStringLiteral("bmp_only"));
  // The folder is not empty: it holds an image of a kind the pane does not take, so the warning is
  // about the format.
  imageFile(QStringLiteral("bmp_only/x.bmp"), QSize(10, 10), "BMP");
  test_support::dropPathsOn(pane->dropTarget(), {other});
  ASSERT_TRUE(settleUntil([this] { return !bars->bars.empty(); }));
  EXPECT_EQ(bars->bars[0].content, QStringLiteral("未识别到支持的图片"));
  EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(openDialog(), nullptr);
}

TEST(OgpHomePaneTable, EachIndexBuildsItsOwnToolsPaneAndUnknownIndexesNothing) {
  int built = 0;
  HomePaneFactory panes = homePanesByIndex({
      {1, [] { return std::make_unique<QLabel>(QStringLiteral("one")); }},
      {3, [&built] {
         ++built;
         return std::make_unique<QLabel>(QStringLiteral("three"));
       }},
      {5, HomePaneBuilder{}},
  });
  for (const auto& [index, text] : std::vector<std::pair<int, QString>>{{1, QStringLiteral("one")}, {3, QStringLiteral("three")}}) {
    // The factory hands over ownership, so each pane is destroyed at the end of its pass.
    const std::unique_ptr<QWidget> pane = panes(index);
    ASSERT_NE(qobject_cast<QLabel*>(pane.get()), nullptr) << index;
    EXPECT_EQ(static_cast<QLabel*>(pane.get())->text(), text);
  }
  // The builder for index 3 ran once, when its index was asked for. Making the table or asking for
  // index 1 must not run it.
  EXPECT_EQ(built, 1);
  EXPECT_EQ(panes(0), nullptr);
  // Index 5 is in the table with an empty builder, which has to be answered like an unknown index
  // and not be called.
  EXPECT_EQ(panes(5), nullptr) << "an index without a builder";
}

TEST_F(OgpProjectPaneTest, TheRegistryHoldsOneProjectListControllerForEveryPane) {
  ServiceRegistry registry;
  OgpProjectController* first = registeredOgpProjectController(registry, {.database = database(), .events = events});
  ASSERT_NE(first, nullptr);
  // The second call gets the same dependencies and must return the controller already registered
  // instead of replacing it, or panes would hold different lists.
  EXPECT_EQ(registeredOgpProjectController(registry, {.database = database(), .events = events}), first);
  EXPECT_TRUE(registry.isRegistered<OgpProjectController>());
  // A new controller starts loading at once, so that load is waited for before the test's registry
  // goes out of scope.
  await(first->idle());
}

TEST_F(OgpProjectPaneTest, TheHomePaneBuilderShowsThePaneOverTheRegisteredControllerAndOpensItsProjects) {
  const std::int64_t id = addFolderProject(QStringLiteral("首页"));
  ServiceRegistry registry;
  std::vector<OpenedProject> openedFromHome;
  const HomePaneBuilder build = ogpHomePane(OgpHomePaneDeps{
      .services = test_support::homePaneServicesOver(registry, database(), events, clock()),
      .openProject = [&openedFromHome](const OgpProject& project,
                                       const QStringList& paths) { openedFromHome.push_back({project, paths}); },
  });
  std::unique_ptr<QWidget> first = build();
  auto* shown = qobject_cast<OgpProjectPane*>(first.get());
  ASSERT_NE(shown, nullptr);
  OgpProjectController* registered = registry.find<OgpProjectController>();
  ASSERT_NE(registered, nullptr);
  // A second pane is built and destroyed while the first one lives. The controller has to outlast
  // it, since the rest of the test keeps using it through the first pane.
  std::unique_ptr<QWidget> again = build();
  EXPECT_EQ(registry.find<OgpProjectController>(), registered) << "every pane finds the one controller";
  again.reset();

  first->setParent(window.get());
  first->setGeometry(window->rect());
  first->show();
  // Both conditions are needed: a controller that has not begun to load is not loading either, and
  // the card clicked below exists only once the list has an entry.
  ASSERT_TRUE(settleUntil([registered] { return !registered->isLoading() && !registered->projects().empty(); }));
  await(registered->idle());
  settle();
  auto* projectCard = qobject_cast<ProjectCard*>(shown->grid()->card(1));
  ASSERT_NE(projectCard, nullptr);
  QTest::mouseClick(projectCard->container(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  ASSERT_EQ(openedFromHome.size(), 1u);
  EXPECT_EQ(openedFromHome[0].project.id, id);
  // The window is now the parent, but this pointer still owns the pane. Deleting the pane takes it
  // out of the window's children, so the window does not delete it a second time.
  first.reset();
}

}  // namespace
}  // namespace ogp_pane_test
