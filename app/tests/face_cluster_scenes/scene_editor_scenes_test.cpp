// The scene editor's group list: loading, clicks with the keys held, merging, deleting, adding, renaming,
// dropping photos onto groups and re-splitting, against the test database.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include "face_cluster_scenes/scene_editor_fixture.h"
#include "face_cluster/page/component/fc_create_scene_dialog.h"
#include "support/database_hold.h"

namespace fc_scenes_test {
namespace {

// Drives the group list of an FcEditScenesDialog with mouse clicks, drag events and direct calls
// to its coroutines. Results are checked in the dialog's rows and selection, in rows read back
// from the database, and in the bars and events the fixture gathers. Groups are written before the
// editor opens, because the editor loads them then. An action that asks for confirmation is
// started as a task, answered in its dialog and only then run to its end; assertions on stored
// data come after that. Failure tests break the schema with triggers or a dropped table instead of
// using a fake database.
void clickItem(FcEditScenesDialog* editor, std::int64_t sceneId, Qt::KeyboardModifiers modifiers = {}) {
  QWidget* item = editor->sceneList()->item(sceneId);
  // A fatal assertion leaves only the function it stands in, which must return void. If the item
  // is missing, the click is skipped but the calling test goes on.
  ASSERT_NE(item, nullptr);
  QTest::mouseClick(item, Qt::LeftButton, modifiers, QPoint(10, 10));
}

TEST_F(SceneEditorTest, AProjectWithoutGroupsOffersToAddOneAndTheFirstIsSceneOne) {
  openEditor();
  ASSERT_TRUE(editor->sceneRows().has_value());
  EXPECT_TRUE(editor->sceneRows()->empty());
  EXPECT_TRUE(editor->titleCount()->text() == QStringLiteral("共 0 个"));

  // The task is kept unfinished while its dialog is open. It can end only after the create button
  // is clicked, so run() comes after the click; before it, there would be no answer to wait for.
  QCoro::Task<> creating = editor->showCreateSceneDialog();
  FcCreateSceneDialog* dialog = awaitContent<FcCreateSceneDialog>("no create dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->nameField()->placeholderText(), QStringLiteral("可选，留空使用默认名称"));
  // Three spaces count as no name: the stored group gets the default name, just as the placeholder
  // promises for an empty field.
  QTest::keyClicks(dialog->nameField(), QStringLiteral("   "));
  QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
  run(std::move(creating));

  ASSERT_EQ(editor->sceneRows()->size(), 1u);
  const FcSceneClusterRow& row = editor->sceneRows()->front();
  EXPECT_EQ(row.scene.name, QStringLiteral("场景一"));
  EXPECT_EQ(editor->sceneSelection().order, std::vector<std::int64_t>{row.scene.id});
  EXPECT_EQ(editor->activeSceneId(), row.scene.id);
  EXPECT_EQ(editor->photoMessage()->text(), QStringLiteral("该场景没有任何照片"));
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("已新建场景/可在右侧拖入或复制照片")}));
  EXPECT_EQ(announcements(), (std::vector<QString>{QStringLiteral("fc_project_updated")}));
}

TEST_F(SceneEditorTest, ANamedNewGroupGoesLastWithItsName) {
  addGroup(QStringLiteral("甲"), 0, 1);
  openEditor();
  run(editor->createSceneClusterWithOptionalName(QStringLiteral("夜景")));
  ASSERT_EQ(editor->sceneRows()->size(), 2u);
  EXPECT_EQ(editor->sceneRows()->back().scene.name, QStringLiteral("夜景"));
  EXPECT_EQ(editor->activeSceneId(), editor->sceneRows()->back().scene.id);
  // The anchor is a position counted from 0, not a group id: the new group is the second of two
  // rows, so 1.
  EXPECT_EQ(editor->sceneSelection().anchor, 1);
}

