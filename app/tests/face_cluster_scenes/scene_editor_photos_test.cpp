// The scene editor's photo panel and its tiles: clicks with the keys held, select-all, clicks on empty
// space, what a drag carries, right clicks, the photo menu's move, copy and delete, the copy dialog and
// the hover preview.
#include <gtest/gtest.h>

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>

#include "face_cluster_scenes/scene_editor_fixture.h"
#include "face_cluster/page/component/fc_copy_to_scenes_dialog.h"

namespace fc_scenes_test {
namespace {

// Photos are addressed by their position in the shown group. shown() reads the editor's current
// list, so the id it gives for a position can change after a reload.
class SceneEditorPhotoTest : public SceneEditorTest {
 protected:
  FcScenePhotoGrid* grid() const { return editor->photoGrid(); }
  void clickPhoto(int position, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(grid()->viewport(), button, modifiers, grid()->photoRect(position).center());
    QCoreApplication::sendPostedEvents();
  }
  // The ids come in the order of selection, not of display, and the tests below compare that
  // order.
  std::vector<std::int64_t> selected() const { return editor->selectedImageIds().values(); }
  std::int64_t shown(int position) const { return editor->sceneImages().at(static_cast<std::size_t>(position)).id; }
};

TEST_F(SceneEditorPhotoTest, ClicksSelectPhotosAsTheKeysSay) {
  addGroup(QStringLiteral("甲"), 0, 6);
  openEditor();
  clickPhoto(3, Qt::ShiftModifier);
  EXPECT_EQ(selected(), std::vector<std::int64_t>{shown(3)}) << "Shift without an anchor acts as a plain click";
  clickPhoto(0, Qt::ControlModifier);
  // The Control click set the anchor to 0, so the range is 0 to 5. Photos 3 and 0 keep their
  // places at the front and only 1, 2, 4 and 5 are appended, in position order.
  clickPhoto(5, Qt::ShiftModifier);
  EXPECT_EQ(selected(), (std::vector<std::int64_t>{shown(3), shown(0), shown(1), shown(2), shown(4), shown(5)}))
      << "the range joins what was selected";
  EXPECT_EQ(editor->lastSelectedIndex(), 5);
  clickPhoto(4, Qt::ControlModifier);
  EXPECT_EQ(selected(), (std::vector<std::int64_t>{shown(3), shown(0), shown(1), shown(2), shown(5)}))
      << "Control on a selected photo removes it";
  clickPhoto(2);
  EXPECT_EQ(selected(), std::vector<std::int64_t>{shown(2)});
  EXPECT_EQ(editor->photoChip()->text(), QStringLiteral("已选 1 张"));
}

TEST_F(SceneEditorPhotoTest, ControlASelectsEveryPhotoAndAClickOnEmptySpaceClearsThem) {
  addGroup(QStringLiteral("甲"), 0, 3);
  openEditor();
  // With three photos the tiles do not reach the bottom right corner, so a point 5 pixels inside
  // it hits empty space.
  const QPoint empty(grid()->viewport()->width() - 5, grid()->viewport()->height() - 5);
  // The first click on empty space comes with nothing selected and must leave it that way.
  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, empty);
  QCoreApplication::processEvents();
  EXPECT_TRUE(selected().empty());
  EXPECT_TRUE(editor->photoChip()->isHidden());

  clickPhoto(0);
  QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selected(), (std::vector<std::int64_t>{shown(0), shown(1), shown(2)}));
  EXPECT_FALSE(editor->photoChip()->isHidden());
  EXPECT_EQ(editor->photoChip()->text(), QStringLiteral("已选 3 张"));
  EXPECT_EQ(editor->photoCount()->text(), QStringLiteral("共 3 张照片"));

  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, empty);
  // The selection is polled while events are pumped, so the clearing need not happen within the
  // click itself.
  pumpUntil([&] { return selected().empty(); }, "a click on empty space did not clear the selection");
  // The anchor goes with the selection, so a later Shift click has no stale range to extend.
  EXPECT_FALSE(editor->lastSelectedIndex().has_value());
}

