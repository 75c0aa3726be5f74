// The not-yet-clustered view driven through its widgets: the empty project, the grid's columns, selection
// by click, Ctrl, Shift and Ctrl+A, clearing on empty space, removal through the context menu and its
// confirmation, the add-photos menu, drops, the files handed over at opening, the hover preview, and
// answers that arrive after the view has gone.
#include <qcoro/qcorosignal.h>

#include <map>
#include <optional>

#include "face_cluster_uncluster/uncluster_view_fixture.h"
#include "page/component/common/fc_photo_hover_preview.h"

namespace fc_test {
namespace {

// Checks the view from outside: each test records photos, puts a view in the window, sends it
// input and compares the controller's selection, the project's recorded paths, the notices or the
// drawn tiles with what is expected. Photos are addressed by view position, newest first, while
// importedPaths() lists the oldest first, so the two run in opposite directions. Time passes
// through the test clock, and deferred work runs when a test lets it. Two tests do without a view:
// one checks the preview's size calculation, the other the image cache with its own threaded
// decode.
class UnclusterViewTest : public UnclusterViewFixture {};

TEST_F(UnclusterViewTest, AnEmptyProjectShowsOnlyTheCentredAddTileWithItsHint) {
  UnclusterView* view = showView({});
  EXPECT_FALSE(view->showsGrid());
  ASSERT_TRUE(view->emptyTile()->isVisible());
  auto* hint = view->emptyTile()->findChild<QLabel*>(QStringLiteral("fcPickImageHint"));
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->text(), QStringLiteral("点击导入照片（jpg,png）"));
  const QPoint tileCentre = view->emptyTile()->mapTo(view, view->emptyTile()->squareRect().center());
  // One pixel of slack covers the rounding when the tile or the view has an odd width.
  EXPECT_LE(std::abs(tileCentre.x() - view->width() / 2), 1) << "centred across";
  EXPECT_EQ(view->emptyTile()->squareRect().size(), QSize(198, 198));