TEST_F(SceneEditorTest, MergingKeepsTheFirstOfTheLargestGroupsAndSelectsItAlone) {
  const std::int64_t small = addGroup(QStringLiteral("小"), 0, 3);
  const std::int64_t first = addGroup(QStringLiteral("大一"), 1, 10);
  const std::int64_t second = addGroup(QStringLiteral("大二"), 2, 10);
  link(photoIds[0], first);  // a photo in two of the merged groups is linked once afterwards
  openEditor();
  // No plain click comes first, so the Shift range starts at the anchor the editor opened with,
  // position 0. The click on position 2 therefore selects positions 0 to 2, all three groups.
  clickItem(editor, second, Qt::ShiftModifier);
  EXPECT_EQ(editor->sceneSelection().order, (std::vector<std::int64_t>{small, first, second}));

  QCoro::Task<> merging = editor->confirmMergeSelectedScenes();
  EXPECT_TRUE(dialogText().contains(QStringLiteral("确定要合并选中的 3 个场景吗？照片与场景的关联会合并到其中照片数最多的场景。")));
  pressInDialog(QStringLiteral("确定"));
  run(std::move(merging));
  awaitBar("the confirmed operation did not finish");

  EXPECT_EQ(rowIds(), std::vector<std::int64_t>{first});
  // The groups start with 3 + 10 + 10 = 23 different photos. The extra link puts photo 0 in two of
  // them, which makes 24 links, yet the merged group must hold 23.
  EXPECT_EQ(groupPhotos(first).size(), 23u);
  EXPECT_EQ(editor->sceneSelection().order, std::vector<std::int64_t>{first});
  EXPECT_EQ(editor->activeSceneId(), first);
  EXPECT_EQ(editor->sceneImages().size(), 23u);
  // The confirmation counts the 3 selected groups, while this bar counts the 2 that were merged
  // away; the kept group is not included.
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("合并成功/已合并 2 个场景")}));
}

TEST_F(SceneEditorTest, TheMergeEntryIsEnabledOnlyWithSeveralGroupsSelected) {
  const std::int64_t a = addGroup(QStringLiteral("甲"), 0, 1);
  const std::int64_t b = addGroup(QStringLiteral("乙"), 1, 1);
  openEditor();
  // Opens the context menu on one group and reports whether its merge entry is enabled. The flag
  // starts as false, so a menu without that entry also reads as disabled. The menu is dismissed
  // before returning so that the next call looks at a menu of its own.
  const auto mergeEnabled = [&](std::int64_t id, Qt::KeyboardModifiers modifiers) {
    run(editor->contextClickScene(id, modifiers, editor->mapToGlobal(QPoint(20, 20))));
    QMenu* menu = editor->sceneMenu().openMenu();
    EXPECT_NE(menu, nullptr);
    bool enabled = false;
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("合并")) enabled = action->isEnabled();
    }
    editor->sceneMenu().dismissIfOpen();
    return enabled;
  };
  // The three calls build on each other and can't be reordered: the first leaves only b selected,
  // Control then adds a to make two, and the last finds a already selected and keeps both.
  EXPECT_FALSE(mergeEnabled(b, {})) << "a right click on an unselected group selects it alone";
  EXPECT_EQ(editor->sceneSelection().order, std::vector<std::int64_t>{b});
  EXPECT_TRUE(mergeEnabled(a, Qt::ControlModifier)) << "Control adds the group";
  EXPECT_TRUE(mergeEnabled(a, {})) << "a right click on a selected group keeps the selection";
}

