// The photo pane and its grid driven through their widgets: the columns, selection by click, Ctrl, Shift
// and Ctrl+A, clearing on empty space, right-click selection and the photo menu (its items for a person and
// for the unclassified photos, the move targets, the cover, the copy dialog and the delete confirmation),
// the drag payload, the hover preview, and the scene tabs.
#include "face_cluster_clustered_view/clustered_view_fixture.h"
#include "face_cluster/page/component/fc_copy_to_clusters_dialog.h"

namespace fc_test {
namespace {

// Sends mouse and key events to the grid and checks the outcome in three places: the controller's
// selection and photo lists, the open menu or dialog, and the rows of the test database. Most
// tests start in showPersonWithPhotos, which adds photos before the view loads and leaves the grid
// in the shared `grid` field; tests that need other data call showView and fetch the grid
// themselves. Positions count the displayed photos from 0. Work that reaches the database is
// followed by finish(view), because the reload comes later than the click.
class ClusteredPhotoGridTest : public ClusteredViewFixture {
 protected:
  // P0 with five photos: "P0.jpg" and "q0.jpg" … "q3.jpg" (ordered by name after the face count).
  ClusteredView* showPersonWithPhotos() {
    addPhotosTo(personIds[0], QStringLiteral("q"), 4);
    ClusteredView* view = showView();
    grid = view->photoPane()->grid();
    // EXPECT_ because gtest allows the fatal ASSERT_ only in functions returning void; after a
    // failure here the caller goes on with a null grid.
    EXPECT_NE(grid, nullptr);
    return view;
  }
  std::vector<QString> shownNames(ClusteredView* view) const { return imageNames(view->controller()->displayedClusterImages()); }

  // Borrowed from the photo pane and gone with the window in TearDown; null until
  // showPersonWithPhotos or the test itself sets it.
  FcClusteredPhotoGrid* grid = nullptr;
};

TEST_F(ClusteredPhotoGridTest, ColumnsFollowTheWidthWithTilesAtMost200Wide) {
  struct Case {
    int width;
    int columns;
    int side;  // the width less the gaps, shared
  };
  // The expected numbers fit width ÷ 205 rounded up, 205 being 200 plus the gap of 5: 410 gives 2
  // columns, 411 gives 3. The side shares out what the gaps leave and drops the fraction, so 411
  // comes to (411 − 2 × 5) ÷ 3 = 133 and 1000 to (1000 − 4 × 5) ÷ 5 = 196. One column has no gap
  // to give up, so 205 stays 205.
  for (const Case& c : {Case{1, 1, 1}, Case{205, 1, 205}, Case{206, 2, 100}, Case{410, 2, 202}, Case{411, 3, 133},
                        Case{1000, 5, 196}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(FcClusteredPhotoGrid::columnsForWidth(c.width), c.columns);
    EXPECT_EQ(FcClusteredPhotoGrid::sideForWidth(c.width), c.side);
  }
  ClusteredView* view = showPersonWithPhotos();
  const QRect first = grid->photoRect(0);
  const QRect second = grid->photoRect(1);
  EXPECT_EQ(first.width(), first.height());
  // QRect::right() is left + width − 1, the last pixel inside, hence the extra 1 before the gap.
  EXPECT_EQ(second.left(), first.right() + 1 + 5) << "5 apart";
  EXPECT_EQ(grid->viewport()->mapTo(grid, first.topLeft()).x(), 15) << "15 from the left";
  // The columns share the widget's width less 30, twice the left margin, and less the scroll bar's
  // width, taken off whether or not the bar shows.
  EXPECT_EQ(grid->columns(), FcClusteredPhotoGrid::columnsForWidth(grid->width() - 30 - grid->verticalScrollBar()->sizeHint().width()));
  (void)view;
}

TEST_F(ClusteredPhotoGridTest, ClicksCtrlShiftAndCtrlABuildTheSelectionAndEmptySpaceClearsIt) {
  ClusteredView* view = showPersonWithPhotos();
  ASSERT_EQ(shownNames(view), (std::vector<QString>{"P0.jpg", "q0.jpg", "q1.jpg", "q2.jpg", "q3.jpg"}));
  clickPhoto(grid, 1);
  clickPhoto(grid, 3, Qt::ControlModifier);
  EXPECT_EQ(selectedPhotoNames(view), (std::vector<QString>{"q0.jpg", "q2.jpg"}));
  // Shift takes the range from the photo clicked last, 3, to 4 and adds it to the selection: q0
  // stays although it lies outside the range.
  clickPhoto(grid, 4, Qt::ShiftModifier);
  EXPECT_EQ(selectedPhotoNames(view), (std::vector<QString>{"q0.jpg", "q2.jpg", "q3.jpg"}));
  clickPhoto(grid, 1, Qt::MetaModifier);
  EXPECT_EQ(selectedPhotoNames(view), (std::vector<QString>{"q2.jpg", "q3.jpg"}));

  // A double click with Ctrl toggles twice; without keys the photo stays selected alone.
  auto doubleClick = [&](Qt::KeyboardModifiers modifiers) {
    const QPoint at = grid->photoRect(0).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, at);
    // Qt delivers the second press of a double click as MouseButtonDblClick instead of another
    // MouseButtonPress, so the grid has to treat that event as a click too. With Ctrl, P0 goes in
    // with the first click and out with the second.
    QMouseEvent second(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(grid->viewport(), &second);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, modifiers, at);
  };
  doubleClick(Qt::ControlModifier);
  EXPECT_EQ(selectedPhotoNames(view), (std::vector<QString>{"q2.jpg", "q3.jpg"}));
  doubleClick({});
  EXPECT_EQ(selectedPhotoNames(view), std::vector<QString>{"P0.jpg"});

  QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selectedPhotoNames(view).size(), 5u);
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_EQ(selectedPhotoNames(view).size(), 5u) << "no other key acts";

