// The person and suspected tiles and the name line: right-click selection before the menu, the menus'
// items, enabling and confirmations (with what confirming does), photos dropped on a tile, the cover with
// and without a cover face, and renaming through the name line.
#include "face_cluster_clustered_view/clustered_view_fixture.h"

namespace fc_test {
namespace {

// Drives the tiles through a whole ClusteredView with simulated clicks, drags and dialog presses,
// then compares the controller's state, the widgets and the fixture's database. The expectations
// build on the fixture's starting data: eight persons with P0 already selected and shown, three
// suspected clusters and two unclassified photos. Rows a test needs in addition, such as extra
// photos or a representative face, are written before showView(). One test places a name line in a
// plain host window instead, with a counting callback in place of a real rename.
class ClusterItemWidgetTest : public ClusteredViewFixture {};

TEST_F(ClusterItemWidgetTest, ARightClickSelectsAnUnselectedPersonBeforeTheMenuOpens) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> clicks;  // before the right click
    int rightClicked;
    Qt::KeyboardModifiers modifiers;
    std::vector<QString> selectedAfter;
  };
  // P0 is selected before any click, which is why it appears in the expected sets. In the first
  // case Ctrl-clicking P2 gives P0 and P2, and the plain right-click on the unselected P4 then
  // replaces both with P4. In the last case the same right-click lands on P2, already selected, so
  // both stay. Shift extends from the last plain click: P1 up to P3.
  const Case cases[] = {
      {"unselected, no keys", {{2, Qt::ControlModifier}}, 4, {}, {"P4"}},
      {"unselected with Ctrl", {}, 3, Qt::ControlModifier, {"P0", "P3"}},
      {"unselected with Shift", {{1, {}}}, 3, Qt::ShiftModifier, {"P1", "P2", "P3"}},
      {"selected keeps the selection", {{2, Qt::ControlModifier}}, 2, {}, {"P0", "P2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClusteredView* view = showView();
    for (const auto& [position, modifiers] : c.clicks) click(personTile(view, position), modifiers);
    finish(view);
    ClusterItemWidget* tile = personTile(view, c.rightClicked);
    click(tile, c.modifiers, Qt::RightButton);
    finish(view);
    EXPECT_EQ(labels(view->controller()->selectedClusterIds().values()), c.selectedAfter);
    QMenu* menu = tile->flyout().openMenu();
    ASSERT_EQ(actionTexts(menu), (QStringList{QStringLiteral("合并"), QStringLiteral("删除")}));
    // Merging needs at least two persons, so a selection of one leaves the entry visible but
    // disabled, while deletion is available for any selection here.
    EXPECT_EQ(action(menu, QStringLiteral("合并"))->isEnabled(), c.selectedAfter.size() > 1);
    EXPECT_TRUE(action(menu, QStringLiteral("删除"))->isEnabled());
    tile->flyout().dismissIfOpen();
    // Each case builds its own view, so a selection left by one case cannot become the starting
    // point of the next.
    delete view;
    flushDeletes();
  }
}

TEST_F(ClusterItemWidgetTest, PersonConfirmationsCountTheSelectionAndConfirmingEdits) {
  ClusteredView* view = showView();
  click(personTile(view, 5), {}, Qt::RightButton);
  finish(view);
  action(personTile(view, 5)->flyout().openMenu(), QStringLiteral("删除"))->trigger();
  settle();
  EXPECT_EQ(dialogTitle(), QStringLiteral("确认删除"));
  EXPECT_EQ(dialogText(), QStringLiteral("确定要删除选中的 1 个人物吗？删除后无法撤销。"));
  press(QStringLiteral("再想想"), view);
  EXPECT_EQ(view->controller()->clusters().size(), 8u) << "declining deletes nothing";

  // P5 is still selected after the declined deletion, so this Ctrl-click makes the selection P5
  // and P6. The right-click that follows hits a selected tile and keeps both, which gives the 2 in
  // the merge dialog's text.
  click(personTile(view, 6), Qt::ControlModifier);
  click(personTile(view, 6), {}, Qt::RightButton);
  finish(view);
  action(personTile(view, 6)->flyout().openMenu(), QStringLiteral("合并"))->trigger();
  settle();
  EXPECT_EQ(dialogTitle(), QStringLiteral("确认合并"));
  EXPECT_EQ(dialogText(), QStringLiteral("确定要合并选中的 2 个人物吗？合并后无法撤销。"));
  press(QStringLiteral("确定"), view);
  EXPECT_EQ(view->controller()->clusters().size(), 7u);
  // The view's count of 7 could come from memory alone; this reads the table to show that the
  // merged person's row is gone too.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters WHERE id = %1").arg(personIds[6])), 0)
      << "P6 went into P5, which has more photos";
  EXPECT_TRUE(infoBars().contains(QStringLiteral("合并成功|已合并 2 个人物")));
  EXPECT_EQ(view->personList()->title()->text(), QStringLiteral("人物 (7)"));
}

TEST_F(ClusterItemWidgetTest, SuspectedMenusUseSingularTextsForOneAndPluralForSeveral) {
  // The text `one` is empty where `enabledForOne` is false: such an entry opens no dialog with a
  // single cluster selected, so the loop skips it before that text would be compared.
  struct Item {
    QString text;
    QString title;
    QString one;
    QString two;
    bool enabledForOne;
  };
  const Item items[] = {
      {QStringLiteral("合并"), QStringLiteral("确认合并"), QString(), QStringLiteral("确定要合并选中的 2 个疑似分类吗？合并后无法撤销。"), false},
      {QStringLiteral("删除"), QStringLiteral("确认删除"), QStringLiteral("确定要删除该疑似分类吗？删除后无法撤销。"),
       QStringLiteral("确定要删除选中的 2 个疑似分类吗？删除后无法撤销。"), true},
      {QStringLiteral("转为确定分类"), QStringLiteral("确认转为确定分类"), QStringLiteral("确定要将该疑似分类转为确定分类吗？"),
       QStringLiteral("确定要将选中的 2 个疑似分类转为确定分类吗？"), true},
      {QStringLiteral("合并后转为确定分类"), QStringLiteral("确认合并并转为确定分类"), QString(),
       QStringLiteral("确定要合并选中的 2 个疑似分类并转为确定分类吗？"), false},
  };
  ClusteredView* view = showView();
  click(view->personList()->suspectedEntry());
  finish(view);
  for (const bool several : {false, true}) {
    SCOPED_TRACE(several ? "two selected" : "one selected");
    ClusterItemWidget* first = view->suspectedList()->tileOf(isolatedIds[0]);
    ClusterItemWidget* second = view->suspectedList()->tileOf(isolatedIds[2]);
    // A plain click resets the selection to the first cluster at the start of both passes. With
    // one wanted, the right-click on the unselected second tile then replaces the first; with
    // several, Ctrl has already added the second, so the right-click keeps both.
    click(first);
    if (several) click(second, Qt::ControlModifier);
    click(second, {}, Qt::RightButton);
    finish(view);
    EXPECT_EQ(view->controller()->selectedClusterIds().size(), several ? 2u : 1u);
    QStringList texts;
    for (const Item& item : items) texts << item.text;
    EXPECT_EQ(actionTexts(second->flyout().openMenu()), texts);
    for (const Item& item : items) {
      SCOPED_TRACE(item.text.toStdString());
      // The entry is looked up anew for each item because triggering the previous one led to a
      // dialog and then to a newly opened menu. After a disabled entry the menu was never closed,
      // so the same lookup still finds it.
      QAction* entry = action(second->flyout().openMenu(), item.text);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->isEnabled(), several || item.enabledForOne);
      if (!entry->isEnabled()) continue;
      entry->trigger();
      settle();
      EXPECT_EQ(dialogTitle(), item.title);
      EXPECT_EQ(dialogText(), several ? item.two : item.one);
      // Declining keeps all three suspected clusters in place, so `first` and `second` can be used
      // again for the remaining items and for the second pass.
      press(QStringLiteral("再想想"), view);
      click(second, {}, Qt::RightButton);  // the selection stays; the menu opens again
      finish(view);
    }
    second->flyout().dismissIfOpen();
  }
  EXPECT_EQ(view->controller()->isolatedClusters().size(), 3u) << "nothing was confirmed";
}

TEST_F(ClusterItemWidgetTest, ConvertingASuspectedClusterMakesItAPerson) {
  ClusteredView* view = showView();
  click(view->personList()->suspectedEntry());
  finish(view);
  ClusterItemWidget* tile = view->suspectedList()->tileOf(isolatedIds[1]);
  click(tile, {}, Qt::RightButton);
  finish(view);
  action(tile->flyout().openMenu(), QStringLiteral("转为确定分类"))->trigger();
  settle();
  // Confirming has to change both lists: the count of suspected clusters goes from 3 to 2, and the
  // tile for the same id moves from the suspected list to the person list.
  press(QStringLiteral("确定"), view);
  EXPECT_EQ(view->controller()->isolatedClusters().size(), 2u);
  EXPECT_NE(view->personList()->tileOf(isolatedIds[1]), nullptr) << "listed among the persons now";
  EXPECT_EQ(view->suspectedList()->tileOf(isolatedIds[1]), nullptr);
  EXPECT_EQ(view->suspectedList()->title()->text(), QStringLiteral("疑似分类 (2)"));
}

TEST_F(ClusterItemWidgetTest, DropsAreRefusedOnTheShownPersonAndMoveUnclassifiedPhotosToAnother) {
  ClusteredView* view = showView();
  const std::int64_t photoOfP0 = imageOfCluster[personIds[0]];
  EXPECT_FALSE(dropPhotos(personTile(view, 0), {photoOfP0})) << "the shown person";
  EXPECT_FALSE(dropPhotos(personTile(view, 3), {})) << "nothing carried";

  // Showing the unclassified photos leaves no person shown, so the tile of P0, which refused a
  // drop above, accepts one now.
  click(view->personList()->unclassifiedEntry());
  finish(view);
  const std::vector<ImageModel> unclassified = view->controller()->clusterImages();
  ASSERT_EQ(unclassified.size(), 2u);
  EXPECT_TRUE(personTile(view, 0)->acceptsPhotos({unclassified[1].id})) << "with no person shown, every tile takes photos";
  // The second of the two unclassified photos is dropped, so U0.jpg must be the one that remains
  // and the count must fall from 2 to 1. The face row is checked as well, since the assignment to
  // a person is stored there as `cluster_id`.
  ASSERT_TRUE(dropPhotos(personTile(view, 3), {unclassified[1].id}));
  finish(view);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT cluster_id FROM fc_faces WHERE image_id = %1").arg(unclassified[1].id)), personIds[3]);
  EXPECT_EQ(imageNames(view->controller()->clusterImages()), std::vector<QString>{"U0.jpg"});
  EXPECT_EQ(view->controller()->unclassifiedImageCount(), 1);
  EXPECT_TRUE(uncaughtErrors.isEmpty());
}

TEST_F(ClusterItemWidgetTest, DroppingAPersonsPhotosOnAnotherPersonMovesThem) {
  addPhotosTo(personIds[0], QStringLiteral("p0_"), 2);
  ClusteredView* view = showView();
  const std::vector<ImageModel> photos = view->controller()->clusterImages();
  ASSERT_EQ(photos.size(), 3u);
  // Two of P0's three photos are carried, in reverse order and not adjacent, so the move has to go
  // by id. P4 ends with three faces, its own and the two moved, and P0 keeps one photo.
  ASSERT_TRUE(dropPhotos(personTile(view, 4), {photos[2].id, photos[0].id}));
  finish(view);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces WHERE cluster_id = %1").arg(personIds[4])), 3);
  EXPECT_EQ(view->controller()->clusterImages().size(), 1u);
  EXPECT_TRUE(personTile(view, 4)->isDropHovered() == false);
}

TEST_F(ClusterItemWidgetTest, ACoverFaceShowsTheAvatarWithItsCountAndNoCoverShowsTheIconCircle) {
  const std::int64_t face = queryInt(QStringLiteral("SELECT id FROM fc_faces WHERE cluster_id = %1").arg(personIds[1]));
  // Representative faces are set before the view is created, so the tiles are built with their
  // covers from the start.
  setRepresentativeFace(personIds[1], face);
  const std::int64_t isolatedFace = queryInt(QStringLiteral("SELECT id FROM fc_faces WHERE cluster_id = %1").arg(isolatedIds[0]));
  setRepresentativeFace(isolatedIds[0], isolatedFace);
  ClusteredView* view = showView();

  ClusterItemWidget* covered = personTile(view, 1);
  ASSERT_NE(covered->avatar(), nullptr);
  EXPECT_EQ(covered->coverPlaceholder(), nullptr);
  ASSERT_NE(covered->countBadge(), nullptr);
  EXPECT_EQ(covered->countBadge()->text(), QStringLiteral("70"));
  EXPECT_EQ(covered->avatar()->size(), QSize(60, 60));

  ClusterItemWidget* bare = personTile(view, 2);
  EXPECT_EQ(bare->avatar(), nullptr);
  EXPECT_NE(bare->coverPlaceholder(), nullptr);
  EXPECT_EQ(bare->countBadge(), nullptr) << "no count without a cover";

  click(view->personList()->suspectedEntry());
  finish(view);
  ClusterItemWidget* round = view->suspectedList()->tileOf(isolatedIds[0]);
  ASSERT_NE(round->avatar(), nullptr);
  // A suspected cluster shows no count even with a cover; the badge seen on the covered person
  // above depends on the kind of tile as well as on the cover.
  EXPECT_EQ(round->countBadge(), nullptr);
}

TEST_F(ClusterItemWidgetTest, TheNameLineRenamesOnEnterAndABlankNameLeavesThePersonUnnamed) {
  ClusteredView* view = showView();
  EditableClusterNameWidget* line = personTile(view, 2)->nameLine();
  EXPECT_EQ(line->text(), QStringLiteral("P2"));

  struct Case {
    QString typed;
    std::optional<QString> stored;
    QString shown;
  };
  // The cases run in order on the same person, so the empty input clears the name stored by the
  // first. Surrounding spaces are trimmed before storing, and an empty name is stored as NULL and
  // shown as a label made from the cluster's id.
  const Case cases[] = {
      {QStringLiteral("  小明 "), QStringLiteral("小明"), QStringLiteral("小明")},
      {QString(), std::nullopt, QStringLiteral("人物 #%1").arg(personIds[2])},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QTest::mouseClick(line->label(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(line->isEditing());
    line->field()->setText(c.typed);
    QTest::keyClick(line->field(), Qt::Key_Return);
    // Editing must end at the key press itself, before finish(view) and the check of the stored
    // name.
    EXPECT_FALSE(line->isEditing());
    finish(view);
    EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_clusters WHERE id = %1").arg(personIds[2])), c.stored);
    EXPECT_EQ(line->text(), c.shown) << "the announced name replaces what was typed";
  }
}

TEST_F(ClusterItemWidgetTest, LeavingTheFieldSubmitsOnceAndAnnouncementsForOthersAreIgnored) {
  int renames = 0;
  std::optional<QString> lastName;
  // The callback captures the two locals by reference and completes without suspending, so no
  // coroutine is left running that could touch them after the test ends. It announces nothing, so
  // any rename event the line sees comes from the explicit emits below.
  auto rename = [&](std::int64_t, std::optional<QString> name) -> QCoro::Task<> {
    ++renames;
    lastName = std::move(name);
    co_return;
  };
  QWidget host;
  auto* other = new QLineEdit(&host);
  // `host` is the parent of both children and deletes them when it leaves scope, so neither is
  // deleted by hand.
  auto* line = new EditableClusterNameWidget(7, std::nullopt, rename, 12, events, {}, &host);
  line->setGeometry(0, 30, 120, 20);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  EXPECT_EQ(line->text(), QStringLiteral("人物 #7"));

  line->startEditing();
  line->field()->setText(QStringLiteral("甲"));
  QTest::mouseClick(other, Qt::LeftButton);  // a press elsewhere, then the focus leaves too
  other->setFocus();
  settle();
  EXPECT_FALSE(line->isEditing());
  // The press outside and the loss of focus can each end the editing; a count of 1 shows that only
  // one of them submitted.
  EXPECT_EQ(renames, 1);
  EXPECT_EQ(lastName, std::optional<QString>(QStringLiteral("甲")));

  QVariantMap elsewhere{{QStringLiteral("clusterId"), 8}, {QStringLiteral("newName"), QStringLiteral("乙")}};
  events.emit(QStringLiteral("fc_cluster_renamed"), elsewhere);
  EXPECT_EQ(line->text(), QStringLiteral("甲"));
  // An invalid QVariant as the new name means that the name was removed, so the line for cluster 7
  // falls back to its id label. The event for cluster 8 above must leave the text alone.
  QVariantMap mine{{QStringLiteral("clusterId"), 7}, {QStringLiteral("newName"), QVariant()}};
  events.emit(QStringLiteral("fc_cluster_renamed"), mine);
  EXPECT_EQ(line->text(), QStringLiteral("人物 #7"));

  // While typing, neither an announcement nor the parent's rebuild replaces the text.
  line->startEditing();
  line->field()->setText(QStringLiteral("丙"));
  mine[QStringLiteral("newName")] = QStringLiteral("丁");
  events.emit(QStringLiteral("fc_cluster_renamed"), mine);
  line->setCluster(7, QStringLiteral("戊"));
  EXPECT_EQ(line->text(), QStringLiteral("丙"));
  QTest::keyClick(line->field(), Qt::Key_Enter);
  // The second rename comes from the keypad's Enter, which submits as Return does; the
  // announcements and setCluster() add nothing to the count.
  EXPECT_EQ(renames, 2);
}

TEST_F(ClusterItemWidgetTest, TilesLookShownSelectedOrDropTargetFromTheControllersState) {
  ClusteredView* view = showView();
  click(personTile(view, 2), Qt::ControlModifier);
  finish(view);
  using Look = ClusterItemWidget::Look;
  // P0 and P2 are both selected after the Ctrl-click, but P2 was clicked last and is the one
  // shown. Its tile reports `shown` rather than `selected`, so being shown takes precedence.
  EXPECT_EQ(personTile(view, 2)->look(), Look::shown);
  EXPECT_EQ(personTile(view, 0)->look(), Look::selected);
  EXPECT_EQ(personTile(view, 1)->look(), Look::plain);

  // QDragEnterEvent keeps only a raw pointer to the mime data, so `mime` must outlive the event.
  // The photo belongs to the shown P2 and the target is P1, a different person, so the tile can
  // accept it.
  std::unique_ptr<QMimeData> mime = fcPhotoIdsMimeData({imageOfCluster[personIds[2]]});
  ClusterItemWidget* target = personTile(view, 1);
  QDragEnterEvent enter(target->rect().center(), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_EQ(target->look(), Look::dropTarget);
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(target, &leave);
  // Leaving without a drop must return the tile to the look it had before the drag, which for the
  // unselected P1 is `plain`.
  EXPECT_EQ(target->look(), Look::plain);
}

}  // namespace
}  // namespace fc_test
