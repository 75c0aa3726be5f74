// The clustered view's person list and suspected column driven through their widgets: what the view shows
// for projects with and without persons, the entries and their modes, the modifier keys on 疑似分类 and
// 未分类, selection on the person tiles, the expanded list, the sort menu and the create-person dialog.
#include "face_cluster_clustered_view/clustered_view_fixture.h"
#include "support/database_hold.h"

#include <QTextLayout>

namespace fc_test {
namespace {

// Clicks the entries, tiles and buttons of the person list and the suspected column, then compares
// what the widgets show with the controller's state. showView hands over a loaded view, with the
// first person selected and shown if the project has one, and finish lets the loading an action
// starts come to an end before the checks. Changes to the tables come before showView, because the
// view reads them while loading. Several later tests build or delete the view themselves, or hold
// the database back, to fix the order in which view, controller and registry go while an answer
// may still be due.
class ClusteredViewListsTest : public ClusteredViewFixture {};

TEST_F(ClusteredViewListsTest, ShowsPersonsThenTheSuspectedUnclassifiedAndAddEntriesAndTheFirstPerson) {
  ClusteredView* view = showView();
  EXPECT_FALSE(view->showsLoading());
  EXPECT_EQ(view->personList()->title()->text(), QStringLiteral("人物 (8)"));
  EXPECT_EQ(listEntries(view), (QStringList{"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "疑似分类", "未分类", "添加人物"}));
  ASSERT_NE(view->personList()->unclassifiedEntry()->badge(), nullptr);
  EXPECT_EQ(view->personList()->unclassifiedEntry()->badge()->text(), QStringLiteral("2"));
  EXPECT_EQ(view->personList()->expandButton()->toolTip(), QStringLiteral("展开"));
  EXPECT_EQ(view->personList()->width(), 200);
  EXPECT_FALSE(view->suspectedList()->isVisible()) << "the suspected column opens only on demand";

  // The first person is shown and selected; the pane titles it with its photo count.
  EXPECT_TRUE(personTile(view, 0)->isSelected());
  // Selected and shown are separate states: several persons can be selected while the pane shows
  // the photos of one.
  EXPECT_TRUE(personTile(view, 0)->isShown());
  FcClusteredPhotoPane* pane = view->photoPane();
  EXPECT_EQ(pane->titleLabel()->text(), QStringLiteral("P0"));
  EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("共 1 张照片"));
  EXPECT_FALSE(pane->selectedPersonsChip()->isVisible());
  ASSERT_NE(pane->grid(), nullptr);
  EXPECT_EQ(pane->grid()->images().size(), 1u);

  // The collapsed grid: two columns, tiles 0.72 as wide as high, 15 from the edges, 10 and 15 apart.
  FcTileGrid* grid = view->personList()->grid();
  EXPECT_EQ(grid->columns(), 2);
  const QRect first = personTile(view, 0)->geometry();
  const QRect second = personTile(view, 1)->geometry();
  const QRect third = personTile(view, 2)->geometry();
  EXPECT_EQ(first.left(), 15);
  EXPECT_EQ(first.top(), 0);
  EXPECT_EQ(second.left(), first.right() + 1 + 10);
  EXPECT_EQ(third.top(), first.bottom() + 1 + 15);
  // Tile sides are whole pixels, so the ratio is only close: 80 × 111, for instance, gives 0.721.
  EXPECT_NEAR(double(first.width()) / first.height(), 0.72, 0.02);
}

TEST_F(ClusteredViewListsTest, ALongPersonNameIsCutToTwoLinesInThePhotoPaneTitle) {
  const QString longName = QString(QStringLiteral("很长的名字")).repeated(60);
  exec(QStringLiteral("UPDATE fc_clusters SET name = '%1' WHERE id = %2").arg(longName).arg(personIds[0]));
  ClusteredView* view = showView();
  QLabel* title = view->photoPane()->titleLabel();
  EXPECT_EQ(view->photoPane()->fullTitle(), longName);
  EXPECT_TRUE(title->text().endsWith(QStringLiteral("…")));
  EXPECT_LT(title->text().size(), longName.size());
  // Lays the shown text out again at the label's width and counts the lines, so the limit is
  // checked against the font in use and not against a number of characters.
  QTextLayout layout(title->text(), title->font());
  layout.beginLayout();
  int lines = 0;
  // createLine gives an invalid line once the text is used up. The width must be set before the
  // next line is created, as it decides where that one starts.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(title->width());
    ++lines;
  }
  layout.endLayout();
  EXPECT_LE(lines, 2);
  EXPECT_EQ(fcElideToLines(QStringLiteral("P0"), title->font(), title->width(), 2), QStringLiteral("P0"));
}

TEST_F(ClusteredViewListsTest, ProjectsWithoutPersonsShowOnlyWhatExists) {
  struct Case {
    const char* name;
    int unclassifiedPhotos;
    QString emptyText;
    QStringList entries;
  };
  // Neither project has suspected clusters, so 疑似分类 is missing from the entries. The `entries` of
  // the second case are not compared, since the list is checked just where no empty text is
  // expected.
  const Case cases[] = {
      {"only unclassified photos", 3, QString(), {"未分类", "添加人物"}},
      {"nothing at all", 0, QStringLiteral("没有人物数据"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    projectId = addProject(QString::fromLatin1(c.name));
    for (int i = 0; i < c.unclassifiedPhotos; ++i) addImage(projectId, QStringLiteral("/q/%1.jpg").arg(i));
    ClusteredView* view = showView();
    EXPECT_EQ(view->emptyText(), c.emptyText);
    if (c.emptyText.isEmpty()) {
      EXPECT_EQ(listEntries(view), c.entries);
      EXPECT_EQ(view->photoPane()->message(), QStringLiteral("请选择一个人物"));
    }
    // The fixture would delete the view only with its window, so it goes by hand before the next
    // project's view opens there. Its controller has to leave the registry with it, or it would
    // outlive the view it was made for.
    delete view;
    flushDeletes();
    EXPECT_FALSE(registry.isRegistered<FcClusteredController>(controllerTag(projectId))) << "removed with the view";
  }
}

TEST_F(ClusteredViewListsTest, SuspectedAndUnclassifiedEntriesIgnoreClicksWithModifiers) {
  ClusteredView* view = showView();
  FcClusterListPanel* list = view->personList();
  // One view serves the three rounds: an ignored click leaves P0 selected and both modes off,
  // which is the state the next round starts from.
  for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::MetaModifier),
                                                Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    SCOPED_TRACE(int(modifiers));
    click(list->suspectedEntry(), modifiers);
    click(list->unclassifiedEntry(), modifiers);
    finish(view);
    EXPECT_FALSE(view->controller()->showIsolated());
    EXPECT_FALSE(view->controller()->showUnclassified());
    EXPECT_EQ(labels(view->controller()->selectedClusterIds().values()), std::vector<QString>{"P0"});
  }
}

TEST_F(ClusteredViewListsTest, SuspectedEntryOpensTheColumnAndUnclassifiedEntryClosesIt) {
  ClusteredView* view = showView();
  FcClusterListPanel* list = view->personList();

  click(list->suspectedEntry());
  finish(view);
  EXPECT_TRUE(list->suspectedEntry()->isHighlighted());
  ASSERT_TRUE(view->suspectedList()->isVisible());
  EXPECT_EQ(view->suspectedList()->title()->text(), QStringLiteral("疑似分类 (3)"));
  EXPECT_EQ(view->suspectedList()->grid()->tiles().size(), 3u);
  // Opening the column drops the selection of P0, so the pane has no photos to show until a
  // suspected cluster is clicked.
  EXPECT_EQ(view->photoPane()->message(), QStringLiteral("选择一个人物查看"));
  EXPECT_FALSE(personTile(view, 0)->isSelected());

  // A suspected cluster shows its photos; its tile is round and carries no count.
  ClusterItemWidget* suspected = view->suspectedList()->tileOf(isolatedIds[1]);
  ASSERT_NE(suspected, nullptr);
  click(suspected);
  finish(view);
  EXPECT_TRUE(suspected->isShown());
  EXPECT_EQ(view->photoPane()->titleLabel()->text(), QStringLiteral("I1"));
  EXPECT_EQ(suspected->countBadge(), nullptr);

  // The two modes exclude each other: choosing the unclassified photos closes the column and takes
  // the highlight from its entry.
  click(list->unclassifiedEntry());
  finish(view);
  EXPECT_FALSE(view->suspectedList()->isVisible());
  EXPECT_TRUE(list->unclassifiedEntry()->isHighlighted());
  EXPECT_FALSE(list->suspectedEntry()->isHighlighted());
  EXPECT_EQ(view->photoPane()->titleLabel()->text(), QStringLiteral("未分类"));
  EXPECT_EQ(imageNames(view->photoPane()->grid()->images()), (std::vector<QString>{"U0.jpg", "U1.jpg"})) << "by photo id";
}

TEST_F(ClusteredViewListsTest, PersonTilesSelectWithCtrlAndShiftAndTheHeaderCountsSelectedPersons) {
  ClusteredView* view = showView();
  click(personTile(view, 2), Qt::ControlModifier);
  finish(view);
  EXPECT_EQ(labels(view->controller()->selectedClusterIds().values()), (std::vector<QString>{"P0", "P2"}));
  EXPECT_TRUE(personTile(view, 2)->isShown());
  EXPECT_FALSE(personTile(view, 0)->isShown());
  EXPECT_TRUE(personTile(view, 0)->isSelected());
  EXPECT_TRUE(view->photoPane()->selectedPersonsChip()->isVisible());
  EXPECT_EQ(view->photoPane()->selectedPersonsChip()->text(), QStringLiteral("已选 2 个人物"));

  // The range runs from P2, clicked last, to P5 and is added to the selection, so P0 stays while
  // P1, outside the range, is left out.
  click(personTile(view, 5), Qt::ShiftModifier);
  finish(view);
  EXPECT_EQ(labels(view->controller()->selectedClusterIds().values()), (std::vector<QString>{"P0", "P2", "P3", "P4", "P5"}));

  click(personTile(view, 6));
  finish(view);
  EXPECT_EQ(labels(view->controller()->selectedClusterIds().values()), std::vector<QString>{"P6"});
  EXPECT_FALSE(view->photoPane()->selectedPersonsChip()->isVisible());
  EXPECT_TRUE(uncaughtErrors.isEmpty());
}

TEST_F(ClusteredViewListsTest, ExpandingShowsOnlyPersonsAndReturnsToTheFirstPerson) {
  ClusteredView* view = showView();
  FcClusterListPanel* list = view->personList();
  // Starts from the unclassified photos to show that expanding leaves this mode: the expanded list
  // has no entry for it and goes back to P0.
  click(list->unclassifiedEntry());
  finish(view);

  QTest::mouseClick(list->expandButton(), Qt::LeftButton);
  finish(view);
  EXPECT_EQ(list->expandButton()->toolTip(), QStringLiteral("收起"));
  EXPECT_EQ(listEntries(view), (QStringList{"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "添加人物"}));
  EXPECT_FALSE(view->photoPane()->isVisible());
  EXPECT_FALSE(view->controller()->showUnclassified());
  EXPECT_TRUE(personTile(view, 0)->isShown());
  EXPECT_EQ(personTile(view, 0)->coverSize(), 100);
  // Columns = ⌈(1200 − 30) ÷ 130⌉, sharing the width less the eight gaps.
  EXPECT_EQ(list->grid()->columns(), 9);
  // (1170 − 80) ÷ 9 is 121 after integer division, with one pixel left over.
  EXPECT_EQ(list->grid()->tileSize().width(), (1170 - 8 * 10) / 9);
  EXPECT_NEAR(double(personTile(view, 0)->width()) / personTile(view, 0)->height(), 0.75, 0.01);

  QTest::mouseClick(list->expandButton(), Qt::LeftButton);
  finish(view);
  EXPECT_EQ(personTile(view, 0)->coverSize(), 60);
  EXPECT_TRUE(view->photoPane()->isVisible());
  EXPECT_EQ(list->width(), 200);
}

TEST_F(ClusteredViewListsTest, TheSortMenuMarksTheSortInUseAndReordersThePersons) {
  // F gets a photo count of 500 by hand but no face, so it leads by count and has no confidence to
  // average.
  const std::int64_t faceless = addCluster(projectId, 500, false, std::nullopt, QStringLiteral("F"));
  addPhotosTo(personIds[7], QStringLiteral("p7_"), 1, 0.99);  // P7's mean confidence rises above the others
  ClusteredView* view = showView();
  FcClusterListPanel* list = view->personList();
  auto order = [&] {
    QStringList names;
    for (const ClusterModel& person : view->controller()->clusters())
      names << (person.id == faceless ? QStringLiteral("F") : label(person.id));
    return names;
  };
  EXPECT_EQ(order().front(), QStringLiteral("F")) << "500 photos";

  struct Case {
    QString key;
    QString order;
    QString first;
  };
  // The cases run on one view, so a case starts from the sort the one before left. P7 comes first
  // in the last case too: its extra photo does not lift it from the lowest place by count.
  const Case cases[] = {
      {QStringLiteral("按可信度"), QStringLiteral("升序"), QStringLiteral("F")},  // no confidence counts as 0
      {QStringLiteral("按可信度"), QStringLiteral("降序"), QStringLiteral("P7")},
      {QStringLiteral("按照片数量"), QStringLiteral("升序"), QStringLiteral("P7")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.key + c.order).toStdString());
    QTest::mouseClick(list->sortButton(), Qt::LeftButton);
    QMenu* menu = list->sortFlyout().openMenu();
    ASSERT_EQ(actionTexts(menu), (QStringList{QStringLiteral("按照片数量"), QStringLiteral("按可信度")}));
    QMenu* sub = openSubMenu(menu, c.key);
    ASSERT_EQ(actionTexts(sub), (QStringList{QStringLiteral("升序"), QStringLiteral("降序")}));
    action(sub, c.order)->trigger();
    finish(view);
    EXPECT_EQ(order().front(), c.first);
    // listEntries names persons through label(), which answers "?" for F because F is not one of
    // the fixture's persons.
    EXPECT_EQ(listEntries(view).front(), c.first == QStringLiteral("F") ? QStringLiteral("?") : c.first);
    // The menu now marks the chosen pair, and only that one.
    QTest::mouseClick(list->sortButton(), Qt::LeftButton);
    QStringList checked;
    for (const QString& key : {QStringLiteral("按照片数量"), QStringLiteral("按可信度")}) {
      // Opening the sub-menu again shows its marks for the sort now in use. Marks under both keys
      // go into one list, so a leftover under the other key would fail the comparison.
      QMenu* entries = openSubMenu(list->sortFlyout().openMenu(), key);
      for (QAction* item : entries->actions())
        if (item->isChecked()) checked << key + item->text();
    }
    EXPECT_EQ(checked, QStringList{c.key + c.order});
    list->sortFlyout().dismissIfOpen();
  }
}

TEST_F(ClusteredViewListsTest, TheCreateDialogProposesTheNextDefaultNameAndABlankNameCreatesAnUnnamedPerson) {
  // The proposal is one above the highest number that follows 人物 in a name. These names give 3 and
  // 12, the latter although 小人物12 does not begin with 人物, so the dialog offers 13; 张三 has no
  // number and does not count.
  exec(QStringLiteral("UPDATE fc_clusters SET name = '人物3' WHERE id = %1").arg(personIds[1]));
  exec(QStringLiteral("UPDATE fc_clusters SET name = '小人物12' WHERE id = %1").arg(personIds[2]));
  exec(QStringLiteral("UPDATE fc_clusters SET name = '张三' WHERE id = %1").arg(personIds[3]));
  ClusteredView* view = showView();
  click(view->personList()->createEntry());
  settle();
  ASSERT_NE(openDialog(), nullptr);
  EXPECT_EQ(dialogTitle(), QStringLiteral("创建新人物"));
  auto* field = openDialog()->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text(), QStringLiteral("人物13"));
  EXPECT_EQ(field->placeholderText(), QStringLiteral("输入人物姓名（可选）"));

  // A name of nothing but blanks is stored as NULL, which queryText reports as nullopt, and the
  // tile falls back to the id.
  field->setText(QStringLiteral("   "));
  press(QStringLiteral("创建"), view);
  waitUntilLoaded(*view->controller());
  finish(view);
  const std::int64_t created = queryInt(QStringLiteral("SELECT MAX(id) FROM fc_clusters"));
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_clusters WHERE id = %1").arg(created)), std::nullopt);
  ClusterItemWidget* tile = view->personList()->tileOf(created);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->nameLine()->text(), QStringLiteral("人物 #%1").arg(created));
  EXPECT_EQ(view->personList()->title()->text(), QStringLiteral("人物 (9)"));

  // The new person has no photos.
  click(tile);
  finish(view);
  EXPECT_EQ(view->photoPane()->message(), QStringLiteral("该人物没有任何照片"));

  // Cancelling creates nothing.
  click(view->personList()->createEntry());
  settle();
  press(QStringLiteral("取消"), view);
  // Eight persons, three suspected clusters and the person created above make 12; the cancelled
  // dialog adds none.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters")), kPersons + kIsolated + 1);
}

TEST_F(ClusteredViewListsTest, AViewClosedWhileLoadingDropsTheLateAnswer) {
  // Built without showView, which would wait for the loading to end.
  auto* view = new ClusteredView(context(), projectFor(projectId), window.get());
  window->show();
  EXPECT_TRUE(view->showsLoading());
  QPointer<FcClusteredController> controller = view->controller();
  delete view;
  flushDeletes();
  EXPECT_TRUE(controller.isNull()) << "removed from the registry with the view";
  // Lets the database work under way finish and its answer arrive now that view and controller are
  // gone; an error reported through the context would land in uncaughtErrors.
  drainDatabase();
  settle();
  EXPECT_TRUE(uncaughtErrors.isEmpty());
}

TEST_F(ClusteredViewListsTest, ThePersonListShowsThePagesBackgroundBelowItsTiles) {
  // The page's dark background, set the way the app sets it: the children keep the light palette.
  window->setObjectName(QStringLiteral("darkPage"));
  window->setAttribute(Qt::WA_StyledBackground);
  window->setStyleSheet(QStringLiteral("#darkPage { background: #101010; }"));
  ClusteredView* view = showView();
  QWidget* list = view->personList();
  // grab renders the window together with its children, so a list that painted a light background
  // of its own would cover the dark one in this picture.
  const QImage shot = window->grab().toImage();
  const QPoint belowTiles = list->mapTo(window.get(), QPoint(list->width() / 2, list->height() - 10));
  EXPECT_EQ(shot.pixelColor(belowTiles), QColor(0x10, 0x10, 0x10));
}

TEST_F(ClusteredViewListsTest, AViewOutlivingItsRegistryGoesQuietly) {
  // On quit the router only schedules its pages for deletion, and the registry goes first.
  auto shutdownRegistry = std::make_unique<ServiceRegistry>();
  FcClusteredViewContext shortLived = context();
  shortLived.registry = shutdownRegistry.get();
  // Has no parent, so the unique_ptr is the sole owner and the test decides when the view goes.
  auto view = std::make_unique<ClusteredView>(std::move(shortLived), projectFor(projectId));
  ASSERT_NE(view->controller(), nullptr);
  // The order under test: registry and controller go first, leaving the view with a pointer to a
  // registry that no longer exists.
  shutdownRegistry.reset();
  EXPECT_EQ(view->controller(), nullptr) << "the registry took its controller with it";
  view.reset();  // must not reach into the registry that is gone
  flushDeletes();
  drainDatabase();
  settle();
  EXPECT_TRUE(uncaughtErrors.isEmpty());
}

TEST_F(ClusteredViewListsTest, ThePhotoPaneShowsARingWhileAPersonsPhotosLoadAndSurvivesTheViewGoing) {
  ClusteredView* view = showView();
  {
    // The photo query cannot finish while the hold lasts, which keeps the loading state in place
    // long enough to check it.
    test_support::DatabaseHold hold(database());
    click(personTile(view, 3));
    EXPECT_TRUE(view->photoPane()->showsRing());
    EXPECT_TRUE(personTile(view, 3)->isShown()) << "the tile follows the selection at once";
    // Has to come before finish, which awaits view->idle() and would otherwise wait for a load
    // that cannot end.
    hold.release();
    finish(view);
  }
  EXPECT_FALSE(view->photoPane()->showsRing());
  EXPECT_EQ(view->photoPane()->titleLabel()->text(), QStringLiteral("P3"));

  // The view goes while photos are still on their way: the answer finds nothing to write to.
  test_support::DatabaseHold hold(database());
  click(personTile(view, 4));
  // The view goes while the query is still held back and the release follows, so the answer is
  // certain to come after view and controller are gone.
  delete view;
  flushDeletes();
  hold.release();
  drainDatabase();
  settle();
  EXPECT_FALSE(registry.isRegistered<FcClusteredController>(controllerTag(projectId)));
  EXPECT_TRUE(uncaughtErrors.isEmpty());
}

TEST_F(ClusteredViewListsTest, TheControllerScrollsThePersonListToAPersonsRow) {
  // Comes before showView, which gives the view the window's size. At this height the tiles
  // overflow, so the scroll bar has a range to move in.
  window->resize(1200, 300);
  ClusteredView* view = showView();
  QScrollBar* bar = view->personList()->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  ASSERT_EQ(bar->value(), 0);
  FcClusterClick click;
  click.clusterIndex = 5;
  click.shouldScrollToCluster = true;
  // Goes straight to the controller, with no tile clicked: the click data itself asks for the
  // scroll. In two columns position 5 lies in the third row.
  await(view->controller()->toggleClusterSelection(person(*view->controller(), 5), false, click));
  clock()->advanceBy(FcClusteredController::kScrollDelayMs);
  const double row = FcClusterScrollController::offsetForPosition(5, false);
  // A scroll bar holds whole numbers and stops at its maximum, so the expected offset is rounded
  // and capped the same way.
  EXPECT_EQ(bar->value(), std::min(bar->maximum(), static_cast<int>(std::lround(row))));
}

}  // namespace
}  // namespace fc_test
