// The square photo grid driven through its window on a real project: columns and cell widths from the
// window and the target width, cells red for photos with an issue (checked in pixels), the mark menu from a
// right click at the pointer and from the "more" button, a primary click on a cell opening nothing, the
// filter narrowing the cells, and the analysis veil's texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include "page/component/common/decoded_image_cache.h"
#include "smart_pick/page/grid/sp_grid_geometry.h"
#include "smart_pick/page/grid/sp_photo_cell_painter.h"
#include "smart_pick/page/grid/sp_photo_grid_view.h"
#include "smart_pick_controller/sp_detail_fixture.h"

namespace {

class SpPhotoGridViewTest : public sp_test::SpDetailFixture {
 protected:
  void TearDown() override {
    grid.reset();
    cache.reset();
    SpDetailFixture::TearDown();
  }

  // Grey JPEGs on disk, imported into the project.
  void addPhotos(int count) {
    QStringList files;
    for (int k = 1; k <= count; ++k) {
      const QString path = shots.filePath(QStringLiteral("p%1.jpg").arg(k));
      QImage image(QSize(400, 300), QImage::Format_RGB32);
      image.fill(QColor(128, 128, 128));
      ASSERT_TRUE(image.save(path, "JPG"));
      files << path;
    }
    tick(controller->importImages(files));
    await(controller->dimensionsFilled());
  }
  // Writes the assignments into the row of the photo at `row` and returns its id.
  std::int64_t writeRow(int row, const QString& assignments) {
    const std::int64_t id = controller->images().at(static_cast<std::size_t>(row)).id;
    write([&](SqliteConnection& db) {
      db.execute(QStringLiteral("UPDATE sp_images SET %1 WHERE id = %2").arg(assignments).arg(id).toStdString());
      return std::int64_t{0};
    });
    return id;
  }
  void mark(int row, const QString& assignments) {
    writeRow(row, assignments);
    tick(controller->refreshProject());
  }
  // The same change read back as a pick's stored result is: only that photo's row.
  void changeRow(int row, const QString& assignments) { tick(controller->refreshImages({writeRow(row, assignments)})); }
  void showGrid(QSize size, SpPhotoGridView::ExtractRawPreview extract = {}) {
    cache = std::make_unique<DecodedImageCache>();
    grid = std::make_unique<SpPhotoGridView>(*controller, *cache, clock(), std::move(extract));
    grid->resize(size);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    // Every cell on screen has asked for its thumbnail and got it.
    grid->grab();
    ASSERT_TRUE(turnUntil([&] { return cache->pendingCount() == 0; }));
  }
  QPoint tileCentre(int row) const { return grid->viewport()->mapTo(grid.get(), grid->tileRect(row).center()); }
  QColor pixelAt(QPoint windowPos) const {
    const QImage shot = grid->grab().toImage();
    return shot.pixelColor(windowPos * shot.devicePixelRatio());
  }
  void clickAt(QPoint windowPos, Qt::MouseButton button) {
    QTest::mouseMove(grid->windowHandle(), windowPos);
    QTest::mouseClick(grid->windowHandle(), button, {}, windowPos);
    settle();
  }
  void choose(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
      if (action->text() != text) continue;
      const int before = changes;
      QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, menu.actionGeometry(action).center());
      ASSERT_TRUE(turnUntil([&] { return changes > before; }));
      settle();
      return;
    }
    FAIL() << "no item " << text.toStdString();
  }

  std::unique_ptr<DecodedImageCache> cache;
  std::unique_ptr<SpPhotoGridView> grid;
};