TEST_F(SceneEditorPhotoTest, ADragCarriesTheSelectionOrTheUnselectedPhotoAlone) {
  addGroup(QStringLiteral("甲"), 0, 6);
  openEditor();
  // The photos are picked as 4, 0, 2, 1, 3, unlike the display order, so the payload shows which
  // of the two orders a drag uses.
  clickPhoto(4);
  clickPhoto(0, Qt::ControlModifier);
  clickPhoto(2, Qt::ControlModifier);
  clickPhoto(1, Qt::ControlModifier);
  clickPhoto(3, Qt::ControlModifier);
  const auto payload = [&](int position) {
    // prepareDrag() hands over the drag without starting it, so its data can be read with no drag
    // loop running.
    std::unique_ptr<QDrag> drag = grid()->prepareDrag(position);
    EXPECT_NE(drag, nullptr);
    return fcDecodeSceneImageIds(drag->mimeData()->data(QString::fromLatin1(kFcSceneImageIdsMime)));
  };
  EXPECT_EQ(payload(2), (std::vector<std::int64_t>{shown(4), shown(0), shown(2), shown(1), shown(3)}))
      << "a selected photo carries the whole selection in its order";
  EXPECT_EQ(FcScenePhotoGrid::dragBadgeText(5), QStringLiteral("5张"));
  // Photo 5 is outside the selection of five. Preparing this drag also replaces the selection, so
  // it has to follow the check on photo 2.
  EXPECT_EQ(payload(5), std::vector<std::int64_t>{shown(5)});
  EXPECT_EQ(selected(), std::vector<std::int64_t>{shown(5)}) << "the dragged photo becomes the only selection";
  EXPECT_EQ(editor->lastSelectedIndex(), 5);
}

TEST_F(SceneEditorPhotoTest, ARightClickSelectsAnUnselectedPhotoFirstAndKeepsASelection) {
  addGroup(QStringLiteral("甲"), 0, 3);
  openEditor();
  clickPhoto(0);
  clickPhoto(1, Qt::ControlModifier);
  clickPhoto(1, {}, Qt::RightButton);
  EXPECT_EQ(selected(), (std::vector<std::int64_t>{shown(0), shown(1)}));
  EXPECT_TRUE(grid()->flyout().isOpen());
  // The menu is closed before the next right click; otherwise the later isOpen() check could be
  // met by this first menu.
  grid()->flyout().dismissIfOpen();
  clickPhoto(2, {}, Qt::RightButton);
  EXPECT_EQ(selected(), std::vector<std::int64_t>{shown(2)});
  EXPECT_TRUE(grid()->flyout().isOpen());
  grid()->flyout().dismissIfOpen();
}

TEST_F(SceneEditorPhotoTest, WithASingleGroupThereIsNowhereToMoveOrCopy) {
  addGroup(QStringLiteral("甲"), 0, 2);
  openEditor();
  clickPhoto(0);
  const std::vector<MenuEntry> entries = editor->sceneImageMenuEntries();
  ASSERT_EQ(entries.size(), 3u);
  const auto* moveTo = std::get_if<MenuSubItem>(&entries[0]);
  ASSERT_NE(moveTo, nullptr);
  EXPECT_EQ(moveTo->text, QStringLiteral("移动到"));
  const std::vector<MenuEntry> targets = moveTo->entries();
  ASSERT_EQ(targets.size(), 1u);
  // The submenu holds a placeholder entry when there is no target, so it is never empty.
  EXPECT_EQ(std::get<MenuItem>(targets[0]).text, QStringLiteral("无其他场景"));
  EXPECT_EQ(std::get<MenuItem>(entries[1]).text, QStringLiteral("复制到…"));
  EXPECT_EQ(std::get<MenuItem>(entries[2]).text, QStringLiteral("删除"));
  // No dialog needs an answer here: the task ends by itself after showing the bar, so it can be
  // awaited directly.
  run(editor->showCopyToScenesDialog());
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("提示/没有其他场景可复制")}));
  EXPECT_EQ(openContent<FcCopyToScenesDialog>(), nullptr);
}