  const QPoint emptySpace(grid->viewport()->width() - 20, grid->viewport()->height() - 20);
  // Guards the chosen point: if the tiles reached it, the clicks below would hit a photo and prove
  // nothing about empty space.
  ASSERT_FALSE(grid->indexAt(emptySpace).isValid());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, emptySpace);
  settle();
  EXPECT_TRUE(selectedPhotoNames(view).empty());
  EXPECT_TRUE(grid->hasFocus());
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, emptySpace);
  settle();
  EXPECT_TRUE(selectedPhotoNames(view).empty()) << "nothing to clear";
}

TEST_F(ClusteredPhotoGridTest, RightClickSelectsAnUnselectedPhotoAndTheDeleteQuestionCountsTheSelection) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> clicks;
    int rightClicked;
    Qt::KeyboardModifiers modifiers;
    std::size_t selectedAfter;
    QString question;
  };
  const QString one = QStringLiteral("确定要删除 该照片 吗？删除后无法撤销。");
  // `clicks` builds a selection, then the right click follows with its own modifiers. With 0 and 1
  // selected, a plain right click on 3 drops both and leaves one photo; with Ctrl it makes three.
  // Shift after a click on 1 takes 1, 2 and 3. A right click on 2, already selected, leaves 0 and
  // 2 as they are.
  const Case cases[] = {
      {"plain on an unselected photo", {{0, {}}, {1, Qt::ControlModifier}}, 3, {}, 1, one},
      {"Ctrl adds it", {{0, {}}, {1, Qt::ControlModifier}}, 3, Qt::ControlModifier, 3,
       QStringLiteral("确定要删除 3 张照片 吗？删除后无法撤销。")},
      {"Shift adds the range", {{1, {}}}, 3, Qt::ShiftModifier, 3, QStringLiteral("确定要删除 3 张照片 吗？删除后无法撤销。")},
      {"on a selected photo", {{0, {}}, {2, Qt::ControlModifier}}, 2, {}, 2, QStringLiteral("确定要删除 2 张照片 吗？删除后无法撤销。")},
  };
  ClusteredView* view = showPersonWithPhotos();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->controller()->clearSelection();
    for (const auto& [position, modifiers] : c.clicks) clickPhoto(grid, position, modifiers);
    clickPhoto(grid, c.rightClicked, c.modifiers, Qt::RightButton);
    EXPECT_EQ(view->controller()->selectedImageIds().size(), c.selectedAfter);
    QMenu* menu = grid->flyout().openMenu();
    // actionTexts answers an empty list for a null menu, so this assertion also ends the test
    // before `menu` is dereferenced below.
    ASSERT_EQ(actionTexts(menu), (QStringList{QStringLiteral("设为封面"), QStringLiteral("移动到"), QStringLiteral("复制到…"),
                                              QStringLiteral("删除")}));
    for (QAction* item : menu->actions()) EXPECT_TRUE(item->isEnabled());
    action(menu, QStringLiteral("删除"))->trigger();
    settle();
    EXPECT_EQ(dialogTitle(), QStringLiteral("确认删除"));
    EXPECT_EQ(dialogText(), c.question);
    // Declines the deletion, so the next case finds the same five photos at the same positions.
    press(QStringLiteral("再想想"), view);
  }
  EXPECT_EQ(view->controller()->clusterImages().size(), 5u);
}

