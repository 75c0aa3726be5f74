// The grid preview: its geometry rules as tables, and the preview driven by the mouse through its window:
// selecting, panning, drag-swapping, hands-free moves, the action column and adding into empty cells.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "jigsaw/data/jigsaw_grid_geometry.h"
#include "jigsaw/data/template_presets.h"
#include "jigsaw/page/jigsaw_grid_template_preview.h"
#include "jigsaw/page/jigsaw_preview_paint.h"
#include "jigsaw_controller_fixture.h"
#include "page/component/common/decoded_image_cache.h"
#include "pump_until.h"

namespace {

// An unknown id gives a default template rather than an error. Callers go on to dereference its
// grid, so the id has to be one of the presets.
JigsawTemplate gridById(const QString& id) {
  for (const JigsawTemplate& t : TemplatePresets::allGridTemplates())
    if (t.id == id) return t;
  return {};
}

TEST(JigsawGridGeometry, FitsAndLaysOutCellsAsThePreviewDraws) {
  JigsawToolState state;
  state.jigsawWidth = state.jigsawHeight = 1200;
  state.needsAutoScale = true;
  // The tighter side decides: 600 / 1200 is a half, but 400 / 1200 is a third.
  EXPECT_DOUBLE_EQ(jigsawGridGeometry(state, 600, 400).scale, 1.0 / 3);
  EXPECT_DOUBLE_EQ(jigsawAutoScale(10, 10, 1000, 1000), 4.0);
  EXPECT_DOUBLE_EQ(jigsawAutoScale(100000, 100, 100, 100), 0.05);

  state.needsAutoScale = false;
  state.scale = 50;  // 600 × 600 canvas
  const JigsawGridGeometry g = jigsawGridGeometry(state, 600, 600);
  // Border and spacing shrink with the canvas, 18 × 0.5 = 9, so the inner side is 600 - 2 × 9 =
  // 582. Two cells share it with one gap, (582 - 9) / 2 = 286.5, and the second starts at 286.5 +
  // 9 = 295.5.
  EXPECT_DOUBLE_EQ(g.side, 600);
  EXPECT_DOUBLE_EQ(g.border, 9);
  EXPECT_DOUBLE_EQ(g.spacing, 9);
  EXPECT_EQ(g.inner, QSizeF(582, 582));
  const GridLayout tian = *gridById("grid_4_1").grid();
  EXPECT_EQ(g.cellRect(tian, tian.cells[0]), QRectF(0, 0, 286.5, 286.5));
  EXPECT_EQ(g.cellRect(tian, tian.cells[3]), QRectF(295.5, 295.5, 286.5, 286.5));
  const GridLayout t = *gridById("grid_4_6").grid();
  // One unit is (582 - 9 × 9) / 10 = 50.1. A cell also covers the gaps between its own units, so
  // three units are 150.3 + 18 = 168.3 wide, and the next cell starts one gap later, at 177.3.
  EXPECT_NEAR(g.cellRect(t, t.cells[0]).width(), 582, 1e-9);  // ten units of 50.1 and nine gaps
  EXPECT_NEAR(g.cellRect(t, t.cells[1]).width(), 3 * 50.1 + 2 * 9, 1e-9);
  EXPECT_NEAR(g.cellRect(t, t.cells[2]).left(), 3 * 50.1 + 3 * 9, 1e-9);

  // Hit tests: edges included, the first listed wins on a shared edge, gaps find nothing.
  EXPECT_EQ(jigsawFindCellAt(tian, g, QPointF(286.5, 10)), 0);
  EXPECT_EQ(jigsawFindCellAt(tian, g, QPointF(290, 10)), std::nullopt);
  EXPECT_EQ(jigsawFindCellAt(tian, g, QPointF(295.5, 295.5)), 3);
  // Without spacing the two cells meet at half the inner width, 291, so the point lies on both
  // edges and the lower index wins.
  state.spacing = 0;
  const JigsawGridGeometry touching = jigsawGridGeometry(state, 600, 600);
  EXPECT_EQ(jigsawFindCellAt(tian, touching, QPointF(touching.inner.width() / 2, 5)), 0);
}

TEST(JigsawGridGeometry, APhotoPansOnlyAlongItsOverhang) {
  JigsawToolState state;
  state.photos = {"a"};
  state.imageSizes = {QSize(3000, 2000)};
  state.imageCellOffsets = {QPointF()};
  // To cover 300 × 300 the photo is scaled to 450 × 300. It overhangs by 75 on the left and right
  // and not at all vertically, so a pan is cut to ±75 and its vertical part dropped.
  EXPECT_EQ(jigsawPannedOffset(state, 0, QSizeF(300, 300), QPointF(500, 40)), QPointF(75, 0));
  EXPECT_EQ(jigsawPannedOffset(state, 0, QSizeF(300, 300), QPointF(-80, -40)), QPointF(-75, 0));
  state.imageSizes = {std::nullopt};  // unknown size: the cell's own proportions, no pan
  EXPECT_EQ(jigsawPannedOffset(state, 0, QSizeF(300, 300), QPointF(50, 50)), QPointF());
}

class JigsawGridPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // Stands in for the file dialog: it records the requested group and answers with whatever
    // pickAnswer holds at the time of the call, so a test can set the answer after the preview is
    // built.
    pickers.pickOpenFile = [this](FilePickerTypeGroup group) -> QCoro::Task<std::optional<QString>> {
      pickedGroups.append(group);
      std::optional<QString> answer = pickAnswer;
      co_return answer;
    };
    controller.changeJigsawType(2);
    controller.selectTemplate(gridById("grid_4_1"));
    controller.changeShadowBlur(0);
    preview = std::make_unique<JigsawGridTemplatePreview>(controller, images, pickers);
    preview->resize(600, 600);
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    // The first frame fits 1200 × 1200 into 600 × 600 and stores 50 %.
    ASSERT_TRUE(test_support::pumpUntil([this] { return !controller.state().needsAutoScale; }));
  }
  void TearDown() override {
    // The preview was built from the controller, the images and the pickers, so it is destroyed
    // before any of them.
    preview.reset();
    controller.drainStartedWork(std::chrono::seconds(5));
  }

  // The registered size has to match the saved file, because the pan limits follow from it.
  QString photo(const QString& name, QColor colour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.filePath(name + ".png");
    EXPECT_TRUE(image.save(path));
    doubles.sizes.insert(path, {uint32_t(size.width()), uint32_t(size.height())});
    return path;
  }

  // Setting 50 % directly gives the cells known positions at once, without waiting for a frame to
  // fit the canvas again.
  void addPhotos(const QStringList& paths) {
    controller.addPhotos(paths);
    controller.drainStartedWork(std::chrono::seconds(5));
    controller.applyAutoScale(50);
  }

  // Cell i's rectangle in the preview.
  QRectF cell(int i) const {
    const GridLayout layout = *controller.state().selectedTemplate->grid();
    return preview->geometry().cellInArea(layout, layout.cells[i]);
  }
  QPoint centre(int i) const { return cell(i).center().toPoint(); }
  QWindow* window() const { return preview->windowHandle(); }

  // Presses at the first point, moves through the others and releases at the last, so the path
  // needs at least one point. The events go to the window, which passes them on to the widget
  // under the pointer as real input would.
  void drag(const QList<QPoint>& path) {
    QTest::mousePress(window(), Qt::LeftButton, {}, path.front());
    for (qsizetype i = 1; i < path.size(); ++i) QTest::mouseMove(window(), path[i]);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, path.back());
  }

  // Renders the widget afresh and reads one pixel. The photos are single colours, so tests can
  // compare exactly.
  QColor shown(QPoint at) const { return preview->grab().toImage().pixelColor(at); }

  QTemporaryDir folder;
  JigsawControllerDoubles doubles;
  JigsawToolController controller{jigsawTestDeps(doubles)};
  DecodedImageCache images;
  FilePickers pickers;
  std::optional<QString> pickAnswer;
  QList<FilePickerTypeGroup> pickedGroups;
  std::unique_ptr<JigsawGridTemplatePreview> preview;
};