  // Photos arrive: the grid replaces the tile; none left: the tile comes back.
  view->setImages(recordedPhotos(2));
  EXPECT_TRUE(view->showsGrid());
  EXPECT_FALSE(view->emptyTile()->isVisible());
  view->setImages({});
  EXPECT_FALSE(view->showsGrid());
}

TEST_F(UnclusterViewTest, ColumnsFollowTheWindowWidthAndCellsAreSquareTenApart) {
  struct Case {
    int windowWidth;
    int columns;
  };
  UnclusterView* view = showView(recordedPhotos(3));
  // The expected counts match (width - 10) / 200 rounded down, with a minimum of one: 410 gives 2,
  // and 1000 gives 4 because 990 / 200 is 4.95. The cases 150 and 209 hold the minimum.
  for (const Case& c : {Case{150, 1}, Case{209, 1}, Case{210, 1}, Case{410, 2}, Case{1000, 4}, Case{1210, 6}}) {
    SCOPED_TRACE(c.windowWidth);
    window->resize(c.windowWidth, 700);
    view->setGeometry(window->rect());
    settle();
    FcUnclusterPhotoGrid* grid = view->grid();
    EXPECT_EQ(grid->columns(), c.columns);
    const QRect tile = grid->pickTileRect();
    // The rectangles are in viewport coordinates, so the corner is mapped to the grid to include
    // any margin around the viewport.
    EXPECT_EQ(grid->viewport()->mapTo(grid, tile.topLeft()), QPoint(10, 10)) << "10 around the grid";
    EXPECT_EQ(tile.width(), tile.height());
    EXPECT_EQ(tile.width(), grid->cellSide());
    const QRect first = grid->photoRect(0);
    if (c.columns > 1) {
      // QRect::right() is the last pixel inside, hence the extra 1: a tile from 10 that is 190
      // wide ends at 199, and the next one starts at 210 after the gap of 10.
      EXPECT_EQ(first.left(), tile.right() + 1 + 10);
      EXPECT_EQ(first.top(), tile.top());
    } else {
      // With a single column the first photo wraps to the row below the add tile.
      EXPECT_EQ(first.top(), tile.bottom() + 1 + 10);
      EXPECT_EQ(first.left(), tile.left());
    }
  }
}

TEST_F(UnclusterViewTest, ClicksWithCtrlAndShiftBuildTheSelectionInChoiceOrder) {
  const std::vector<ImageModel> images = recordedPhotos(6);
  UnclusterView* view = showView(images);
  FcUnclusterPhotoGrid* grid = view->grid();

  clickPhoto(grid, 1);
  EXPECT_EQ(selectedIds(view), idsAt(images, {1}));
  clickPhoto(grid, 4, Qt::ControlModifier);
  EXPECT_EQ(selectedIds(view), idsAt(images, {1, 4}));
  // The Ctrl click made 4 the anchor, so the range is 2 to 4. Position 4 is already held and keeps
  // its place, while 2 and 3 are appended in view order.
  clickPhoto(grid, 2, Qt::ShiftModifier);
  EXPECT_EQ(selectedIds(view), idsAt(images, {1, 4, 2, 3})) << "the range from the anchor joins, nothing leaves";
  clickPhoto(grid, 4, Qt::MetaModifier);
  EXPECT_EQ(selectedIds(view), idsAt(images, {1, 2, 3})) << "Command toggles too";
  clickPhoto(grid, 5);
  EXPECT_EQ(selectedIds(view), idsAt(images, {5}));

  // The order starts afresh from the view: 5 was chosen before, yet it comes last and not first.
  QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selectedIds(view), idsAt(images, {0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(view->controller()->lastSelectedIndex(), 5);
}

TEST_F(UnclusterViewTest, AClickOnEmptySpaceClearsTheSelectionButAPhotoClickStays) {
  const std::vector<ImageModel> images = recordedPhotos(2);
  UnclusterView* view = showView(images);
  FcUnclusterPhotoGrid* grid = view->grid();
  // The add tile and two photos fill three of the four columns in a window 1000 wide, which leaves
  // the lower right corner free. The assertion below guards this if the layout changes.
  const QPoint emptySpace(grid->viewport()->width() - 20, grid->viewport()->height() - 20);
  ASSERT_FALSE(grid->indexAt(emptySpace).isValid());

  clickPhoto(grid, 0);
  settle();  // the deferred clearing check has run
  EXPECT_EQ(selectedIds(view), idsAt(images, {0}));

  clickPhoto(grid, 1, Qt::ControlModifier);
  click(grid, emptySpace);
  // The clearing is posted and not done in the click, so the selection has to be read once before
  // settle() and once after it.
  EXPECT_EQ(selectedIds(view).size(), 2u) << "cleared only after the click has been handled";
  settle();
  EXPECT_TRUE(selectedIds(view).empty());
  EXPECT_TRUE(grid->hasFocus());
}

TEST_F(UnclusterViewTest, RightClickSelectsAnUnselectedPhotoAndOffersRemovalForTheWholeSelection) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, Qt::KeyboardModifiers>> leftClicks;
    int rightClicked;
    Qt::KeyboardModifiers rightModifiers;
    std::vector<int> selectedAfter;
    // One photo is asked about in words, several by their number, so the question also shows how
    // many photos the removal would cover.
    QString question;
  };
  const QString one = QStringLiteral("确定要删除 该照片 吗？删除后无法撤销。");
  // In the first case 0 and 1 are selected and the right click lands on 3, which replaces them. In
  // the second it lands on 2, already part of the selection, and all three stay.
  const Case cases[] = {
      {"plain right click on an unselected photo", {{0, {}}, {1, Qt::ControlModifier}}, 3, {}, {3}, one},
      {"right click inside a selection of three",
       {{0, {}}, {2, Qt::ControlModifier}, {4, Qt::ControlModifier}},
       2,
       {},
       {0, 2, 4},
       QStringLiteral("确定要删除 3 张照片 吗？删除后无法撤销。")},
      {"Shift right click extends from the anchor", {{1, {}}}, 3, Qt::ShiftModifier, {1, 2, 3},
       QStringLiteral("确定要删除 3 张照片 吗？删除后无法撤销。")},
      {"right click on the only selected photo", {{2, {}}}, 2, {}, {2}, one},
  };
  const std::vector<ImageModel> images = recordedPhotos(5);
  UnclusterView* view = showView(images);
  FcUnclusterPhotoGrid* grid = view->grid();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one view, so each has to start without the selection left by the one before.
    view->controller()->clearSelection();
    for (const auto& [position, modifiers] : c.leftClicks) clickPhoto(grid, position, modifiers);
    clickPhoto(grid, c.rightClicked, c.rightModifiers, Qt::RightButton);
    std::vector<std::int64_t> expected;
    for (int position : c.selectedAfter) expected.push_back(images[static_cast<std::size_t>(position)].id);
    std::vector<std::int64_t> selected = selectedIds(view);
    // Only membership matters here, so both lists are sorted to leave the order of choice out of
    // the comparison.
    std::sort(selected.begin(), selected.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);

    QMenu* menu = grid->flyout().openMenu();
    ASSERT_EQ(actionTexts(menu), QStringList{QStringLiteral("删除")});
    action(menu, QStringLiteral("删除"))->trigger();
    settle();
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(dialogText(), c.question);
    QPushButton* keep = dialogButton(QStringLiteral("再想想"));
    ASSERT_NE(keep, nullptr);
    QTest::mouseClick(keep, Qt::LeftButton);
    // The removal is still waiting for the answer; it has to end, and the closed dialog has to be
    // deleted, before the next case opens its own.
    await(view->idle());
    flushDeletes();
  }
  EXPECT_EQ(importedPaths().size(), 5) << "declining removes nothing";
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(UnclusterViewTest, ConfirmingRemovesTheSelectedPhotosFromTheProject) {
  const std::vector<ImageModel> images = recordedPhotos(4);
  UnclusterView* view = showView(images);
  FcUnclusterPhotoGrid* grid = view->grid();
  clickPhoto(grid, 1);
  clickPhoto(grid, 3, Qt::ControlModifier);
  // Position 3 is already selected, so this right click opens the menu and leaves both 1 and 3
  // chosen.
  clickPhoto(grid, 3, {}, Qt::RightButton);
  action(grid->flyout().openMenu(), QStringLiteral("删除"))->trigger();
  settle();
  QPushButton* confirm = dialogButton(QStringLiteral("确定"));
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm, Qt::LeftButton);
  await(view->idle());