// One deletion from a list of three groups. The bar is written as title, slash, content, the form
// barTexts() returns.
struct DeleteCase {
  const char* name;
  std::vector<int> deleted;  // positions
  std::size_t remaining;
  QString bar;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DeleteCase. Without it, a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

class SceneEditorDeleteTest : public SceneEditorTest, public testing::WithParamInterface<DeleteCase> {};

TEST_P(SceneEditorDeleteTest, DeletingGroupsKeepsThePhotosAndSelectsTheFirstGroupLeft) {
  const DeleteCase& c = GetParam();
  // The groups get 1 + 2 + 1 = 4 photos, which is the count expected in fc_images after either
  // deletion.
  const std::vector<std::int64_t> groups{addGroup(QStringLiteral("甲"), 0, 1), addGroup(QStringLiteral("乙"), 1, 2),
                                         addGroup(QStringLiteral("丙"), 2, 1)};
  openEditor();
  // The first group gets a plain click, which replaces the selection made on opening; the others
  // are added with Control. With Control on the first click too, position 0 would be deselected,
  // since it is already selected. For {0, 2} this leaves exactly positions 0 and 2 selected.
  clickItem(editor, groups[static_cast<std::size_t>(c.deleted.front())]);
  for (std::size_t i = 1; i < c.deleted.size(); ++i) {
    clickItem(editor, groups[static_cast<std::size_t>(c.deleted[i])], Qt::ControlModifier);
  }
  QCoro::Task<> deleting = editor->confirmDeleteSelectedScenes();
  EXPECT_TRUE(dialogText().contains(
      QStringLiteral("将删除 %1 个场景及其与照片的关联，不会删除照片文件。删除后无法撤销。").arg(c.deleted.size())));
  pressInDialog(QStringLiteral("确定"));
  run(std::move(deleting));
  awaitBar("the confirmed operation did not finish");

  EXPECT_EQ(rowIds().size(), c.remaining);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images WHERE is_deleted = 0")), 4) << "photos stay";
  EXPECT_EQ(barTexts(), (std::vector<QString>{c.bar}));
  // The two outcomes need separate checks: with no group left there is no first row to compare
  // with, and calling front() on the empty list would be undefined.
  if (c.remaining == 0) {
    EXPECT_TRUE(editor->sceneSelection().order.empty());
    EXPECT_TRUE(editor->sceneImages().empty());
  } else {
    EXPECT_EQ(editor->sceneSelection().order, std::vector<std::int64_t>{rowIds().front()});
  }
}

// The last argument turns the case name into part of the test name, so each name must be unique
// and hold only characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Deletes, SceneEditorDeleteTest,
                         testing::Values(DeleteCase{"Some", {0, 2}, 1, QStringLiteral("删除成功/已删除 2 个场景")},
                                         DeleteCase{"All", {0, 1, 2}, 0, QStringLiteral("删除成功/已删除全部场景")}),
                         [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST_F(SceneEditorTest, ClicksSelectGroupsAsTheKeysSay) {
  std::vector<std::int64_t> groups;
  for (int i = 0; i < 6; ++i) groups.push_back(addGroup(QStringLiteral("组%1").arg(i), i, 1));
  openEditor();

  // Starting from group 0 selected, the clicks give {0, 3}, then {3}. The third click would empty
  // the selection, so it falls back to {0}, and the fourth does the same with group 0 itself.
  clickItem(editor, groups[3], Qt::ControlModifier);
  clickItem(editor, groups[0], Qt::ControlModifier);
  clickItem(editor, groups[3], Qt::ControlModifier);
  clickItem(editor, groups[0], Qt::ControlModifier);
  EXPECT_EQ(editor->sceneSelection().order, std::vector<std::int64_t>{groups[0]})
      << "deselecting the only group leaves the first group selected";

  // The plain click sets both the anchor and the active group to position 5. The Shift click on
  // position 2 then selects 2 to 5 in list order, not click order, and moves neither of the two.
  clickItem(editor, groups[5]);
  clickItem(editor, groups[2], Qt::ShiftModifier);
  EXPECT_EQ(editor->sceneSelection().order, (std::vector<std::int64_t>{groups[2], groups[3], groups[4], groups[5]}));
  EXPECT_EQ(editor->activeSceneId(), groups[5]);
  EXPECT_EQ(editor->sceneSelection().anchor, 5);
  // The photos of the active group are loaded after the click returns, so sceneImages() may be
  // read only once the editor has settled.
  settleEditor();
  EXPECT_EQ(editor->sceneImages().front().id, groupPhotos(groups[5]).front()) << "the active group's photos show";
  EXPECT_TRUE(editor->sceneList()->item(groups[5])->isActiveMark());
  // Selected and active are separate marks: group 2 is in the range but does not supply the photos
  // on show.
  EXPECT_TRUE(editor->sceneList()->item(groups[2])->isSelectedMark());
  EXPECT_FALSE(editor->sceneList()->item(groups[2])->isActiveMark());
  EXPECT_EQ(editor->sceneChip()->text(), QStringLiteral("已选 4 个场景"));
}

// One submitted name and its effect. Writing and announcing are independent: a blank or absent
// name is announced without a write, the same name causes neither, and a new name causes both.
struct RenameCase {
  const char* name;
  std::optional<QString> typed;
  QString stored;
  std::optional<QString> announced;  // none: no announcement
};

void PrintTo(const RenameCase& c, std::ostream* out) { *out << c.name; }

class SceneEditorRenameTest : public SceneEditorTest, public testing::WithParamInterface<RenameCase> {};

TEST_P(SceneEditorRenameTest, OnlyAChangedNameIsWrittenAndTheStoredNameIsAnnounced) {
  const RenameCase& c = GetParam();
  const std::int64_t scene = addGroup(QStringLiteral("海边"), 0, 1);
  openEditor();
  // Declared before the subscription because the handler writes to it by reference, and locals are
  // destroyed in reverse order.
  std::vector<QVariantMap> renamed;
  EventSubscription listening = events.on(QStringLiteral("fc_scene_cluster_renamed"),
                                          [&](const QVariant& value) { renamed.push_back(value.toMap()); });
  const std::int64_t before = queryInt(QStringLiteral("SELECT updated_at FROM fc_scene_clusters WHERE id = %1").arg(scene));
  // Moves the clock between the group's creation and the rename. Without this step a write could
  // store the same updated_at as before and look like no write at all.
  clock()->advanceBy(1000);
  run(editor->handleSceneRename(scene, c.typed));
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_scene_clusters WHERE id = %1").arg(scene)), c.stored);
  EXPECT_EQ(editor->sceneRows()->front().scene.name, c.stored);
  if (c.announced) {
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].value(QStringLiteral("sceneClusterId")).toLongLong(), scene);
    EXPECT_EQ(renamed[0].value(QStringLiteral("newName")).toString(), *c.announced);
  } else {
    EXPECT_TRUE(renamed.empty());
  }
  // Derived from the seeded name, so the timestamp check works both ways: it must change for the
  // new name and must stay the same for the other three cases.
  const bool written = c.stored != QStringLiteral("海边");
  EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM fc_scene_clusters WHERE id = %1").arg(scene)) != before, written);
  EXPECT_TRUE(announcements().empty()) << "a rename announces no project change";
}

