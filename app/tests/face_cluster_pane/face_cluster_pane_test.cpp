// The face-clustering pane driven through its widgets: header, empty state and grid, the create dialog
// (trimming, blank names, waiting for the list, busy state, failures), rename and delete from a card's
// menu, opening a card, and folders dropped on the list.
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "support/database_hold.h"
#include "face_cluster_pane/fc_pane_fixture.h"
#include "page/component/common/progress_ring.h"
#include "page/component/project_card/create_project_card.h"

namespace fc_test {
namespace {

// Drives the pane with simulated clicks, key presses, menu picks and drops, then checks the
// widgets, the rows in the database and what the fixture recorded. A test usually seeds rows,
// calls showPane, acts, and then settles or awaits before it asserts, because loading, creating,
// renaming and deleting finish later than the click that starts them. Tests of a state in between
// take a DatabaseHold first, so that the database work cannot finish while they look, and move the
// manual clock to fire timers. A hold has to be released before the held work is awaited.
class FaceClusterPaneTest : public FcPaneFixture {
 protected:
  // Types the name and presses the dialog's confirm button.
  void confirmName(const QString& name) {
    // A failed ASSERT here leaves confirmName but not the calling test, which then runs on with
    // its own checks.
    ProjectNameDialog* dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(name);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  }
  // Reads the table itself, so a test can tell what was stored from what the controller merely
  // lists.
  std::int64_t projectRows() { return queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_projects")); }
  void drop(const QStringList& paths) { test_support::dropPathsOn(pane->dropTarget(), paths); }
};

TEST_F(FaceClusterPaneTest, HeaderNamesTheToolAndItsTutorialButtonAsksForItsHelpDocument) {
  showPane();
  EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("人脸分片"));
  EXPECT_EQ(pane->subtitleLabel()->text(), QStringLiteral("通过AI对照片中的人脸进行归类，按人物拆分文件夹"));
  EXPECT_EQ(pane->tutorialButton()->text(), QStringLiteral("使用教程"));
  EXPECT_EQ(pane->tutorialButton()->toolTip(), QStringLiteral("查看教程"));
  QTest::mouseClick(pane->tutorialButton(), Qt::LeftButton);
  // Comparing the whole vector also proves that one click made exactly one request.
  EXPECT_EQ(helpRequests, std::vector<QString>{QStringLiteral("0003")});
}

TEST_F(FaceClusterPaneTest, BodyFollowsTheListLoadingEmptyOrGrid) {
  addProject(QStringLiteral("older"), QStringLiteral("/nowhere"), 100);
  {
    // Taken before the load starts; otherwise the list could be in before the pane exists and the
    // ring would not be seen. showPane is no use here, since it waits for the load.
    test_support::DatabaseHold hold(database());
    auto loading = controller->loadProjects();
    createPane();
    // findChild gives null when the body holds no ring, so this checks both that the ring exists
    // and that it sits in the body now shown.
    EXPECT_EQ(pane->currentBody()->findChild<ProgressRing*>(), pane->loadingRing()) << "a ring while loading";
    // Must come before the await, which would otherwise wait for a load that the hold keeps from
    // finishing.
    hold.release();
    await(std::move(loading));
  }
  ASSERT_EQ(pane->currentBody(), pane->grid());
  // One project plus the new-project card, so projects start at grid index 1 and card(1) is the
  // first of them.
  EXPECT_EQ(pane->grid()->itemCount(), 2);
  EXPECT_NE(qobject_cast<CreateProjectCard*>(pane->grid()->card(0)), nullptr) << "the new-project card comes first";
  ASSERT_NE(card(1), nullptr);
  EXPECT_EQ(card(1)->data().name(), QStringLiteral("older"));

  // The last argument is the creation time: 200 is later than 100, so this project must move ahead
  // of the one already shown.
  addProject(QStringLiteral("newer"), QStringLiteral("/nowhere"), 200);
  await(controller->loadProjects());
  settle();
  EXPECT_EQ(pane->grid()->itemCount(), 3);
  EXPECT_EQ(card(1)->data().name(), QStringLiteral("newer")) << "newest first";
  EXPECT_EQ(card(2)->data().name(), QStringLiteral("older"));

  // Deleting the last project leaves only the invitation to create one.
  exec(QStringLiteral("DELETE FROM fc_projects"));
  // The row was deleted behind the controller's back, so the pane learns of it only through a new
  // load.
  await(controller->loadProjects());
  settle();
  EXPECT_EQ(pane->currentBody(), pane->emptyState());
}

TEST_F(FaceClusterPaneTest, EmptyStateOffersTheDashedSquareWhichOpensAnEmptyCreateDialog) {
  showPane();
  ASSERT_EQ(pane->currentBody(), pane->emptyState());
  auto* square = pane->emptyState()->findChild<DashedCreateSquare*>();
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->size(), QSize(200, 200));
  bool labelled = false;
  // One matching label is enough, wherever it sits in the empty state, hence the search and the
  // or-assignment.
  for (QLabel* label : pane->emptyState()->findChildren<QLabel*>())
    labelled |= label->text() == QStringLiteral("点击创建项目");
  EXPECT_TRUE(labelled);