  // Positions 1 and 3 are gone. Of the rest, position 2 is older than position 0 and so is listed
  // first.
  EXPECT_EQ(importedPaths(), (QStringList{images[2].path, images[0].path}));
  EXPECT_EQ(imageCount(), 2);
  // One notice covers the whole removal, although two photos went.
  EXPECT_EQ(notices, QStringList{QStringLiteral("fc_images_deleted:%1").arg(projectId)});
  EXPECT_TRUE(selectedIds(view).empty());
}

TEST_F(UnclusterViewTest, TheAddTileOffersFolderThenPhotosAndImportsTheChoice) {
  struct Case {
    const char* name;
    bool empty;
  };
  for (const Case& c : {Case{"grid", false}, Case{"empty project", true}}) {
    SCOPED_TRACE(c.name);
    // The second case gets an empty list although the project still holds the first case's photos:
    // the view shows what it is handed.
    UnclusterView* view = showView(c.empty ? std::vector<ImageModel>{} : recordedPhotos(1));
    QMenu* menu = nullptr;
    if (c.empty) {
      QTest::mouseClick(view->emptyTile(), Qt::LeftButton, {}, view->emptyTile()->squareRect().center());
      menu = view->emptyTile()->flyout().openMenu();
    } else {
      click(view->grid(), centreOf(view->grid()->pickTileRect()));
      menu = view->grid()->flyout().openMenu();
    }
    ASSERT_EQ(actionTexts(menu), (QStringList{QStringLiteral("选择文件夹"), QStringLiteral("选择照片")}));
    // Has to be set before the action is triggered, since the test picker answers with it.
    pickedFiles = {file(QStringLiteral("%1.png").arg(c.name))};
    action(menu, QStringLiteral("选择照片"))->trigger();
    finishViewWork(view);
    // Looks for the path instead of comparing the whole list, because the photos of the first case
    // stay in the project.
    EXPECT_TRUE(importedPaths().contains(pickedFiles[0]));
    // Takes the controller out of the registry as well, so the next case does not pick up this
    // one.
    delete view;
    flushDeletes();
  }
}

TEST_F(UnclusterViewTest, ADroppedFolderImportsItsPhotosBelowItInNaturalOrder) {
  // The upper-case ending and .jpeg count as photos too. The text file and the hidden folder's
  // photo created below must not turn up in the result.
  const QStringList photos = {file(QStringLiteral("drop/img2.jpg")), file(QStringLiteral("drop/img10.PNG")),
                              file(QStringLiteral("drop/sub/img3.jpeg"))};
  file(QStringLiteral("drop/.hidden/x.jpg"));
  file(QStringLiteral("drop/notes.txt"));
  UnclusterView* view = showView({});

  ASSERT_TRUE(dropOn(view, {folder(QStringLiteral("drop"))}));
  finishViewWork(view);

  // The number in the file name decides, 2 then 3 then 10, and the subfolder does not push img3 to
  // the end. Plain text order would put img10 first.
  EXPECT_EQ(importedPaths(), (QStringList{photos[0], photos[2], photos[1]}));
}

