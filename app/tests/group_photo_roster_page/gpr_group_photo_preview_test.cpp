// The roster's group-photo preview in a real window: the toolbar's texts and controls by the state it is
// given, the zoom text and "合适", the add-face mode drawn through the window (left before the faces are
// added, refused for a tiny box, left when the roster turns busy), the recycle flyout restoring a face with
// the removed head cut from the photo, the row-line hint, and the head region rule.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTest>
#include <memory>

#include "group_photo_roster/page/preview/gpr_group_photo_image_layer.h"
#include "group_photo_roster/page/preview/gpr_group_photo_zoomable_preview.h"
#include "group_photo_roster/page/preview/gpr_recycle_face_flyout.h"
#include "page/component/common/add_face_mode_toggle_button.h"
#include "page/component/common/add_face_region_overlay.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/common/zoomable_viewport.h"
#include "photo_tools/pt_dialog_input.h"
#include "support/project_pane_probe.h"
#include "widgets/widget_fixture.h"

namespace gpr_preview_test {
namespace {

using test_support::clickThroughWindow;

// Tests the preview that wraps the face layer with a toolbar, a zoomable view, the add-face
// overlay and the recycle flyout. Each widget test fills a GprPreviewInputs, shows the preview,
// acts through the window and then looks at widgets, pixels or recorded callbacks. The preview
// asks through its callbacks and is told through setInputs, so a change of state is played by
// copying inputs(), altering the copy and handing it back. The photo is a real file, because the
// preview and the flyout both decode it.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Far from the grey of 90 in red (208) and blue (144), so the two areas stay distinct even with
// the tolerances used below.
const QColor kHeadColour(0xD0, 0x30, 0x90);

// Builds a 60 by 60 face at height 200. Despite the name, the face has no seat when row is empty;
// the toolbar test relies on that.
GprGroupFace seated(std::int64_t id, double x, std::optional<std::int64_t> row, std::optional<QString> name) {
  GprGroupFace face;
  face.id = id;
  face.x = x;
  face.y = 200;
  face.width = 60;
  face.height = 60;
  face.gridRow = row;
  face.matchedName = std::move(name);
  return face;
}

// Gives each test its own photo on disk and at most one preview at a time. show() can be called
// again within a test: assigning the new preview destroys the one before it.
class GprPreviewTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    ASSERT_TRUE(folder.isValid());
    // A grey photo with one magenta head where the recycled face was.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(90, 90, 90));
    // The block covers x 560 to 719 and y 150 to 319, larger than a recycled head needs. A 40
    // pixel square at (610, 210), widened as in the head test, spans about x 593 to 667 and y 196
    // to 264, so the cut contains nothing but this colour.
    for (int y = 150; y < 320; ++y)
      for (int x = 560; x < 720; ++x) image.setPixelColor(x, y, kHeadColour);
    photoPath = folder.filePath("group.png");
    ASSERT_TRUE(image.save(photoPath));
  }
  // The bare minimum: no faces and no callbacks. A test adds just what it is about, and controls
  // that depend on a callback stay hidden until one is given.
  GprPreviewInputs inputs() {
    GprPreviewInputs in;
    in.imagePath = photoPath;
    in.imageWidth = kWidth;
    in.imageHeight = kHeight;
    return in;
  }
  void show(GprPreviewInputs in) {
    preview = std::make_unique<GprGroupPhotoZoomablePreview>(std::move(in), window.get());
    preview->setGeometry(0, 0, 1000, 700);
    preview->show();
    settle();
  }
  void TearDown() override {
    // The preview is a child of the window but owned by the unique_ptr, so it goes before the
    // window can delete it as well.
    preview.reset();
    WidgetFixture::TearDown();
  }

  void screenshot(const QString& name) {
    // Writes a picture just when the environment variable names a folder; an ordinary run skips
    // it, and no check depends on it.
    const QByteArray to = qgetenv("VEXILO_GPR_SCREENSHOTS");
    if (!to.isEmpty()) window->grab().save(QDir(QString::fromLocal8Bit(to)).filePath(name));
  }