TEST_F(ClusteredPhotoGridTest, MoveTargetsAreTheOtherPersonsInListOrderAndMovingTakesTheSelection) {
  ClusteredView* view = showPersonWithPhotos();
  clickPhoto(grid, 2);
  clickPhoto(grid, 2, {}, Qt::RightButton);
  QMenu* targets = openSubMenu(grid->flyout().openMenu(), QStringLiteral("移动到"));
  EXPECT_EQ(actionTexts(targets), (QStringList{"P1", "P2", "P3", "P4", "P5", "P6", "P7"}));
  action(targets, QStringLiteral("P6"))->trigger();
  finish(view);
  EXPECT_EQ(shownNames(view), (std::vector<QString>{"P0.jpg", "q0.jpg", "q2.jpg", "q3.jpg"}));
  // P6 starts with one face and gains the one on q1, the photo at position 2.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces WHERE cluster_id = %1").arg(personIds[6])), 2);
}

TEST_F(ClusteredPhotoGridTest, UnclassifiedPhotosOfferOnlyMoveAndDeleteWithEveryPersonAsTarget) {
  ClusteredView* view = showView();
  click(view->personList()->unclassifiedEntry());
  finish(view);
  grid = view->photoPane()->grid();
  ASSERT_NE(grid, nullptr);
  clickPhoto(grid, 0, {}, Qt::RightButton);
  QMenu* menu = grid->flyout().openMenu();
  // No person is the source here, so P0 is among the targets too, and the cover and copy items,
  // which need a person, are left out.
  EXPECT_EQ(actionTexts(menu), (QStringList{QStringLiteral("移动到"), QStringLiteral("删除")}));
  QMenu* targets = openSubMenu(menu, QStringLiteral("移动到"));
  EXPECT_EQ(actionTexts(targets), (QStringList{"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7"}));
  action(targets, QStringLiteral("P0"))->trigger();
  finish(view);
  EXPECT_EQ(imageNames(view->controller()->clusterImages()), std::vector<QString>{"U1.jpg"});
}

TEST_F(ClusteredPhotoGridTest, SetAsCoverReportsSuccessOrTheError) {
  ClusteredView* view = showPersonWithPhotos();
  clickPhoto(grid, 3, {}, Qt::RightButton);
  action(grid->flyout().openMenu(), QStringLiteral("设为封面"))->trigger();
  finish(view);
  EXPECT_TRUE(infoBars().contains(QStringLiteral("成功|已设为封面")));
  // The cover is stored as a face, not as a photo, so the check goes from the representative face
  // to its image and compares that with the photo at position 3.
  const std::int64_t cover = queryInt(QStringLiteral("SELECT representative_face_id FROM fc_clusters WHERE id = %1").arg(personIds[0]));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_id FROM fc_faces WHERE id = %1").arg(cover)),
            view->controller()->displayedClusterImages()[3].id);

  // A photo on which the person has no face: the error bar.
  exec(QStringLiteral("UPDATE fc_faces SET cluster_id = %1 WHERE image_id = %2")
           .arg(personIds[1])
           .arg(view->controller()->displayedClusterImages()[4].id));
  clickPhoto(grid, 4, {}, Qt::RightButton);
  action(grid->flyout().openMenu(), QStringLiteral("设为封面"))->trigger();
  finish(view);
  bool errorShown = false;
  // The success bar from before may still be among the bars, and the wording of the error is left
  // open, so one bar with the error title is enough.
  for (const QString& bar : infoBars()) errorShown = errorShown || bar.startsWith(QStringLiteral("错误|"));
  EXPECT_TRUE(errorShown) << infoBars().join(QLatin1Char(';')).toStdString();
  EXPECT_TRUE(uncaughtErrors.isEmpty()) << "caught by the tile";
}