TEST_F(UnclusterViewTest, ADroppedFolderWithoutPhotosIsSaidSoAndDroppedFilesOfOtherTypesAreNot) {
  file(QStringLiteral("none/notes.txt"));
  file(QStringLiteral("none/.hidden/x.jpg"));
  const QString heic = file(QStringLiteral("loose/a.heic"));
  UnclusterView* view = showView({});

  ASSERT_TRUE(dropOn(view, {folder(QStringLiteral("none"))}));
  finishViewWork(view);
  ASSERT_EQ(viewUtil->bars.size(), 1u);
  EXPECT_EQ(viewUtil->bars[0].title + u'/' + viewUtil->bars[0].content, QStringLiteral("提示/所选文件夹中没有可导入的照片"));
  EXPECT_EQ(viewUtil->bars[0].severity, InfoBarSeverity::Warning);

  // Emptied so that the check after the second drop sees only bars from that drop.
  viewUtil->bars.clear();
  // The result is not checked, so the test holds whether the view refuses the drag or accepts it
  // and imports nothing.
  dropOn(view, {heic});
  finishViewWork(view);
  EXPECT_TRUE(viewUtil->bars.empty()) << "no folder was dropped";
  EXPECT_TRUE(importedPaths().isEmpty());
}

TEST_F(UnclusterViewTest, FilesHandedOverAtOpeningAreImportedAfterTheFirstFrameOnlyWhileShown) {
  const QStringList handed = {file(QStringLiteral("open/a.jpg")), file(QStringLiteral("open/b.png"))};
  // Built by hand because showView() would already have shown the window and settled, and the next
  // check needs the moment before that.
  auto* view = new UnclusterView(context(), project, {}, handed, window.get());
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0) << "nothing before the view is shown";
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  settle();
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 1) << "the import's overlay is up";
  finishViewWork(view);
  EXPECT_EQ(importedPaths(), handed);

  // A second view that is hidden again before its first frame ends imports nothing.
  auto* hidden = new UnclusterView(context(), project, {}, QStringList{file(QStringLiteral("open/c.jpg"))}, window.get());
  // Both calls happen before any event is processed, so the view is hidden by the time its
  // deferred start comes up.
  hidden->show();
  hidden->hide();
  settle();
  // An import that had started would be sitting in the overlay's pause with a timer on the clock.
  EXPECT_EQ(clock()->pendingTimers(), 0u);
  EXPECT_EQ(importedPaths(), handed);
}

TEST(FcHoverPreviewSizeTest, ShorterSideIsThreeHundredFromTheRecordedDimensions) {
  struct Case {
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    QSize size;
  };
  // The shorter side becomes 300 and the other follows: 1080 x 1920 gives 1920 * 300 / 1080 =
  // 533.3, so 533. The longer side is not capped, as 6000 x 1000 shows, and a missing or zero
  // dimension gives a 300 square.
  const Case cases[] = {
      {4000, 3000, {400, 300}}, {1080, 1920, {300, 533}}, {500, 500, {300, 300}}, {std::nullopt, 400, {300, 300}},
      {400, std::nullopt, {300, 300}}, {500, 0, {300, 300}}, {6000, 1000, {1800, 300}},
  };
  for (const Case& c : cases) {
    // Packs both dimensions into one number for the failure message, with -1 for a missing one:
    // 4000 and 3000 read as 400003000.
    SCOPED_TRACE(c.width.value_or(-1) * 100000 + c.height.value_or(-1));
    EXPECT_EQ(fcHoverPreviewSize(c.width, c.height), c.size);
  }
}