INSTANTIATE_TEST_SUITE_P(
    Renames, SceneEditorRenameTest,
    testing::Values(RenameCase{"Absent", std::nullopt, QStringLiteral("海边"), QStringLiteral("海边")},
                    RenameCase{"Blank", QStringLiteral("   "), QStringLiteral("海边"), QStringLiteral("海边")},
                    RenameCase{"Same", QStringLiteral(" 海边 "), QStringLiteral("海边"), std::nullopt},
                    RenameCase{"New", QStringLiteral(" 山顶 "), QStringLiteral("山顶"), QStringLiteral("山顶")}),
    [](const testing::TestParamInfo<RenameCase>& info) { return std::string(info.param.name); });

TEST_F(SceneEditorTest, PhotosDroppedOnAnotherGroupMoveThereButTheActiveGroupRefusesThem) {
  const std::int64_t a = addGroup(QStringLiteral("甲"), 0, 3);
  const std::int64_t b = addGroup(QStringLiteral("乙"), 1, 1);
  openEditor();
  // These clicks make a active while b stays selected: {a}, then {a, b}, then {b}, then {b, a}. A
  // plain click on a would leave b unselected, and the case of a selected but inactive target
  // would not be covered.
  clickItem(editor, b, Qt::ControlModifier);
  clickItem(editor, a, Qt::ControlModifier);
  clickItem(editor, a, Qt::ControlModifier);
  settleEditor();
  ASSERT_EQ(editor->activeSceneId(), a);
  // addGroup hands out photos in sequence, so a holds photos 0 to 2 and b holds photo 3. Dragging
  // 0 and 1 leaves just photo 2 in a.
  const std::vector<std::int64_t> dragged{photoIds[0], photoIds[1]};
  EXPECT_FALSE(editor->acceptsDrop(a, dragged));
  // A drag without photo ids is refused even by a group that would otherwise take it.
  EXPECT_FALSE(editor->acceptsDrop(b, {}));
  EXPECT_TRUE(editor->acceptsDrop(b, dragged)) << "a selected group that is not active takes them";

  // The drag events keep only a pointer to this data, so it must outlive them. sendEvent delivers
  // directly and returns after handling, which lets the highlight be checked on the next line.
  QMimeData data;
  data.setData(QString::fromLatin1(kFcSceneImageIdsMime), fcEncodeSceneImageIds(dragged));
  FcSceneListItem* active = editor->sceneList()->item(a);
  QDragEnterEvent enterActive(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(active, &enterActive);
  EXPECT_FALSE(active->isDropHighlighted()) << "the active group shows no drop highlight";
  FcSceneListItem* target = editor->sceneList()->item(b);
  QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(target->isDropHighlighted());
  QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(target, &drop);
  // The drop handler returns before the move has been stored; the bar marks its end, so the links
  // are read only after it.
  awaitBar("the drop did not move the photos");
  EXPECT_EQ(groupPhotos(a), std::vector<std::int64_t>{photoIds[2]});
  EXPECT_EQ(groupPhotos(b), (std::vector<std::int64_t>{photoIds[0], photoIds[1], photoIds[3]}));
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("移动成功/已将 2 张照片移动到 乙")}));
  EXPECT_EQ(announcements(), (std::vector<QString>{QStringLiteral("fc_project_updated"), QStringLiteral("fc_project_cover_updated")}));
}