  // Removes the directory and the photo when the fixture is destroyed, after TearDown has already
  // taken down the preview that reads it.
  QTemporaryDir folder;
  QString photoPath;
  std::unique_ptr<GprGroupPhotoZoomablePreview> preview;
};

TEST(GprHeadRect, TheFaceSquareWidensToTheHeadInsideThePhoto) {
  struct Case {
    const char* name;
    QRectF square;
    QSizeF image;
    QRectF head;
  };
  // The square gains 0.42 of its side left and right and 0.35 above and below: from 100 to 200 it
  // becomes 58 to 242 across and 65 to 235 down. Near an edge the side that would leave the photo
  // is cut, so 10 - 42 becomes 0. In the last case a side of 1 widens to a mere 1.84 by 1.70, and
  // the 8 pixel minimum applies from the left and top: 997.58 + 8 = 1005.58.
  const Case cases[] = {
      {"in the middle", {100, 100, 100, 100}, {1000, 1000}, {QPointF(58, 65), QPointF(242, 235)}},
      {"held at the top left", {10, 10, 100, 100}, {1000, 1000}, {QPointF(0, 0), QPointF(152, 145)}},
      {"held at the bottom right", {900, 900, 100, 100}, {1000, 1000}, {QPointF(858, 865), QPointF(1000, 1000)}},
      {"at least 8 pixels", {998, 998, 1, 1}, {1000, 1000}, {QPointF(997.58, 997.65), QPointF(1005.58, 1005.65)}},
  };
  for (const Case& c : cases) {
    const QRectF head = gprExpandFaceRectToHead(c.square, c.image);
    EXPECT_NEAR(head.left(), c.head.left(), 1e-9) << c.name;
    EXPECT_NEAR(head.top(), c.head.top(), 1e-9) << c.name;
    EXPECT_NEAR(head.right(), c.head.right(), 1e-9) << c.name;
    EXPECT_NEAR(head.bottom(), c.head.bottom(), 1e-9) << c.name;
  }
}

TEST_F(GprPreviewTest, TheToolbarShowsWhatTheRosterHolds) {
  struct Case {
    const char* name;
    std::vector<GprGroupFace> faces;
    int unnamed;
    // Empty and zero differ: without a value the row count is hidden, while 0 is shown as a count
    // of no rows.
    std::optional<int> rows;
    int recycled;
    bool fixable;
    QString heads;
    bool warning;
    bool rowSwitch;
    QString rowText;  // empty: no row count
  };
  // The row switch is expected in the second case alone although its callback is set in all three.
  // The third case has a face but no seat, which shows that seats decide, not the number of faces.
  const std::vector<Case> cases = {
      {"no faces", {}, 0, std::nullopt, 0, false, "共0人，0人无姓名", false, false, ""},
      {"seated, one unnamed", {seated(1, 100, 1, "A"), seated(2, 300, 2, std::nullopt)}, 1, 2, 0, true,
       "共2人，1人无姓名", true, true, "共2排"},
      {"no seats yet", {seated(1, 100, std::nullopt, "A")}, 0, 0, 3, false, "共1人，0人无姓名", false, false, "共0排"},
  };
  for (const Case& c : cases) {
    GprPreviewInputs in = inputs();
    in.faces = std::make_shared<const std::vector<GprGroupFace>>(c.faces);
    in.unnamedFaceCount = c.unnamed;
    in.placedRowCount = c.rows;
    // The recycled faces may share one position, since the toolbar uses their number and nothing
    // else.
    for (int i = 0; i < c.recycled; ++i) in.recycledFaces.push_back(GprRecycledGroupFace{.id = i + 1, .x = 600, .y = 200, .width = 60, .height = 60});
    // The callback doubles as the switch for the link: without it the link stays hidden, even in
    // the third case where a row count is shown.
    if (c.fixable) in.onFixRowCount = [] {};
    in.onShowRowConnectLinesChanged = [](bool) {};
    show(std::move(in));
    // The label holds rich text, so the markup is stripped before the wording is compared. The
    // next check searches the raw markup instead, because the warning exists there as a colour.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(preview->headCount()->text()).toPlainText(),
              c.heads)
        << c.name;
    EXPECT_EQ(preview->headCount()->text().contains(QStringLiteral("#ff7a6b")), c.warning) << c.name;
    EXPECT_EQ(preview->rowLineSwitch()->isVisible(), c.rowSwitch) << c.name;
    EXPECT_EQ(preview->rowCount()->isVisible(), !c.rowText.isEmpty()) << c.name;
    if (!c.rowText.isEmpty()) {
      EXPECT_EQ(preview->rowCount()->text(), c.rowText) << c.name;
    }
    EXPECT_EQ(preview->fixRowCountLink()->isVisible(), c.fixable) << c.name;
    EXPECT_EQ(preview->recycleButton()->isVisible(), c.recycled > 0) << c.name;
    if (c.recycled > 0) {
      EXPECT_EQ(preview->recycleButton()->text(), QStringLiteral("%1 个人脸被删除").arg(c.recycled));
    }
    EXPECT_FALSE(preview->addFaceButton()->isVisible()) << "no add-face callback: no button";
  }
}