TEST_F(UnclusterViewTest, ThePreviewShowsAfterThePointerRestsHalfASecondAndGoesWhenItMoves) {
  addImage(projectId, file(QStringLiteral("wide.png")), 10, 0, 800, 400);
  const std::vector<ImageModel> images = projectImages();
  UnclusterView* view = showView(images);
  FcUnclusterPhotoGrid* grid = view->grid();

  hover(grid, centreOf(grid->photoRect(0)));
  // Stops one millisecond short, so that the next step shows the wait to be exactly 500.
  clock()->advanceBy(499);
  EXPECT_FALSE(grid->hoverPreview().isVisible());
  clock()->advanceBy(1);
  ASSERT_TRUE(grid->hoverPreview().isVisible());
  EXPECT_EQ(grid->previewedPosition(), 0);
  // 800 x 400 scaled to a shorter side of 300.
  EXPECT_EQ(grid->hoverPreview().photoSize(), QSize(600, 300));
  settle();  // the decoded photo reaches the card
  EXPECT_FALSE(grid->hoverPreview().image().isNull());

  hover(grid, centreOf(grid->pickTileRect()));
  // The clock has not moved since the hover, so the preview is hidden by the move itself and not
  // by a timer.
  EXPECT_FALSE(grid->hoverPreview().isVisible());
  clock()->advanceBy(1000);
  EXPECT_FALSE(grid->hoverPreview().isVisible()) << "the add tile has no preview";
}

TEST_F(UnclusterViewTest, AGonePhotoIsMarkedDeletedAndOneThatCannotBeReadIsMarkedUnreadable) {
  struct Case {
    const char* name;
    QString path;
    // No value means that the photo decodes.
    std::optional<ImageDecodeFailure> failure;
  };
  const Case cases[] = {
      {"gone from disk", folder(QStringLiteral("gone.jpg")), ImageDecodeFailure::Missing},
      {"a note named .jpg", notAPhoto(QStringLiteral("notes.jpg")), ImageDecodeFailure::Unreadable},
      {"a JPEG cut short", cutShortJpeg(QStringLiteral("cut.jpg")), ImageDecodeFailure::Unreadable},
      {"a photo", file(QStringLiteral("here.png")), std::nullopt},
  };
  qint64 created = 10;
  // Distinct stamps give a definite view order, which is the reverse of the order of the cases.
  // The tiles are therefore looked up by path further down, not by case index.
  for (const Case& c : cases) addImage(projectId, c.path, created++);
  const std::vector<ImageModel> images = projectImages();
  UnclusterView* view = showView(images);
  settle();
  std::map<QString, QImage> tiles;  // as drawn on screen
  // One grab serves all the tiles, since photoRect() uses the same viewport coordinates.
  const QImage grid = view->grid()->viewport()->grab().toImage();
  for (std::size_t position = 0; position < images.size(); ++position) {
    tiles[images[position].path] = grid.copy(view->grid()->photoRect(static_cast<int>(position)));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view->imageCache().failure(c.path), c.failure);
    EXPECT_EQ(view->imageCache().hasFailed(c.path), c.failure.has_value());
  }
  EXPECT_TRUE(view->imageCache().image(file(QStringLiteral("here.png"))).has_value());
  // "照片被删除" and "照片无法读取" under the same icon: the two unreadable tiles look alike, the gone one not.
  const QImage& gone = tiles[cases[0].path];
  EXPECT_EQ(tiles[cases[1].path], tiles[cases[2].path]);
  EXPECT_NE(tiles[cases[1].path], gone);
  // The upper half holds the icon. It matches while the whole tiles differ, so the difference must
  // lie in the text below.
  const QRect iconBand(0, 0, gone.width(), gone.height() / 2);
  EXPECT_EQ(tiles[cases[1].path].copy(iconBand), gone.copy(iconBand));
}

TEST_F(UnclusterViewTest, TheControllerIsSharedByTagAndRemovedWithTheView) {
  const std::vector<ImageModel> images = recordedPhotos(2);
  UnclusterView* first = showView(images);
  clickPhoto(first->grid(), 1);
  // Same project and so the same tag, while the first view is still alive.
  auto* second = new UnclusterView(context(), project, images, std::nullopt, window.get());
  EXPECT_EQ(second->controller(), first->controller());
  EXPECT_EQ(controllersMade, 2) << "the second controller was offered and dropped";
  EXPECT_TRUE(second->controller()->isSelected(images[1].id)) << "the selection survives";
  EXPECT_EQ(registry.find<FcUnclusterController>(controllerTag(projectId)), first->controller());

  delete second;
  // There is no count of users: the controller goes with whichever view is deleted first, and the
  // remaining view's controller() turns null.
  EXPECT_EQ(registry.find<FcUnclusterController>(controllerTag(projectId)), nullptr);
  EXPECT_EQ(first->controller(), nullptr);
  clickPhoto(first->grid(), 0);  // a view whose controller went stays usable
}