TEST_F(SpPhotoGridViewTest, ColumnsAndCellWidthsFollowTheWindowAndTheTargetWidth) {
  addPhotos(6);  // rows that fill the width exactly (2 × 645, 5 × 258) must not wrap early
  struct Case {
    const char* what;
    int windowWidth;
    double sliderT;  // 0.25: a target of 225; 1: 600
    int columns;
    int cellWidth;
  };
  for (const Case& row : {
           Case{"1300 px at the default 300", 1300, -1, 4, 312},
           Case{"a window narrower than one cell", 260, -1, 1, 240},
           Case{"the widest target", 1300, 1.0, 2, 635},
           Case{"a target of 225", 1300, 0.25, 5, 248},
       }) {
    SCOPED_TRACE(row.what);
    if (row.sliderT >= 0) controller->setGridThumbnailFromSliderT(row.sliderT);
    showGrid(QSize(row.windowWidth, 700));
    EXPECT_EQ(grid->columnCount(), row.columns);
    const QRect first = grid->tileRect(0);
    EXPECT_EQ(first.width(), row.cellWidth);
    EXPECT_EQ(first.height(), row.cellWidth);
    EXPECT_EQ(grid->viewport()->mapTo(grid.get(), first.topLeft()), QPoint(10, 10));
    const QRect last = grid->tileRect(row.columns - 1);
    EXPECT_EQ(last.top(), first.top()) << "the whole first row on one line";
    const QRect second = grid->tileRect(1);
    if (row.columns > 1) {
      EXPECT_EQ(second.left() - first.right() - 1, 10);
      EXPECT_EQ(second.top(), first.top());
    } else {
      EXPECT_EQ(second.top() - first.bottom() - 1, 10);
    }
    grid.reset();
  }
}

TEST_F(SpPhotoGridViewTest, APhotoWithAnIssueIsTintedRed) {
  addPhotos(2);
  mark(1, QStringLiteral("ai_blur = 1"));
  showGrid(QSize(1300, 700));
  const QColor plain = pixelAt(tileCentre(0));
  const QColor marked = pixelAt(tileCentre(1));
  EXPECT_NEAR(plain.red(), plain.green(), 6) << "a normal photo keeps its grey";
  EXPECT_GT(marked.red() - marked.green(), 20) << "the red tint over a marked photo";
}

// The grid paints the page's ground itself: the gaps and the cut corners of a cell show it, before and after
// the cell's picture, made on that ground, replaces the quick painting.
TEST_F(SpPhotoGridViewTest, TheCellsLieOnThePagesGroundWithTheirCornersCut) {
  addPhotos(2);
  showGrid(QSize(1300, 700));
  const QColor page = QColor::fromRgb(kSpPageGround);
  const auto looks = [&](const char* when) {
    SCOPED_TRACE(when);
    const QRect tile = grid->tileRect(0);
    const QPoint origin = grid->viewport()->mapTo(grid.get(), QPoint(0, 0));
    EXPECT_EQ(pixelAt(origin + QPoint(tile.right() + 5, tile.center().y())), page) << "the gap between two cells";
    EXPECT_EQ(pixelAt(origin + tile.topLeft()), page) << "the cut corner";
    EXPECT_NEAR(pixelAt(tileCentre(0)).green(), 128, 8) << "the photo";
  };
  looks("painted the quick way");
  ASSERT_TRUE(turnUntil([&] {
    grid->grab();
    return grid->cellPicturesInFlight() == 0;
  }));
  looks("painted from the cell's picture");
}

TEST_F(SpPhotoGridViewTest, ARightClickOpensTheMarkMenuAndItsChoiceShowsOnTheCell) {
  addPhotos(2);
  showGrid(QSize(1300, 700));
  clickAt(tileCentre(1), Qt::RightButton);
  QMenu* menu = grid->flyout().openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_LE((menu->pos() - grid->mapToGlobal(tileCentre(1))).manhattanLength(), 2) << "the menu opens at the pointer";
  choose(*menu, QStringLiteral("模糊"));
  ASSERT_EQ(grid->photos().size(), 2u);
  EXPECT_EQ(spIssueChipTexts(grid->photos()[1]), QStringList{QStringLiteral("模糊")});
  EXPECT_TRUE(grid->photos()[0].isNormal());
  QTest::mouseMove(grid->windowHandle(), QPoint(5, 690));  // off the cells, so no hover frame
  settle();
  const QColor marked = pixelAt(tileCentre(1));
  EXPECT_GT(marked.red() - marked.green(), 20);
}