TEST_F(SceneEditorTest, ReSplitClosesTheEditorBeforeTheSplitStarts) {
  addGroup(QStringLiteral("甲"), 0, 1);
  bool editorOpenAtResplit = true;
  int resplits = 0;
  openEditor([&]() -> QCoro::Task<> {
    // Looked up inside the callback because the order is what matters: after the callback, a
    // closed editor would no longer show whether it closed before or after the split began.
    editorOpenAtResplit = openContent<FcEditScenesDialog>() != nullptr;
    ++resplits;
    co_return;
  });
  QTest::mouseClick(editor->resplitButton(), Qt::LeftButton);
  pumpUntil([&] { return resplits == 1; }, "the re-split did not run");
  EXPECT_FALSE(editorOpenAtResplit);
  // The dialog has closed itself, so the fixture's pointer to it is cleared.
  editor = nullptr;
}

TEST_F(SceneEditorTest, AnEditorClosedWhileItsGroupsAreReadIgnoresTheLateAnswer) {
  addGroup(QStringLiteral("甲"), 0, 2);
  // Taken after addGroup, whose write needs a database that answers. From here until release() the
  // editor's read stays pending.
  test_support::DatabaseHold hold(database());
  FcEditScenesContext context{database(), events, view, clock()};
  QCoro::Task<> editing = FcEditScenesDialog::show(window.get(), context, projectId, {});
  FcEditScenesDialog* closing = openContent<FcEditScenesDialog>();
  ASSERT_NE(closing, nullptr);
  EXPECT_FALSE(closing->sceneRows().has_value()) << "still reading";
  QTest::mouseClick(closing->closeButton(), Qt::LeftButton);
  await(std::move(editing));
  // Deferred deletions are delivered by asking for that event type explicitly. The closed dialog
  // has to be destroyed before the hold ends, so that the answer arrives for an editor that no
  // longer exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  hold.release();
  // The database answers in order: once this read is back, the editor's read has been answered too.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_scene_clusters")), 1);
  // Delivers whatever the late answer has posted, so a reaction to it would show up in the two
  // checks below.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(openDialogs(), 0);
  EXPECT_TRUE(view.bars.empty());
}