TEST_F(GprPreviewTest, ThePhotoShowsThroughTheFaceLayerAroundTheFaces) {
  GprPreviewInputs in = inputs();
  in.faces = std::make_shared<const std::vector<GprGroupFace>>(
      std::vector<GprGroupFace>{seated(1, 100, 1, QStringLiteral("A")), seated(2, 300, 1, std::nullopt)});
  show(std::move(in));
  GprGroupPhotoImageLayer& layer = *preview->imageLayer();
  // Waits for the decode and for the fade to finish; during the fade the photo is blended with
  // what lies behind it and neither colour would match.
  ASSERT_TRUE(test_support::settleUntil([&layer] { return layer.photo() != nullptr && layer.photo()->opacity() >= 1.0; }));
  const QImage shown = window->grab().toImage();
  // Photo pixels as the window shows them, away from the faces: the grey field and the magenta head.
  const auto shownAt = [&](QPoint photoPixel) {
    // Scales a photo pixel to the layer's current size, since the view has fitted the 800 by 600
    // photo to the space it has.
    const QPoint at(photoPixel.x() * layer.width() / kWidth, photoPixel.y() * layer.height() / kHeight);
    return shown.pixelColor(layer.mapTo(window.get(), at));
  };
  const struct {
    QPoint photoPixel;
    QColor colour;
  } cases[] = {{QPoint(40, 500), QColor(90, 90, 90)}, {QPoint(640, 235), kHeadColour}};
  // Neither point is near a face, whose boxes start at x 100 and 300. If the face layer painted a
  // background of its own over the photo, both would show that instead. The 12 is the sum over
  // three channels and leaves room for scaling.
  for (const auto& c : cases) {
    const QColor seen = shownAt(c.photoPixel);
    EXPECT_LE(std::abs(seen.red() - c.colour.red()) + std::abs(seen.green() - c.colour.green()) +
                  std::abs(seen.blue() - c.colour.blue()),
              12)
        << "photo pixel " << c.photoPixel.x() << ", " << c.photoPixel.y() << " shows " << seen.name().toStdString();
  }
}

TEST_F(GprPreviewTest, TheZoomTextFollowsTheViewAndFitReturnsToIt) {
  GprPreviewInputs in = inputs();
  in.faces = std::make_shared<const std::vector<GprGroupFace>>();
  // Built by hand and not through show(), which would settle and let the view report its scale
  // before the dash could be seen.
  preview = std::make_unique<GprGroupPhotoZoomablePreview>(std::move(in), window.get());
  EXPECT_EQ(preview->zoomText()->text(), QStringLiteral("—")) << "before the view reports a scale";
  preview->setGeometry(0, 0, 1000, 700);
  preview->show();
  ASSERT_TRUE(test_support::settleUntil([this] { return preview->zoomText()->text() != QStringLiteral("—"); }));
  const QString fitted = preview->zoomText()->text();
  EXPECT_EQ(fitted, QStringLiteral("%1%").arg(std::lround(preview->viewport()->state().scale() * 100)));
  test_support::ptWheelOn(preview->viewport(), QPoint(300, 300), 3);
  ASSERT_TRUE(test_support::settleUntil([&] { return preview->zoomText()->text() != fitted; })) << "zoomed in";
  clickThroughWindow(preview->fitButton());
  // The preview keeps its size throughout, so fitting again has to give the very same percentage.
  EXPECT_TRUE(test_support::settleUntil([&] { return preview->zoomText()->text() == fitted; })) << "fitted again";
}