TEST_F(JigsawGridPreviewTest, AClickSelectsACellAndItsActionsFlipAndRemoveThePhoto) {
  addPhotos({photo("r", Qt::red, {400, 400}), photo("b", Qt::blue, {400, 400})});
  // The photo appears only after events have been processed, so the test waits for its colour
  // before clicking.
  ASSERT_TRUE(test_support::pumpUntil([&] { return shown(centre(1)) == QColor(Qt::blue); }));
  QTest::mouseClick(window(), Qt::LeftButton, {}, centre(1));
  EXPECT_EQ(controller.state().currentIndex, 1);
  QTest::mouseClick(window(), Qt::LeftButton, {}, centre(0));
  EXPECT_EQ(controller.state().currentIndex, 0);
  // The selection frame is drawn just inside the cell, and the action column stands 10 pixels to its right.
  EXPECT_EQ(shown(cell(0).topLeft().toPoint() + QPoint(1, 20)), QColor::fromRgba(0xFF00E64B));
  // Cell 1 was selected first; its left edge shows plain photo again, so the frame has moved on to
  // cell 0.
  EXPECT_EQ(shown(cell(1).topLeft().toPoint() + QPoint(1, 200)), QColor(Qt::blue));
  auto* flip = preview->findChild<QWidget*>("flipHorizontal");
  ASSERT_NE(flip, nullptr);
  ASSERT_TRUE(flip->isVisible());
  EXPECT_NEAR(flip->parentWidget()->x(), cell(0).right() + 10, 1);
  // The button's centre is converted to the preview's coordinates, because the click is sent to
  // the window.
  QTest::mouseClick(window(), Qt::LeftButton, {}, flip->mapTo(preview.get(), flip->rect().center()));
  EXPECT_TRUE(controller.state().imageTransforms[0].flipHorizontal);
  auto* remove = preview->findChild<QWidget*>("remove");
  QTest::mouseClick(window(), Qt::LeftButton, {}, remove->mapTo(preview.get(), remove->rect().center()));
  // The actions apply to the selected cell 0, so the blue photo moves up to index 0.
  ASSERT_EQ(controller.state().photos.size(), 1);
  EXPECT_TRUE(controller.state().photos[0].endsWith("b.png"));
}