  QTest::mouseClick(square, Qt::LeftButton);
  ProjectNameDialog* dialog = nameDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("创建新项目"));
  EXPECT_TRUE(dialog->nameField()->text().isEmpty());
  EXPECT_EQ(dialog->nameField()->placeholderText(), QStringLiteral("输入项目名称"));
  EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("取消"));
  EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("创建"));
  EXPECT_TRUE(dialog->nameField()->hasFocus());
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  // Nothing is settled between the click and this check, so cancelling has to close the dialog at
  // once.
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_EQ(projectRows(), 0);
}

TEST_F(FaceClusterPaneTest, CreatingTrimsTheNameListsTheProjectFirstAndOpensIt) {
  // A second project makes the order visible: with a single one, the new project would be first
  // whatever the sorting.
  addProject(QStringLiteral("older"), QStringLiteral("/nowhere"), 100);
  showPane();
  QTest::mouseClick(qobject_cast<CreateProjectCard*>(pane->grid()->card(0)), Qt::LeftButton);
  // The outer spaces must go and the inner one must stay, so the stored name has five characters,
  // the space included.
  confirmName(QStringLiteral("  婚礼 跟拍 "));
  // Creation passes through the database, so the request to open the project is waited for rather
  // than expected right after the click.
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));

  EXPECT_EQ(openDialog(), nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].project.name, QStringLiteral("婚礼 跟拍"));
  EXPECT_TRUE(opened[0].importPaths.isEmpty());
  ASSERT_EQ(controller->projects().size(), 2u);
  EXPECT_EQ(controller->projects().front().id, opened[0].project.id) << "listed first without a reload";
  EXPECT_EQ(card(1)->data().name(), QStringLiteral("婚礼 跟拍"));
}

TEST_F(FaceClusterPaneTest, BlankNamesWarnAndKeepTheDialogOpen) {
  showPane();
  // A null string and three spaces are different inputs that both come to nothing once trimmed.
  for (const QString& name : {QString(), QStringLiteral("   ")}) {
    SCOPED_TRACE(name.toStdString());
    // Cleared in each round, so that the count of one below speaks for this name alone.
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
    // The same pointer means that the dialog itself stayed, not that a new one took its place.
    EXPECT_EQ(nameDialog(), dialog) << "the dialog stays open";
    EXPECT_FALSE(dialog->isBusy());
    // Closes this round's dialog, so that nameDialog() finds the one opened by the next round.
    openDialog()->finish();
  }
  EXPECT_EQ(projectRows(), 0);
  EXPECT_TRUE(opened.empty());
}