TEST_F(GprPreviewTest, ABoxDrawnInAddFaceModeLeavesTheModeBeforeTheFacesAreAdded) {
  std::vector<QRectF> added;
  // Starts as true, so the later check for false can pass just when the callback has run and seen
  // the mode already off.
  bool modeWhileAdding = true;
  GprPreviewInputs in = inputs();
  in.faces = std::make_shared<const std::vector<GprGroupFace>>();
  // A QCoro task starts at once, and this one awaits nothing, so both values are recorded by the
  // time the call returns.
  in.onAddFacesInRegion = [&](QRectF rect) -> QCoro::Task<> {
    modeWhileAdding = preview->addFaceMode();
    added.push_back(rect);
    co_return;
  };
  show(std::move(in));
  ASSERT_TRUE(preview->addFaceButton()->isVisible());
  // The transform is empty until the view has been laid out. It is dereferenced below and the
  // drawn box is converted with it, so drawing has to wait for it.
  ASSERT_TRUE(test_support::settleUntil([this] { return preview->viewport()->transform().has_value(); }));
  clickThroughWindow(preview->addFaceButton());
  ASSERT_TRUE(preview->addFaceMode());
  ASSERT_TRUE(preview->addFaceOverlay()->isVisible());

  AddFaceRegionOverlay* overlay = preview->addFaceOverlay();
  // Moves 3 pixels across and 2 down. A slip of the hand like this must neither add faces nor
  // throw the user out of the mode.
  test_support::ptDragOn(overlay, QPoint(300, 300), QPoint(303, 302));  // a few pixels: too small
  settle();
  EXPECT_TRUE(added.empty()) << "refused";
  EXPECT_TRUE(preview->addFaceMode()) << "the mode stays";

  const ZoomableViewportTransform view = *preview->viewport()->transform();
  // Photo to view is offset plus photo point times scale. Working forward from (100, 100) and
  // (300, 250) gives the places to drag between, and the callback must return those photo
  // coordinates whatever the zoom is.
  const QPointF from = view.offset + QPointF(100, 100) * view.scale;
  const QPointF to = view.offset + QPointF(300, 250) * view.scale;
  const auto onOverlay = [&](QPointF inViewport) {
    // The overlay and the viewport have separate coordinates, so the point goes through global
    // ones. toPoint rounds to whole pixels here, which is why the results are compared within 2
    // photo pixels.
    return overlay->mapFromGlobal(preview->viewport()->mapToGlobal(inViewport.toPoint()));
  };
  test_support::ptDragOn(overlay, onOverlay(from), onOverlay(to));
  settle();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_FALSE(modeWhileAdding) << "left before the callback";
  EXPECT_FALSE(preview->addFaceOverlay()->isVisible());
  EXPECT_NEAR(added[0].left(), 100, 2);
  EXPECT_NEAR(added[0].top(), 100, 2);
  EXPECT_NEAR(added[0].right(), 300, 2);
  EXPECT_NEAR(added[0].bottom(), 250, 2);

  clickThroughWindow(preview->addFaceButton());
  ASSERT_TRUE(preview->addFaceMode());
  // A copy of the current inputs with one flag changed: the add-face callback is still set, so it
  // is the flag that ends the mode and disables the button, which is not the same as hiding it.
  GprPreviewInputs busy = preview->inputs();
  busy.addFaceDisabled = true;
  preview->setInputs(std::move(busy));
  EXPECT_FALSE(preview->addFaceMode()) << "a busy roster leaves the mode";
  EXPECT_FALSE(preview->addFaceButton()->isEnabled());
}