TEST_F(JigsawGridPreviewTest, ADragInsideACellPansAndOneThatLeavesItSwapsOntoAPhotoOnly) {
  addPhotos({photo("wide", Qt::red, {3000, 2000}), photo("b", Qt::blue, {400, 400}), photo("g", Qt::green, {400, 400})});
  const QPoint start = centre(0);
  // The cell is about 286 wide, so 40 pixels right and 30 down from its centre stay inside it and
  // the drag counts as a pan.
  drag({start, start + QPoint(10, 0), start + QPoint(40, 30)});
  const QPointF panned = controller.state().imageCellOffsets[0];
  EXPECT_GT(panned.x(), 0);
  EXPECT_EQ(panned.y(), 0);  // a landscape photo in a square cell pans only sideways
  EXPECT_FALSE(controller.state().dragSourceIndex.has_value());

  // The pointer crosses cell 1 but is released over cell 2, and only the cell of the release takes
  // part in the swap. The pan made above is dropped, so the photo arrives centred in its new cell.
  drag({centre(0), centre(0) + QPoint(10, 0), centre(1), centre(2)});
  EXPECT_EQ(controller.state().photos.value(2).endsWith("wide.png"), true);
  EXPECT_EQ(controller.state().imageCellOffsets.value(2), QPointF());

  // Released over the empty fourth cell: nothing moves.
  const QStringList before = controller.state().photos;
  drag({centre(1), centre(1) + QPoint(10, 0), centre(3)});
  EXPECT_EQ(controller.state().photos, before);
  EXPECT_FALSE(controller.state().hoveredCellIndex.has_value());
}

TEST_F(JigsawGridPreviewTest, AClickOnAnyEmptyCellAddsTheChosenPhotoAsTheNextOne) {
  addPhotos({photo("r", Qt::red, {400, 400}), photo("b", Qt::blue, {400, 400})});
  pickAnswer = photo("g", Qt::green, {400, 400});
  QTest::mouseClick(window(), Qt::LeftButton, {}, centre(3));
  ASSERT_TRUE(test_support::pumpUntil([&] { return controller.state().photos.size() == 3; }));
  EXPECT_EQ(pickedGroups.value(0), jigsawPhotoPickerGroup());
  // The click was on cell 3, but photos fill the cells in list order, so the new one takes index 2
  // and cell 3 stays empty.
  EXPECT_EQ(controller.state().photos[2], *pickAnswer);
  ASSERT_TRUE(test_support::pumpUntil([&] { return shown(centre(2)) == QColor(Qt::green); }));
  // An empty cell still shows its light grey face.
  EXPECT_EQ(shown(cell(3).bottomRight().toPoint() - QPoint(5, 5)), QColor::fromRgba(0xFFF3F2F1));
}

TEST_F(JigsawGridPreviewTest, HandsFreeDragsMoveTheCanvasAndADoubleClickCentresIt) {
  addPhotos({photo("r", Qt::red, {400, 400})});
  controller.setHandsFreeMode(true);
  drag({QPoint(300, 300), QPoint(320, 310), QPoint(350, 330)});
  // The canvas moves by the pointer's whole path, (350 - 300, 330 - 300), in screen pixels and not
  // scaled by the zoom of 50 %.
  EXPECT_EQ(controller.state().dragOffset, QPointF(50, 30));
  // The same press selects no cell in this mode.
  EXPECT_EQ(controller.state().currentIndex, -1);
  QTest::mouseDClick(window(), Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_EQ(controller.state().dragOffset, QPointF());
  // An answer is ready, so an empty list of requested groups means the click never asked for a
  // file.
  pickAnswer = QStringLiteral("never.png");
  QTest::mouseClick(window(), Qt::LeftButton, {}, centre(3));
  EXPECT_TRUE(pickedGroups.isEmpty());
}

}  // namespace