TEST_F(SceneEditorPhotoTest, CopyingAddsOnlyMissingLinksAndNamesTheGroupsInTheOrderTicked) {
  const std::int64_t source = addGroup(QStringLiteral("源"), 0, 2);
  const std::int64_t b = addGroup(QStringLiteral("乙"), 1, 0);
  const std::int64_t c = addGroup(QStringLiteral("丙"), 2, 0);
  // The first photo is already in 丙, so the copy has one link to add there and two in 乙.
  // groupPhotos() counts exactly one link per photo, so a duplicate would make the photo vanish
  // from the result.
  link(photoIds[0], c);
  openEditor();
  QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);

  // The task is held and not awaited yet, because it waits for the dialog that is answered below.
  QCoro::Task<> copying = editor->showCopyToScenesDialog();
  FcCopyToScenesDialog* dialog = awaitContent<FcCopyToScenesDialog>("no copy dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->copyButton()->isEnabled());
  // The source group is not offered, so row 0 is 乙 and row 1 is 丙. Ticking row 1 first gives {c,
  // b}, and the bar names the groups in that same order.
  QTest::mouseClick(dialog->rowButton(1), Qt::LeftButton);
  QTest::mouseClick(dialog->rowButton(0), Qt::LeftButton);
  EXPECT_EQ(dialog->chosenSceneIds(), (std::vector<std::int64_t>{c, b}));
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选 2 个"));
  QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
  run(std::move(copying));

  EXPECT_EQ(groupPhotos(b), (std::vector<std::int64_t>{photoIds[0], photoIds[1]}));
  EXPECT_EQ(groupPhotos(c), (std::vector<std::int64_t>{photoIds[0], photoIds[1]}));
  EXPECT_EQ(groupPhotos(source), (std::vector<std::int64_t>{photoIds[0], photoIds[1]})) << "the photos stay";
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("复制成功/已将 2 张照片复制到：丙、乙")}));
  EXPECT_EQ(announcements(), (std::vector<QString>{QStringLiteral("fc_project_updated"), QStringLiteral("fc_project_cover_updated")}));
  EXPECT_TRUE(selected().empty()) << "the reload clears the photo selection";
}

TEST_F(SceneEditorPhotoTest, TheCopyDialogTicksAllInListOrderAndSizesItsList) {
  addGroup(QStringLiteral("源"), 0, 1);
  std::vector<FcSceneClusterRow> candidates;
  // The dialog is built directly from these rows, so the ids 100 to 102 need no groups in the
  // database, and the editor is not opened at all.
  for (int i = 0; i < 3; ++i) candidates.push_back({FcSceneCluster{100 + i, projectId, QStringLiteral("候选"), i, 0, 0}, 0, {}});
  FcCopyToScenesDialog dialog(candidates);
  // The last row is ticked first so that select-all has to put the ids back into list order, not
  // keep 102 in front.
  QTest::mouseClick(dialog.rowButton(2), Qt::LeftButton);
  QTest::mouseClick(dialog.selectAllLink(), Qt::LeftButton);
  EXPECT_EQ(dialog.chosenSceneIds(), (std::vector<std::int64_t>{100, 101, 102}));
  QTest::mouseClick(dialog.clearLink(), Qt::LeftButton);
  EXPECT_TRUE(dialog.chosenSceneIds().empty());
  EXPECT_FALSE(dialog.copyButton()->isEnabled());
  EXPECT_EQ(dialog.list()->height(), 214);

  // The heights fit 64 + 50 per row, held between 200 and 380: 2 rows would give 164 and are
  // raised to 200, 3 give the 214 above, 6 give 364, and 7 would give 414 and are cut to 380.
  const std::pair<int, int> heights[] = {{1, 200}, {2, 200}, {4, 264}, {6, 364}, {7, 380}, {20, 380}};
  for (const auto& [count, height] : heights) EXPECT_EQ(fcCopySceneListHeight(count), height) << count;
}

// `what` is the wording the confirmation uses for the photos: a single one is not counted, while
// several are given with their number.
struct PhotoDeleteCase {
  const char* name;
  int selectedCount;
  QString what;
};

void PrintTo(const PhotoDeleteCase& c, std::ostream* out) { *out << c.name; }

class SceneEditorPhotoDeleteTest : public SceneEditorPhotoTest, public testing::WithParamInterface<PhotoDeleteCase> {};

TEST_P(SceneEditorPhotoDeleteTest, DeletedPhotosLeaveEveryGroupAndAnEmptiedGroupStays) {
  const PhotoDeleteCase& c = GetParam();
  const std::int64_t a = addGroup(QStringLiteral("甲"), 0, c.selectedCount);
  const std::int64_t b = addGroup(QStringLiteral("乙"), 1, 1);
  // The first photo is in both groups, so deleting it through 甲 must also take it out of 乙, which
  // is not shown at the time.
  link(photoIds[0], b);
  openEditor();
  QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
  QCoro::Task<> deleting = editor->showDeleteSceneImagesConfirm();
  EXPECT_TRUE(dialogText().contains(QStringLiteral("确定要删除 ") + c.what + QStringLiteral(" 吗？删除后无法撤销。")));
  pressInDialog(QStringLiteral("确定"));
  run(std::move(deleting));
  awaitBar("the confirmed operation did not finish");

  EXPECT_TRUE(groupPhotos(a).empty());
  // 乙's own photo was added last, so back() is the one that survives.
  EXPECT_EQ(groupPhotos(b), std::vector<std::int64_t>{photoIds.back()});
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images WHERE is_deleted = 1")), c.selectedCount);
  // The count is of photos, not links. With four selected there are five photos and six links, and
  // one photo remains after the deletion.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM fc_projects WHERE id = %1").arg(projectId)), 1);
  ASSERT_EQ(rowIds(), (std::vector<std::int64_t>{a, b}));
  // The emptied group keeps its row at the front but loses its count and its cover.
  EXPECT_EQ(editor->sceneRows()->front().imageCount, 0);
  EXPECT_FALSE(editor->sceneRows()->front().coverPath.has_value());
  EXPECT_EQ(editor->photoMessage()->text(), QStringLiteral("该场景没有任何照片"));
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("删除成功/已删除 %1 张照片").arg(c.selectedCount)}));
  EXPECT_EQ(announcements(), (std::vector<QString>{QStringLiteral("fc_project_updated"), QStringLiteral("fc_images_deleted"),
                                                   QStringLiteral("fc_project_cover_updated")}));
}