TEST_F(ClusteredPhotoGridTest, TheCopyDialogListsOtherPersonsAndCopiesToTheTickedOnesInTickOrder) {
  ClusteredView* view = showPersonWithPhotos();
  clickPhoto(grid, 1);
  clickPhoto(grid, 1, {}, Qt::RightButton);
  action(grid->flyout().openMenu(), QStringLiteral("复制到…"))->trigger();
  settle();
  ASSERT_NE(openDialog(), nullptr);
  EXPECT_EQ(dialogTitle(), QStringLiteral("复制到人物"));
  auto* dialog = qobject_cast<FcCopyToClustersDialog*>(openDialog()->content());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->list()->height(), 380) << "seven candidates";
  EXPECT_FALSE(dialog->copyButton()->isEnabled());
  // P0 is the source and has no row, so row n stands for P(n + 1). Ticking row 3 before row 0
  // tells tick order from list order.
  QTest::mouseClick(dialog->rowButton(3), Qt::LeftButton);  // P4
  QTest::mouseClick(dialog->rowButton(0), Qt::LeftButton);  // P1
  EXPECT_EQ(labels(dialog->tickedIds()), (std::vector<QString>{"P4", "P1"}));
  EXPECT_EQ(dialog->countLabel()->text(), QStringLiteral("已选 2 个"));
  QTest::mouseClick(dialog->selectAllLink(), Qt::LeftButton);
  EXPECT_EQ(dialog->tickedIds().size(), 7u);
  QTest::mouseClick(dialog->clearLink(), Qt::LeftButton);
  EXPECT_FALSE(dialog->copyButton()->isEnabled());
  QTest::mouseClick(dialog->rowButton(5), Qt::LeftButton);  // P6
  press(QStringLiteral("复制"), view);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces WHERE cluster_id = %1").arg(personIds[6])), 2);
  EXPECT_EQ(view->controller()->clusterImages().size(), 5u) << "the source keeps its photos";
}

TEST_F(ClusteredPhotoGridTest, CopyListHeightsAndNoOtherPersonToCopyTo) {
  struct Case {
    int candidates;
    int height;
  };
  // The expected heights fit 50 a row plus 64, held between 200 and 380: 3 rows give 214 and 6
  // give 364, while 2 would give 164 and are raised to 200, and 7 would give 414 and are cut to
  // 380.
  for (const Case& c : {Case{1, 200}, Case{2, 200}, Case{3, 214}, Case{6, 364}, Case{7, 380}, Case{20, 380}}) {
    EXPECT_EQ(fcCopyClusterListHeight(c.candidates), c.height) << c.candidates;
  }
  projectId = addProject(QStringLiteral("单人"));
  const std::int64_t only = addCluster(projectId, 1, false, std::nullopt, QStringLiteral("独"));
  addFace(addImage(projectId, QStringLiteral("/s/one.jpg")), only, 0.5);
  ClusteredView* view = showView();
  grid = view->photoPane()->grid();
  ASSERT_NE(grid, nullptr);
  clickPhoto(grid, 0, {}, Qt::RightButton);
  EXPECT_TRUE(actionTexts(openSubMenu(grid->flyout().openMenu(), QStringLiteral("移动到"))).isEmpty());
  action(grid->flyout().openMenu(), QStringLiteral("复制到…"))->trigger();
  settle();
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_TRUE(infoBars().contains(QStringLiteral("提示|没有其他人物可复制")));
}