TEST_F(UnclusterViewTest, AViewOutlivingItsRegistryGoesQuietly) {
  // On quit the router only schedules its pages for deletion, and the registry goes first.
  auto shutdownRegistry = std::make_unique<ServiceRegistry>();
  FcUnclusterViewContext shortLived = context();
  shortLived.registry = shutdownRegistry.get();
  // Made without a parent, so that the test alone decides when it goes, here after its registry.
  auto view = std::make_unique<UnclusterView>(std::move(shortLived), project, recordedPhotos(2));
  ASSERT_NE(view->controller(), nullptr);
  shutdownRegistry.reset();
  EXPECT_EQ(view->controller(), nullptr) << "the registry took its controller with it";
  view.reset();  // must not reach into the registry that is gone
  // The controller was registered in the short-lived registry, so the fixture's own must have
  // stayed empty.
  EXPECT_EQ(registry.find<FcUnclusterController>(controllerTag(projectId)), nullptr);
}

TEST_F(UnclusterViewTest, AnImportStillPausingWhenTheViewGoesEndsQuietlyAndGivesTheOverlayBack) {
  UnclusterView* view = showView({});
  ASSERT_TRUE(dropOn(view, {file(QStringLiteral("late/a.jpg"))}));
  ASSERT_EQ(ViewUtilLoading::referenceCount(), 1) << "the import is waiting for its overlay to paint";

  delete view;
  // Fires the pause's timer after the view and its controller have gone, so the import resumes
  // with neither left.
  clock()->advanceBy(FcUnclusterController::kOverlayPaintDelayMs);
  settle();
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_TRUE(importedPaths().isEmpty()) << "the project's view went, so its import stopped";
  EXPECT_EQ(registry.find<FcUnclusterController>(controllerTag(projectId)), nullptr);
}

TEST_F(UnclusterViewTest, DecodesThatFinishAfterTheViewWentAreDropped) {
  // Keeps each promise alive until the test finishes it; a QPromise destroyed unfinished would
  // cancel its future and so end the decode too early.
  std::vector<std::shared_ptr<QPromise<QImage>>> decodes;
  FcUnclusterViewContext held = context();
  held.decode = [&decodes](const QString&, QSize) {
    decodes.push_back(std::make_shared<QPromise<QImage>>());
    decodes.back()->start();
    return decodes.back()->future();
  };
  auto* view = new UnclusterView(std::move(held), project, recordedPhotos(3), std::nullopt, window.get());
  view->setGeometry(window->rect());
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Paints at once instead of posting a request, so the tiles have asked for their photos by the
  // next line. The count of 3 also shows that repeated painting starts no second decode.
  view->grid()->viewport()->repaint();
  ASSERT_EQ(decodes.size(), 3u) << "the shown tiles ask for their photos";
  delete view;
  for (const auto& decode : decodes) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    decode->addResult(image);
    decode->finish();
  }
  settle();  // nothing may touch the view that is gone
}

TEST_F(UnclusterViewTest, ThePhotoDecodeRunsOffTheUiThreadAtTwelveHundredWide) {
  QImage large(2400, 1600, QImage::Format_RGB32);
  large.fill(Qt::green);
  const QString path = folder(QStringLiteral("large.png"));
  ASSERT_TRUE(large.save(path, "PNG"));
  // Uses the cache's own decode, not the immediate one from context(), so the first request must
  // come back empty.
  DecodedImageCache cache;
  EXPECT_EQ(cache.image(path), std::nullopt);
  EXPECT_EQ(cache.pendingCount(), 1);
  EXPECT_EQ(cache.image(path), std::nullopt) << "asking again starts no second decode";
  // Kept in a named variable because the coroutine reads its capture through the lambda object,
  // which has to live until the await is over.
  auto ready = [&cache]() -> QCoro::Task<QString> { co_return co_await qCoro(&cache, &DecodedImageCache::imageReady); };
  const QString readyPath = await(ready());
  EXPECT_EQ(readyPath, path);
  const std::optional<QImage> image = cache.image(path);
  ASSERT_TRUE(image.has_value());
  // 2400 x 1600 is halved to a width of 1200, and the height follows to 800.
  EXPECT_EQ(image->size(), QSize(1200, 800));
}

}  // namespace
}  // namespace fc_test