INSTANTIATE_TEST_SUITE_P(Deletes, SceneEditorPhotoDeleteTest,
                         testing::Values(PhotoDeleteCase{"One", 1, QStringLiteral("该照片")},
                                         PhotoDeleteCase{"Four", 4, QStringLiteral("4 张照片")}),
                         [](const testing::TestParamInfo<PhotoDeleteCase>& info) { return std::string(info.param.name); });

TEST_F(SceneEditorPhotoTest, MovingEveryPhotoOutLeavesTheGroupListedAndEmpty) {
  const std::int64_t a = addGroup(QStringLiteral("甲"), 0, 2);
  const std::int64_t b = addGroup(QStringLiteral("乙"), 1, 0);
  openEditor();
  QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
  const std::vector<MenuEntry> entries = editor->sceneImageMenuEntries();
  const std::vector<MenuEntry> targets = std::get<MenuSubItem>(entries[0]).entries();
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(std::get<MenuItem>(targets[0]).text, QStringLiteral("乙"));
  // The menu callback hands back no task to await, so the info bar is the sign that the move has
  // finished.
  std::get<MenuItem>(targets[0]).onPressed();
  awaitBar("the move did not finish");
  EXPECT_EQ(rowIds(), (std::vector<std::int64_t>{a, b}));
  // The emptied group stays active; the editor does not follow the photos to their new group.
  EXPECT_EQ(editor->activeSceneId(), a);
  EXPECT_EQ(editor->photoMessage()->text(), QStringLiteral("该场景没有任何照片"));
  EXPECT_EQ(groupPhotos(b), (std::vector<std::int64_t>{photoIds[0], photoIds[1]}));
}

// An absent width and height stand for a photo stored without dimensions.
struct PreviewCase {
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  QSize size;
};

TEST_F(SceneEditorPhotoTest, ARestingPointerPreviewsThePhotoWithItsShorterSide300) {
  const std::int64_t scene = addScene(projectId, QStringLiteral("甲"), 0);
  // The scale is 300 divided by the shorter side: 4000 x 2000 is scaled by 0.15 to 600 x 300.
  // Without dimensions the preview falls back to a 300 x 300 square.
  const PreviewCase cases[] = {{std::nullopt, std::nullopt, {300, 300}}, {4000, 2000, {600, 300}}, {2000, 4000, {300, 600}}};
  for (const PreviewCase& c : cases) {
    const std::int64_t photo = addImage(projectId, QStringLiteral("/e/p.jpg"), 0, 0, c.width, c.height);
    link(photo, scene);
  }
  openEditor();
  for (int position = 0; position < 3; ++position) {
    QTest::mouseMove(grid()->viewport(), grid()->photoRect(position).center());
    // Time moves only through the test clock, so the limit can be checked exactly: nothing after
    // 499 ms, the preview one millisecond later.
    clock()->advanceBy(499);
    EXPECT_FALSE(grid()->previewedPosition().has_value()) << "not before 500 ms";
    clock()->advanceBy(1);
    EXPECT_EQ(grid()->previewedPosition(), position);
    EXPECT_EQ(grid()->hoverPreview().shownPhotoSize(), cases[position].size);
    EXPECT_EQ(grid()->hoverPreview().annotations()->image()->id, shown(position)) << "the photo is shown with its faces";
    // The pointer leaves the photos so that the preview is gone and the next pass starts a new
    // wait; a preview left open would fail its check at 499 ms.
    QTest::mouseMove(grid()->viewport(), QPoint(grid()->viewport()->width() - 2, grid()->viewport()->height() - 2));
  }
}

}  // namespace
}  // namespace fc_scenes_test