TEST_F(ClusteredPhotoGridTest, ADragCarriesTheSelectionOrOnlyTheUnselectedPhotoItStartedOn) {
  ClusteredView* view = showPersonWithPhotos();
  const std::vector<ImageModel> photos = view->controller()->displayedClusterImages();
  clickPhoto(grid, 1);
  clickPhoto(grid, 3, Qt::ControlModifier);

  // Photo 3 belongs to the selection, so the drag takes both selected photos and leaves the
  // selection as it is.
  std::unique_ptr<QMimeData> selected = grid->prepareDrag(3);
  EXPECT_EQ(fcPhotoIdsFromMime(selected.get()), (std::vector<std::int64_t>{photos[1].id, photos[3].id}));
  EXPECT_EQ(view->controller()->selectedImageIds().size(), 2u);

  // Photo 4 is not selected: preparing the drag makes it the whole selection, so q0 and q2 do not
  // travel with a drag that started elsewhere.
  std::unique_ptr<QMimeData> alone = grid->prepareDrag(4);
  EXPECT_EQ(fcPhotoIdsFromMime(alone.get()), std::vector<std::int64_t>{photos[4].id});
  EXPECT_EQ(view->controller()->selectedImageIds().values(), std::vector<std::int64_t>{photos[4].id});
  EXPECT_EQ(FcClusteredPhotoGrid::dragCard(2).size(), QSize(60, 60));
}