TEST_F(FaceClusterPaneTest, WhileCreatingEverythingIsDisabledAndASecondPressDoesNothing) {
  showPane();
  pane->showCreateProjectDialog();
  ProjectNameDialog* dialog = nameDialog();
  ASSERT_NE(dialog, nullptr);
  {
    // Stops the creation inside the database, which makes the busy state last long enough to be
    // examined. Without it the dialog could be gone before the first check.
    test_support::DatabaseHold hold(database());
    confirmName(QStringLiteral("一次"));
    settle();
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_FALSE(dialog->nameField()->isEnabled());
    EXPECT_FALSE(dialog->cancelButton()->isEnabled());
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    EXPECT_TRUE(dialog->confirmButton()->text().isEmpty()) << "the ring replaces the text";
    EXPECT_TRUE(dialog->busyRing()->isVisible());
    // The signal is emitted directly because a disabled button swallows a simulated click, and the
    // guard against a second creation would go untested.
    Q_EMIT dialog->confirmed();  // what Enter or a second press would do
    hold.release();
  }
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  EXPECT_EQ(projectRows(), 1);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(FaceClusterPaneTest, CreatingWhileTheListLoadsPollsEveryFiftyMillisecondsUntilItHasLoaded) {
  showPane();
  pane->showCreateProjectDialog();
  // Taken after showPane, whose own load must finish, and before the second load, which must not.
  test_support::DatabaseHold hold(database());
  auto loading = controller->loadProjects();
  ASSERT_TRUE(controller->isLoading());
  confirmName(QStringLiteral("等待"));
  settle();
  EXPECT_TRUE(nameDialog()->isBusy());
  // The pane and the fixture share this clock, so the one pending timer is the poll of the waiting
  // creation.
  EXPECT_EQ(clock()->pendingTimers(), 1u);
  // At 49 ms the first timer has not fired. One more millisecond fires it, the list is still
  // loading, and the settle below lets the wait set its next timer for another 50 ms.
  clock()->advanceBy(49);
  EXPECT_EQ(clock()->pendingTimers(), 1u);
  clock()->advanceBy(1);
  settle();
  EXPECT_EQ(clock()->pendingTimers(), 1u) << "still loading: it polls again";
  hold.release();
  await(std::move(loading));
  // The list is in by now, but the wait looks again only when its timer fires, so nothing may open
  // until the clock moves.
  EXPECT_TRUE(opened.empty());
  clock()->advanceBy(50);
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].project.name, QStringLiteral("等待"));
  EXPECT_EQ(projectRows(), 1);
}

TEST_F(FaceClusterPaneTest, ClosingTheDialogWhileWaitingForTheListEndsTheWaitWithoutCreating) {
  showPane();
  pane->showCreateProjectDialog();
  test_support::DatabaseHold hold(database());
  auto loading = controller->loadProjects();
  confirmName(QStringLiteral("不要"));
  settle();
  // Closes the dialog while the creation still waits on its poll timer and the list is still held.
  openDialog()->finish();
  // Reaches the time of the next poll. A wait that went on would set another timer here, which the
  // check for no pending timers would catch.
  clock()->advanceBy(50);
  settle();
  EXPECT_EQ(clock()->pendingTimers(), 0u) << "the wait has ended";
  hold.release();
  await(std::move(loading));
  // Waits for the controller's remaining work, so that a creation started by mistake would have
  // reached the table before the rows are counted.
  await(controller->idle());
  EXPECT_EQ(projectRows(), 0);
  EXPECT_TRUE(opened.empty());
}

TEST_F(FaceClusterPaneTest, ACreateFailureShowsItsErrorAndLeavesTheDialogOpenAndIdle) {
  showPane();
  // Dropped after showPane, which needs the table for its load, so the failure comes from the
  // creation alone.
  exec(QStringLiteral("DROP TABLE fc_projects"));
  pane->showCreateProjectDialog();
  ProjectNameDialog* dialog = nameDialog();
  confirmName(QStringLiteral("坏"));
  ASSERT_TRUE(settleUntil([this] { return !bars->bars.empty(); }));
  EXPECT_EQ(bars->bars[0].title, QStringLiteral("创建失败"));
  EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Error);
  // The wording comes from the database and is not fixed here. It only has to be present, and the
  // logged line has to contain the same text.
  EXPECT_FALSE(bars->bars[0].content.isEmpty());
  ASSERT_EQ(paneLog.size(), 1);
  EXPECT_TRUE(paneLog[0].startsWith(QStringLiteral("fc create project: "))) << paneLog[0].toStdString();
  EXPECT_TRUE(paneLog[0].contains(bars->bars[0].content));
  EXPECT_EQ(nameDialog(), dialog);
  EXPECT_FALSE(dialog->isBusy());
  EXPECT_TRUE(dialog->confirmButton()->isEnabled());
  EXPECT_TRUE(opened.empty());
}