TEST_F(SpPhotoGridViewTest, OnlyTheMoreButtonOpensAMenuOnAPrimaryClick) {
  addPhotos(1);
  showGrid(QSize(1300, 700));
  clickAt(tileCentre(0), Qt::LeftButton);
  EXPECT_FALSE(grid->flyout().isOpen());
  const QRect more = grid->moreButtonRect(0);
  clickAt(grid->viewport()->mapTo(grid.get(), more.center()), Qt::LeftButton);
  QMenu* menu = grid->flyout().openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_GE(menu->pos().y(), grid->viewport()->mapToGlobal(more.bottomLeft()).y() + 4) << "under the button";
  EXPECT_EQ(menu->actions().size(), 5);
}

TEST_F(SpPhotoGridViewTest, TheFilterNarrowsTheCells) {
  addPhotos(3);
  mark(2, QStringLiteral("m_duplicate = 1"));
  showGrid(QSize(1300, 700));
  EXPECT_EQ(grid->model()->rowCount(), 3);
  controller->setFilterKind(SpPhotoFilterKind::duplicate);
  settle();
  ASSERT_EQ(grid->photos().size(), 1u);
  EXPECT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(grid->photos()[0].id, controller->images()[2].id);
}

TEST_F(SpPhotoGridViewTest, RestingOnACellShowsThePhotoWholeSizedFromItsStoredDimensions) {
  addPhotos(3);
  mark(1, QStringLiteral("width = 3000, height = 4000"));
  mark(2, QStringLiteral("width = NULL"));
  showGrid(QSize(1300, 700));
  struct Case {
    const char* what;
    int row;
    QSize shown;
  };
  for (const Case& row : {
           Case{"landscape 4000 × 3000", 0, QSize(400, 300)},
           Case{"portrait 3000 × 4000", 1, QSize(300, 400)},
           Case{"no stored width", 2, QSize(300, 300)},
       }) {
    SCOPED_TRACE(row.what);
    QTest::mouseMove(grid->windowHandle(), QPoint(5, 690));
    settle();
    QTest::mouseMove(grid->windowHandle(), tileCentre(row.row));
    settle();
    clock()->advanceBy(SpPhotoGridView::kPreviewDelayMs - 1);
    settle();
    EXPECT_FALSE(grid->hoverPreview().isVisible()) << "not before 500 ms";
    clock()->advanceBy(1);
    settle();
    ASSERT_TRUE(grid->hoverPreview().isVisible());
    EXPECT_EQ(grid->hoverPreview().photoSize(), row.shown);
    EXPECT_FALSE(grid->hoverPreview().image().isNull()) << "the photo itself, from the cache";
  }
  QTest::mouseMove(grid->windowHandle(), QPoint(5, 690));
  settle();
  EXPECT_EQ(grid->hoveredRow(), -1);
  EXPECT_FALSE(grid->hoverPreview().isVisible()) << "gone once the pointer leaves the cells";
}

// Resting on the tile of a photo the analysis could not read tells why, in place of the photo's card (an old
// row without a reason still says it could not be read); a photo that was read shows its card, and the
// reason goes with the pointer.
TEST_F(SpPhotoGridViewTest, RestingOnAPhotoThatCouldNotBeReadShowsWhy) {
  addPhotos(3);
  mark(0, QStringLiteral("analysis_state = 4, analysis_error = '照片数据不完整：文件在图像中途结束'"));
  mark(2, QStringLiteral("analysis_state = 4"));
  showGrid(QSize(1300, 700));
  const auto restOn = [this](int row) {
    QTest::mouseMove(grid->windowHandle(), tileCentre(row));
    settle();
    clock()->advanceBy(SpPhotoGridView::kPreviewDelayMs);
    settle();
  };
  struct Case {
    int row;
    const char* told;  // nullptr: the photo's card, no tooltip
  };
  for (const Case& c : {Case{0, "无法读取此文件\n照片数据不完整：文件在图像中途结束"}, Case{1, nullptr},
                        Case{2, "无法读取此文件"}}) {
    SCOPED_TRACE(c.row);
    QTest::mouseMove(grid->windowHandle(), QPoint(5, 690));
    ASSERT_TRUE(turnUntil([] { return !QToolTip::isVisible(); })) << "gone once the pointer left the tile";
    restOn(c.row);
    EXPECT_EQ(QToolTip::isVisible(), c.told != nullptr);
    EXPECT_EQ(grid->hoverPreview().isVisible(), c.told == nullptr);
    if (c.told) {
      EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.told));
    }
  }
}