TEST_F(SceneEditorTest, FailedWritesAreReportedAndLeaveTheListAsItWas) {
  const std::int64_t a = addGroup(QStringLiteral("甲"), 0, 2);
  const std::int64_t b = addGroup(QStringLiteral("乙"), 1, 1);
  openEditor();
  // The triggers make SQLite abort the inserts while reads still work. They are created after the
  // groups, since addGroup inserts into these tables as well.
  exec(QStringLiteral("CREATE TRIGGER refuse_groups BEFORE INSERT ON fc_scene_clusters BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  exec(QStringLiteral("CREATE TRIGGER refuse_links BEFORE INSERT ON fc_image_scenes BEGIN SELECT RAISE(ABORT, 'refused'); END"));

  // Creating a group runs into the first trigger and moving a photo into the second, so the two
  // bars appear in this order.
  run(editor->createSceneClusterWithOptionalName(std::nullopt));
  run(editor->moveImagesToScene({photoIds[0]}, b));
  ASSERT_EQ(view.bars.size(), 2u);
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Error);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("错误"));
  EXPECT_TRUE(view.bars[0].content.contains(QStringLiteral("refused")));
  EXPECT_EQ(view.bars[1].title, QStringLiteral("错误"));
  EXPECT_TRUE(view.bars[1].content.startsWith(QStringLiteral("移动失败: ")));
  EXPECT_EQ(rowIds(), (std::vector<std::int64_t>{a, b}));
  EXPECT_EQ(groupPhotos(a), (std::vector<std::int64_t>{photoIds[0], photoIds[1]})) << "the failed move wrote nothing";
  EXPECT_TRUE(announcements().empty());
}

TEST_F(SceneEditorTest, AFailedRenameAnnouncesTheOldNameWithoutAMessage) {
  const std::int64_t scene = addGroup(QStringLiteral("海边"), 0, 1);
  openEditor();
  // A rename updates an existing row, so this trigger stands before UPDATE where the previous test
  // blocks INSERT.
  exec(QStringLiteral("CREATE TRIGGER refuse_names BEFORE UPDATE ON fc_scene_clusters BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  std::vector<QString> announced;
  EventSubscription listening = events.on(QStringLiteral("fc_scene_cluster_renamed"), [&](const QVariant& value) {
    announced.push_back(value.toMap().value(QStringLiteral("newName")).toString());
  });
  run(editor->handleSceneRename(scene, QStringLiteral("山顶")));
  EXPECT_EQ(announced, std::vector<QString>{QStringLiteral("海边")});
  EXPECT_EQ(editor->sceneRows()->front().scene.name, QStringLiteral("海边"));
  EXPECT_TRUE(view.bars.empty());
}

TEST_F(SceneEditorTest, AFailedFirstLoadShowsItsTextInRed) {
  // Must happen before the editor opens, so that its very first load fails. The groups' own table
  // stays intact.
  exec(QStringLiteral("DROP TABLE fc_image_scenes"));
  openEditor();
  ASSERT_TRUE(editor->loadError().has_value());
  // No value means the groups were never loaded, unlike the empty list that a project without
  // groups gives.
  EXPECT_FALSE(editor->sceneRows().has_value());
  EXPECT_EQ(editor->bodyMessage()->text(), *editor->loadError());
  EXPECT_TRUE(editor->titleCount()->isHidden());
}

}  // namespace
}  // namespace fc_scenes_test