TEST_F(ClusteredPhotoGridTest, TheHoverPreviewComesAfter500MsSizedFromTheRecordWithTheFacesFramed) {
  // This photo has a recorded size and a face each of P0 and P1; the preview must show both faces
  // although P0 is the person chosen.
  const std::int64_t wide = addImage(projectId, QStringLiteral("/p/wide.jpg"), 0, 0, 800, 400);
  addFace(wide, personIds[0], 0.8);
  addFace(wide, personIds[1], 0.8);
  ClusteredView* view = showView();
  grid = view->photoPane()->grid();
  const std::vector<ImageModel> photos = view->controller()->displayedClusterImages();
  ASSERT_EQ(imageNames(photos), (std::vector<QString>{"P0.jpg", "wide.jpg"}));
  struct Case {
    int position;
    QSize size;
    std::size_t faces;
    bool framed;  // frames need the recorded size
  };
  // 800 × 400 keeps its shape at a height of 300 and becomes 600 × 300. P0.jpg falls back to a
  // square; sized by the fixture's readDimensions, which reports 400 × 300, it would not be one.
  for (const Case& c : {Case{0, QSize(300, 300), 1, false}, Case{1, QSize(600, 300), 2, true}}) {
    SCOPED_TRACE(c.position);
    const QPoint at = grid->photoRect(c.position).center();
    QMouseEvent move(QEvent::MouseMove, at, grid->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
    // The test moves the clock by hand, so the limit is checked to the millisecond: hidden at 499,
    // visible at 500. In the second round the first check also proves that moving to another tile
    // hid the earlier preview and started the wait anew.
    clock()->advanceBy(499);
    EXPECT_FALSE(grid->hoverPreview().isVisible());
    clock()->advanceBy(1);
    ASSERT_TRUE(grid->hoverPreview().isVisible());
    EXPECT_EQ(grid->previewedPosition(), c.position);
    EXPECT_EQ(grid->hoverPreview().shownPhotoSize(), c.size);
    const int shadow = FcPhotoHoverPreview::kShadowMargin;
    // White border and shadow lie on both sides, so a photo 300 wide needs 316 plus twice the
    // shadow margin.
    EXPECT_EQ(grid->hoverPreview().size(), c.size + QSize(16 + 2 * shadow, 16 + 2 * shadow)) << "8 of white around";
    ImageWithFaceAnnotationsWidget* annotations = grid->hoverPreview().annotations();
    await(annotations->idle());
    EXPECT_EQ(annotations->image()->id, photos[static_cast<std::size_t>(c.position)].id);
    EXPECT_EQ(annotations->faces().size(), c.faces);
    EXPECT_EQ(annotations->annotationLayout().has_value(), c.framed);
  }
  // Leaving the tiles hides it, and nothing comes back.
  const QPoint emptySpace(grid->viewport()->width() - 20, grid->viewport()->height() - 20);
  ASSERT_FALSE(grid->indexAt(emptySpace).isValid());
  QMouseEvent away(QEvent::MouseMove, emptySpace, grid->viewport()->mapToGlobal(emptySpace), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(grid->viewport(), &away);
  EXPECT_FALSE(grid->hoverPreview().isVisible());
  // Twice the delay, so a hover timer left running would have fired by now.
  clock()->advanceBy(1000);
  EXPECT_FALSE(grid->hoverPreview().isVisible());
}

TEST_F(ClusteredPhotoGridTest, SceneTabsFilterThePhotosAndSelectAllTakesOnlyTheTabsPhotos) {
  addPhotosTo(personIds[0], QStringLiteral("q"), 4);
  exec(QStringLiteral("UPDATE fc_projects SET is_scene_split = 1 WHERE id = %1").arg(projectId));
  const std::int64_t beach = addScene(projectId, QStringLiteral("海边"), 0);
  const std::int64_t empty = addScene(projectId, QStringLiteral("空场景"), 1);
  const std::int64_t hall = addScene(projectId, QStringLiteral("一个很长很长很长很长很长很长很长很长很长很长很长很长的场景名"), 2);
  (void)empty;
  // q0 and q2 go to 海边 and q3 to the scene with the long name. P0.jpg and q1 belong to no scene
  // and count under the first tab alone: 2 + 1 + 2 makes its 5.
  for (const QString& name : {QStringLiteral("q0"), QStringLiteral("q2")})
    link(queryInt(QStringLiteral("SELECT id FROM fc_images WHERE path = '/p/%1.jpg'").arg(name)), beach);
  link(queryInt(QStringLiteral("SELECT id FROM fc_images WHERE path = '/p/q3.jpg'")), hall);
  ClusteredView* view = showView();
  FcClusteredPhotoPane* pane = view->photoPane();

  ASSERT_NE(pane->sceneTab(0), nullptr);
  EXPECT_EQ(pane->sceneTab(0)->text(), QStringLiteral("全部 5"));
  EXPECT_EQ(pane->sceneTab(1)->text(), QStringLiteral("海边 2"));
  // Tabs are numbered as shown, not by scene: the empty scene in between has none, so index 2 is
  // already the third scene.
  ASSERT_NE(pane->sceneTab(2), nullptr);
  EXPECT_TRUE(pane->sceneTab(2)->text().endsWith(QStringLiteral("… 1"))) << "a long name is cut, the count stays";
  EXPECT_LE(pane->sceneTab(2)->width(), 200);
  EXPECT_EQ(pane->sceneTab(3), nullptr) << "a scene without the person's photos has no tab";

  QTest::mouseClick(pane->sceneTab(1), Qt::LeftButton);
  finish(view);
  EXPECT_EQ(shownNames(view), (std::vector<QString>{"q0.jpg", "q2.jpg"}));
  EXPECT_EQ(pane->countLabel()->text(), QStringLiteral("共 5 张照片")) << "the person's total";
  grid = pane->grid();
  // Ctrl+A covers the displayed photos; P0.jpg, q1 and q3, hidden by the tab, must stay out,
  // because the menu's actions work on the selection.
  QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selectedPhotoNames(view), (std::vector<QString>{"q0.jpg", "q2.jpg"}));
  QTest::mouseClick(pane->sceneTab(1), Qt::LeftButton);
  finish(view);
  EXPECT_EQ(selectedPhotoNames(view).size(), 2u) << "the chosen tab again keeps the selection";
  QTest::mouseClick(pane->sceneTab(0), Qt::LeftButton);
  finish(view);
  EXPECT_TRUE(selectedPhotoNames(view).empty());
  EXPECT_EQ(shownNames(view).size(), 5u);
}

}  // namespace
}  // namespace fc_test