TEST_F(SpPhotoGridViewTest, ARunningPickVeilsThePhotosNotYetDoneAndTheVeilLiftsWhenItEnds) {
  addPhotos(5);
  engine.holdAll = true;
  showGrid(QSize(1300, 700));
  const QColor before = pixelAt(tileCentre(4));
  QCoro::Task<> starting = controller->startSmartPick(page);
  {
    ClockTicker ticker(clock(), 100);
    ASSERT_TRUE(turnUntil([&] { return engine.calls.size() == 3; }));
    settle();
  }
  ASSERT_EQ(grid->photos().size(), 5u);
  EXPECT_EQ(controller->project().pickSessionState, SpPickSessionState::running);
  // Three photos in the engine, the other two waiting (in the pick's own order).
  QStringList veils;
  for (const SpImage& photo : grid->photos()) veils << spAnalysisVeilText(photo, true);
  EXPECT_EQ(veils.count(QStringLiteral("挑图中")), 3) << veils.join(u' ').toStdString();
  EXPECT_EQ(veils.count(QStringLiteral("排队中")), 2) << veils.join(u' ').toStdString();
  const QColor veiled = pixelAt(tileCentre(4));
  EXPECT_LT(veiled.lightness(), before.lightness() - 40) << "55 % black over the queued photo";
  engine.holdAll = false;
  engine.expectedCalls = 5;
  engine.releaseWaiting();
  {
    ClockTicker ticker(clock(), 100);
    await(std::move(starting));
    await(controller->pickLoopEnded());
    ASSERT_TRUE(turnUntil([&] { return controller->project().pickSessionState == SpPickSessionState::completed; }));
    settle();
  }
  EXPECT_NEAR(pixelAt(tileCentre(4)).lightness(), before.lightness(), 6) << "no veil once the pick has ended";
}