TEST_F(FaceClusterPaneTest, RenameFromTheCardMenuUpdatesTheCardInPlace) {
  const std::int64_t id = addProject(QStringLiteral("旧名"), QStringLiteral("/nowhere"), 100);
  showPane();
  // Kept to compare with the card after the rename: an equal pointer shows that the text changed
  // in the same widget.
  ProjectCard* shown = card(1);
  pickMenuItem(shown, QStringLiteral("重命名"));
  ProjectNameDialog* dialog = nameDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("重命名项目"));
  EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("旧名"));
  EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("确定"));
  confirmName(QStringLiteral(" 新名 "));
  ASSERT_TRUE(settleUntil([this] { return openDialog() == nullptr; }));
  // The closing of the dialog does not prove that the list is up to date, so a load still running
  // is waited for before the card is read.
  ASSERT_TRUE(settleUntil([this] { return !controller->isLoading(); }));

  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_projects WHERE id = %1").arg(id)), QStringLiteral("新名"));
  EXPECT_EQ(card(1), shown) << "the grid keeps its cards";
  EXPECT_EQ(shown->nameLabel()->text(), QStringLiteral("新名"));
}

TEST_F(FaceClusterPaneTest, RenamingToTheSameOrABlankNameOnlyCloses) {
  const std::int64_t id = addProject(QStringLiteral("原名"), QStringLiteral("/nowhere"), 100);
  showPane();
  // Unchanged, unchanged once trimmed, and blank once trimmed. Unlike in the create dialog, a
  // blank name here closes without renaming.
  for (const QString& name : {QStringLiteral("原名"), QStringLiteral(" 原名 "), QStringLiteral("  ")}) {
    SCOPED_TRACE(name.toStdString());
    int listChanges = 0;
    const auto counting =
        QObject::connect(controller.get(), &FcProjectController::projectsChanged, [&] { ++listChanges; });
    pickMenuItem(card(1), QStringLiteral("重命名"));
    confirmName(name);
    settle();
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(listChanges, 0) << "no rename, no reload";
    // Has to happen before the round ends, because the lambda refers to this round's counter,
    // which then goes out of scope.
    QObject::disconnect(counting);
  }
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_projects WHERE id = %1").arg(id)), QStringLiteral("原名"));
}

TEST_F(FaceClusterPaneTest, DeleteAsksFirstAndOnlyAConfirmationRemovesTheProject) {
  addProject(QStringLiteral("留下"), QStringLiteral("/nowhere"), 100);
  showPane();

  pickMenuItem(card(1), QStringLiteral("删除"));
  ASSERT_NE(openDialog(), nullptr);
  EXPECT_TRUE(dialogShowsText(QStringLiteral("确认删除吗？")));
  EXPECT_TRUE(dialogShowsText(QStringLiteral("确定要删除项目\"留下\"吗？")));
  ASSERT_NE(dialogButton(QStringLiteral("再想想")), nullptr);
  QTest::mouseClick(dialogButton(QStringLiteral("再想想")), Qt::LeftButton);
  settle();
  // Without this wait a deletion wrongly started by the dismissing button could still be under
  // way, and the count of one would prove nothing.
  await(controller->idle());
  EXPECT_EQ(projectRows(), 1);
  EXPECT_EQ(pane->currentBody(), pane->grid());

  pickMenuItem(card(1), QStringLiteral("删除"));
  ASSERT_NE(dialogButton(QStringLiteral("确定")), nullptr);
  QTest::mouseClick(dialogButton(QStringLiteral("确定")), Qt::LeftButton);
  // The list empties after the database work, so this waits for the controller before looking at
  // the table and the body.
  ASSERT_TRUE(settleUntil([this] { return controller->projects().empty(); }));
  EXPECT_EQ(projectRows(), 0);
  EXPECT_EQ(pane->currentBody(), pane->emptyState());
}