TEST_F(GprPreviewTest, TheRecycleFlyoutShowsTheRemovedHeadAndRestoresIt) {
  std::vector<std::int64_t> restored;
  GprPreviewInputs in = inputs();
  in.faces = std::make_shared<const std::vector<GprGroupFace>>();
  in.recycledFaces = {GprRecycledGroupFace{.id = 42, .x = 610, .y = 210, .width = 40, .height = 40}};
  in.onRestoreRecycledFace = [&](std::int64_t id) -> QCoro::Task<> {
    restored.push_back(id);
    co_return;
  };
  show(std::move(in));
  clickThroughWindow(preview->recycleButton());
  // The panel is null when the flyout is closed, which the test uses in both directions: here it
  // must exist, and after restoring or while busy it must not.
  QWidget* panel = preview->recycleFlyout().openPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->window()));
  QStringList lines;
  for (QLabel* label : panel->findChildren<QLabel*>()) lines << label->text();
  EXPECT_TRUE(lines.contains(QStringLiteral("以下人脸已从合影中移除，可随时还原"))) << lines.join('|').toStdString();
  QPushButton* restore = nullptr;
  for (QPushButton* button : panel->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("还原")) restore = button;
  ASSERT_NE(restore, nullptr);
  ASSERT_TRUE(restore->isEnabled());
  // The head, decoded off the UI thread, fills the cell above the button in the photo's colour.
  QWidget* cell = restore->parentWidget();
  // Polls because the head arrives later from the decoder. The sample point is the middle of the
  // area above the button; red within 12 of 208 and blue within 12 of 144 rule out the photo's
  // grey.
  ASSERT_TRUE(test_support::settleUntil([&] {
    const QImage shot = cell->grab().toImage();
    const QColor middle = shot.pixelColor(cell->width() / 2, (cell->height() - restore->height()) / 2);
    return std::abs(middle.red() - kHeadColour.red()) < 12 && std::abs(middle.blue() - kHeadColour.blue()) < 12;
  })) << "the magenta head";
  screenshot(QStringLiteral("gpr_recycle_flyout.png"));

  clickThroughWindow(restore);
  settle();
  EXPECT_EQ(restored, std::vector<std::int64_t>{42});
  EXPECT_EQ(preview->recycleFlyout().openPanel(), nullptr) << "closed first";

  // The inputs still list face 42, because the preview reports the wish to restore and does not
  // edit the list. That is why the recycle button is still there to be tried in the busy state.
  GprPreviewInputs busy = preview->inputs();
  busy.onRestoreRecycledFace = {};
  busy.restoreDisabled = true;
  preview->setInputs(std::move(busy));
  ASSERT_TRUE(preview->recycleButton()->isVisible()) << "the button stays while busy";
  clickThroughWindow(preview->recycleButton());
  EXPECT_EQ(preview->recycleFlyout().openPanel(), nullptr) << "but opens nothing";
}

TEST_F(GprPreviewTest, TheRowLineHintShowsWithTheLinesAndLetsThePointerThrough) {
  std::vector<bool> switched;
  GprPreviewInputs in = inputs();
  // One face with a seat is enough to make the row switch appear, and without the switch there
  // would be nothing to click.
  in.faces = std::make_shared<const std::vector<GprGroupFace>>(std::vector{seated(1, 100, 1, "A")});
  in.onShowRowConnectLinesChanged = [&](bool on) { switched.push_back(on); };
  show(std::move(in));
  EXPECT_FALSE(preview->rowLineHint()->isVisible());
  clickThroughWindow(preview->rowLineSwitch());
  EXPECT_EQ(switched, std::vector<bool>{true}) << "the switch asks; the page decides";
  // Plays the page's part: the click above has merely called back, and the hint appears once the
  // new value comes in through setInputs.
  GprPreviewInputs on = preview->inputs();
  on.showRowConnectLines = true;
  preview->setInputs(std::move(on));
  ASSERT_TRUE(preview->rowLineHint()->isVisible());
  EXPECT_EQ(preview->rowLineHint()->text(), QStringLiteral("按空格键可关闭排连线"));
  // The hint lies over the photo, so without this attribute it would take the hover and clicks
  // meant for what is under it.
  EXPECT_TRUE(preview->rowLineHint()->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Checks the flag passed on to the layer and not pixels: a row with one face has no line to look
  // for.
  EXPECT_TRUE(preview->imageLayer()->inputs().showRowConnectLines) << "the layer draws the lines";
}

}  // namespace
}  // namespace gpr_preview_test