TEST_F(SpPhotoGridViewTest, ACameraRawCellShowsItsEmbeddedPreviewOrThePlaceholder) {
  QStringList files;
  for (const char* name : {"good.dng", "broken.nef"}) {
    files << shots.filePath(QString::fromLatin1(name));
    QFile raw(files.back());
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write("raw sensor data");
  }
  tick(controller->importImages(files));
  await(controller->dimensionsFilled());
  ASSERT_EQ(controller->images().size(), 2u);
  QStringList asked;
  auto extract = [&asked](QString path) -> QCoro::Task<QByteArray> {
    asked << QFileInfo(path).fileName();
    if (!path.endsWith(QStringLiteral("good.dng"))) throw std::runtime_error("no preview");
    QImage preview(QSize(300, 300), QImage::Format_RGB32);
    preview.fill(QColor(20, 200, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    preview.save(&buffer, "JPG");
    co_return bytes;
  };
  showGrid(QSize(1300, 700), extract);
  settle();
  grid->grab();  // painted again: each preview is still asked for once
  settle();
  asked.sort();
  EXPECT_EQ(asked, (QStringList{"broken.nef", "good.dng"}));
  const int good = grid->photos()[0].path.endsWith(QStringLiteral("good.dng")) ? 0 : 1;
  const QColor shown = pixelAt(tileCentre(good));
  EXPECT_GT(shown.green() - shown.red(), 100) << "the embedded preview";
  const QColor placeholder = pixelAt(tileCentre(1 - good) + QPoint(0, 60));  // below the glyph and its text
  EXPECT_NEAR(placeholder.red(), placeholder.green(), 4) << "the grey placeholder ground";
  EXPECT_GT(placeholder.lightness(), 20);
}

TEST_F(SpPhotoGridViewTest, TheMasonryStacksTilesOfTheStoredAspectIntoTheShortestColumn) {
  addPhotos(5);
  mark(1, QStringLiteral("width = 3000, height = 4000"));
  mark(2, QStringLiteral("width = NULL, height = NULL"));
  mark(3, QStringLiteral("width = 4000, height = 2000"));
  controller->setPickListLayout(0);
  showGrid(QSize(1300, 400));
  ASSERT_TRUE(grid->masonry());
  struct Case {
    int row;
    int height;  // of a 312 px wide tile
    int column;
    int top;  // in the grid's own coordinates
  };
  for (const Case& row : {
           Case{0, 234, 0, 10},             // 4000 × 3000
           Case{1, 416, 1, 10},             // 3000 × 4000
           Case{2, 312, 2, 10},             // no stored size: square
           Case{3, 156, 3, 10},             // 4000 × 2000
           Case{4, 234, 3, 10 + 156 + 10},  // the shortest column is the fourth
       }) {
    SCOPED_TRACE(row.row);
    const QRect tile = grid->tileRect(row.row);
    EXPECT_EQ(tile.size(), QSize(312, row.height));
    const QPoint topLeft = grid->viewport()->mapTo(grid.get(), tile.topLeft());
    EXPECT_EQ(topLeft, QPoint(10 + row.column * 322, row.top));
  }
  // It scrolls as far as its longest column (416 and its gap), not as far as rows of these tiles would.
  EXPECT_EQ(grid->verticalScrollBar()->maximum(), 416 + 10 - grid->viewport()->height());
  // Back to the square grid: every tile square again, in rows.
  controller->setPickListLayout(1);
  settle();
  EXPECT_FALSE(grid->masonry());
  EXPECT_EQ(grid->tileRect(1).size(), QSize(312, 312));
  EXPECT_EQ(grid->viewport()->mapTo(grid.get(), grid->tileRect(4).topLeft()), QPoint(10, 10 + 322));
}

// A pick's stored result changes one photo's row: that cell repaints where it is, with the grid's model,
// scroll position and hovered cell kept; a change that moves or resizes cells rebuilds the grid.
TEST_F(SpPhotoGridViewTest, AChangedPhotoRepaintsInPlaceAndOnlyMovedCellsRebuildTheGrid) {
  struct Case {
    const char* what;
    SpPhotoFilterKind filter;
    int layout;  // 0: the masonry
    const char* change;  // on the second photo
    bool rebuilt;
  };
  for (const Case& row : {
           Case{"a mark under all photos", SpPhotoFilterKind::all, 1, "ai_blur = 1", false},
           Case{"a mark in the masonry", SpPhotoFilterKind::all, 0, "ai_overexposure = 1", false},
           Case{"a mark that brings the photo under the filter", SpPhotoFilterKind::blur, 1, "ai_blur = 1", true},
           Case{"new dimensions in the masonry", SpPhotoFilterKind::all, 0, "width = 300, height = 600", true},
           Case{"new dimensions in square cells", SpPhotoFilterKind::all, 1, "width = 300, height = 600", false},
       }) {
    SCOPED_TRACE(row.what);
    addPhotos(24);
    mark(0, QStringLiteral("ai_blur = 1"));
    controller->setFilterKind(row.filter);
    controller->setPickListLayout(row.layout);
    showGrid(QSize(1300, 700));
    bool reset = false;
    QObject::connect(grid->model(), &QAbstractItemModel::modelAboutToBeReset, [&reset] { reset = true; });
    QTest::mouseMove(grid->windowHandle(), tileCentre(0));
    settle();
    const int hovered = grid->hoveredRow();
    const QColor before = pixelAt(tileCentre(grid->photos().size() > 1 ? 1 : 0));

    changeRow(1, QString::fromLatin1(row.change));
    settle();

    EXPECT_EQ(reset, row.rebuilt);
    EXPECT_EQ(grid->photos(), controller->displayImages()) << "the cells show what the controller holds";
    if (!row.rebuilt) {
      EXPECT_EQ(grid->hoveredRow(), hovered) << "the hovered cell is kept";
      const QColor after = pixelAt(tileCentre(1));
      if (QString::fromLatin1(row.change).startsWith(QStringLiteral("ai_"))) {
        EXPECT_NEAR(before.red(), before.green(), 6) << "grey before its mark";
        EXPECT_GT(after.red() - after.green(), 20) << "the mark shows on the cell at once";
      }
    }
    grid.reset();
    exec(QStringLiteral("DELETE FROM sp_images"));
    tick(controller->refreshProject());
  }
}

// The grid keeps each cell's picture dressed in its face and the lines of its texts for scrolling; these
// changes alter what a cell must show, and the cell then looks exactly as it does in a grid just made that
// kept nothing, so a cell drawn from what was kept of its old look is caught.
TEST_F(SpPhotoGridViewTest, AChangedPhotoNeverShowsWhatItsCellKeptOfTheOldLook) {
  addPhotos(2);
  const QString renamed = shots.filePath(QStringLiteral("renamed_after_the_ceremony.jpg"));
  ASSERT_TRUE(QFile::copy(controller->images().at(1).path, renamed));
  controller->setPickShowPhotoInfo(1);
  const auto settleCells = [this](SpPhotoGridView& view) {
    ASSERT_TRUE(turnUntil([&] {
      view.grab();
      return cache->pendingCount() == 0 && view.cellPicturesInFlight() == 0;
    }));
  };
  const auto cell = [](SpPhotoGridView& view) { return view.viewport()->grab(view.tileRect(1)).toImage(); };
  showGrid(QSize(1300, 700));
  settleCells(*grid);
  // The pointer resting on the cell dresses it for the hover; once it leaves, the hover's look is gone.
  const QImage unhovered = cell(*grid);
  QTest::mouseMove(grid->windowHandle(), tileCentre(1));
  settle();
  EXPECT_NE(cell(*grid), unhovered) << "lit and framed under the pointer";
  QTest::mouseMove(grid->windowHandle(), QPoint(5, 690));
  settle();
  EXPECT_EQ(cell(*grid), unhovered) << "the hover's look gone with the pointer";

  const std::int64_t id = controller->images().at(1).id;
  struct Case {
    const char* what;
    QString statement;
  };
  const QString photo = QStringLiteral("UPDATE sp_images SET %1 WHERE id = %2");
  const QString project = QStringLiteral("UPDATE sp_projects SET pick_session_state = %1");
  for (const Case& c : {
           Case{"a mark", photo.arg(QStringLiteral("ai_blur = 1")).arg(id)},
           Case{"a second mark", photo.arg(QStringLiteral("m_duplicate = 1")).arg(id)},
           Case{"the marks cleared", photo.arg(QStringLiteral("ai_blur = 0, m_duplicate = 0")).arg(id)},
           Case{"a renamed file", photo.arg(QStringLiteral("path = '%1'").arg(renamed)).arg(id)},
           Case{"new dimensions", photo.arg(QStringLiteral("width = 640, height = 480")).arg(id)},
           Case{"a new file size", photo.arg(QStringLiteral("file_size = 123456")).arg(id)},
           Case{"a pick running over the photo", project.arg(spIndex(SpPickSessionState::running))},
           Case{"the photo in the engine", photo.arg(QStringLiteral("analysis_state = 2")).arg(id)},
           Case{"the pick over", project.arg(spIndex(SpPickSessionState::completed))},
       }) {
    SCOPED_TRACE(c.what);
    const QImage before = cell(*grid);
    exec(c.statement);
    tick(controller->refreshProject());
    settleCells(*grid);
    const QImage after = cell(*grid);
    EXPECT_NE(after, before) << "the change shows on the cell";
    EXPECT_GT(grid->dressedCellPictures(), 0) << "drawn from the kept pictures";
    SpPhotoGridView fresh(*controller, *cache, clock());
    fresh.resize(grid->size());
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    settleCells(fresh);
    EXPECT_EQ(after, cell(fresh)) << "as a grid that kept nothing shows it";
  }
}

TEST(SpAnalysisVeil, ShownOnlyWhileAPickRunsOnPhotosNotDone) {
  struct Case {
    SpImageAnalysisState state;
    bool running;
    QString text;
  };
  for (const Case& row : {
           Case{SpImageAnalysisState::queued, true, QStringLiteral("排队中")},
           Case{SpImageAnalysisState::idle, true, QStringLiteral("排队中")},
           Case{SpImageAnalysisState::analyzing, true, QStringLiteral("挑图中")},
           Case{SpImageAnalysisState::done, true, {}},
           Case{SpImageAnalysisState::unreadable, true, {}},
           Case{SpImageAnalysisState::queued, false, {}},
           Case{SpImageAnalysisState::analyzing, false, {}},
       }) {
    SpImage photo;
    photo.analysisState = row.state;
    EXPECT_EQ(spAnalysisVeilText(photo, row.running), row.text)
        << static_cast<int>(row.state) << " running " << row.running;
  }
}

}  // namespace