TEST_F(FaceClusterPaneTest, ClickingACardOpensItsProjectWithoutImportPaths) {
  const std::int64_t id = addProject(QStringLiteral("打开我"), QStringLiteral("/nowhere"), 100);
  showPane();
  QTest::mouseClick(card(1)->container(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].project.id, id);
  EXPECT_TRUE(opened[0].importPaths.isEmpty());
  EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(FaceClusterPaneTest, DroppingAFolderSuggestsItsNameAndItsPhotosTravelToTheNewProject) {
  showPane();
  const QString trip = folder(QStringLiteral("海边旅行"));
  // Written as b, a, c but expected as a.jpg, b.png: the import paths come sorted, and the BMP is
  // left out.
  const QString second = imageFile(QStringLiteral("海边旅行/b.png"));
  const QString first = imageFile(QStringLiteral("海边旅行/a.jpg"), QSize(20, 20), "JPG");
  imageFile(QStringLiteral("海边旅行/c.bmp"), QSize(20, 20), "BMP");
  drop({trip});
  ASSERT_TRUE(settleUntil([this] { return nameDialog() != nullptr; }));
  EXPECT_EQ(nameDialog()->nameField()->text(), QStringLiteral("海边旅行"));

  // Presses the button directly, since confirmName would type over the suggested name that is
  // being tested.
  QTest::mouseClick(nameDialog()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(settleUntil([this] { return !opened.empty(); }));
  EXPECT_EQ(opened[0].project.name, QStringLiteral("海边旅行"));
  EXPECT_EQ(opened[0].importPaths, (QStringList{first, second}));
}

TEST_F(FaceClusterPaneTest, DroppingPhotosOfTwoFoldersNamesTheProjectAfterTheFirstPhoto) {
  showPane();
  folder(QStringLiteral("one"));
  folder(QStringLiteral("two"));
  const QString later = imageFile(QStringLiteral("one/zebra.png"));
  const QString earlier = imageFile(QStringLiteral("two/apple.png"));
  // zebra comes first both in drop order and by full path, as "one" sorts before "two". Getting
  // "apple" therefore shows that file names decide, and that the extension is cut off.
  drop({later, earlier});
  ASSERT_TRUE(settleUntil([this] { return nameDialog() != nullptr; }));
  EXPECT_EQ(nameDialog()->nameField()->text(), QStringLiteral("apple"));
}

TEST_F(FaceClusterPaneTest, ADropWithoutJpegOrPngWarnsAndCreatesNothing) {
  showPane();
  const QString empty = folder(QStringLiteral("raw_only"));
  // The folder does hold a readable image, just not of an accepted format, so the warning is about
  // the format and not about an empty folder.
  imageFile(QStringLiteral("raw_only/x.bmp"), QSize(10, 10), "BMP");
  drop({empty});
  ASSERT_TRUE(settleUntil([this] { return !bars->bars.empty(); }));
  EXPECT_EQ(bars->bars[0].content, QStringLiteral("未识别到支持的图片"));
  EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(FaceClusterPaneTest, ADropIsIgnoredWhileADialogCoversThePane) {
  showPane();
  const QString trip = folder(QStringLiteral("covered"));
  imageFile(QStringLiteral("covered/a.png"));
  pane->showCreateProjectDialog(QStringLiteral("已打开"));
  // The event keeps a bare pointer to this data, so the data is declared first and outlives it.
  auto mime = std::make_unique<QMimeData>();
  mime->setUrls({QUrl::fromLocalFile(trip)});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  // Only the enter event is sent: Qt delivers no drop to a widget that refused the drag on entry.
  QCoreApplication::sendEvent(pane->dropTarget(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
}  // namespace fc_test
