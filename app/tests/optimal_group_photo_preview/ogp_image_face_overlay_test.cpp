// The photo preview offscreen: its layers, toolbar, face targets and menus, the add-face mode, the defect
// highlight's sequence and Space panning, with the preview files read through the real engine library.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ogp_overlay_fixture.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"
#include "optimal_group_photo/preview/ogp_content_paint_layer.h"
#include "optimal_group_photo/preview/ogp_content_stack.h"
#include "optimal_group_photo/preview/ogp_face_context_menu_target.h"
#include "optimal_group_photo/preview/ogp_file_fade_in.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/preview/ogp_issue_highlight_animator.h"
#include "optimal_group_photo/preview/ogp_issue_marks.h"
#include "optimal_group_photo/preview/ogp_overlay_geometry.h"
#include "optimal_group_photo/preview/ogp_overlay_toolbar.h"
#include "optimal_group_photo/preview/ogp_toolbar_button.h"
#include "page/component/common/add_face_mode_toggle_button.h"
#include "page/component/common/add_face_region_overlay.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/common/zoomable_viewport.h"
#include "page/component/face/ogp_face_frame_geometry.h"

namespace ogp_test {
namespace {


// Runs the whole overlay widget without its page: a test edits the shared inputs, hands them over
// through apply, and reads layers, toolbar, face targets and animators back from the overlay. The
// widget is shown at 1000 × 700 because its viewport has to report a transform before any geometry
// can be checked, and apply waits for that. The inputs are kept between calls, so edits within a
// test add up. Animations are moved by setting their value or jumping to their end, and the page's
// side is played by callbacks that record what they receive.
class OgpImageFaceOverlayTest : public OgpRealEngineTest {
 protected:
  void SetUp() override {
    OgpRealEngineTest::SetUp();
    photo = writePhoto(QStringLiteral("IMG_0042.jpg"), kPhoto, {400, 300});
    in.image.id = 1;
    in.image.path = photo;
    in.image.width = 400;
    in.image.height = 300;
    // A display path equal to the work base is a photo without edits; the layer test brings the
    // preview file in by changing the display path alone.
    in.workBasePath = photo;
    in.displayPath = photo;
    in.logicalWidth = 400;
    in.logicalHeight = 300;
    in.faces = faceList({});
    // Nothing in this coroutine awaits, so the request is recorded during the call itself. The
    // answer is read from the fixture each time, which lets a test change it after SetUp.
    in.onIssueHighlightChanged = [this](bool on) -> QCoro::Task<bool> {
      highlightRequests.push_back(on);
      co_return acceptHighlight;
    };
    overlay.resize(1000, 700);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
  }

  // Reads the engine has not answered yet would outlive the test.
  void TearDown() override {
    // An EXPECT, so that the decodes are still settled after a timeout here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay.rasters().pendingFileLoads() == 0; }, 10000));
    settleDecodes();
  }

  // Applies the inputs and lets the viewport report its fit.
  void apply() {
    overlay.setInputs(in);
    // The transform is empty until the viewport has made its first fit, and coordinates mapped
    // before that would mean nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.viewport()->transform().has_value(); }, 2000));
    // On a second call the transform is already there and the wait ends at once, so the events
    // queued by the new inputs are delivered explicitly.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  void click(QWidget* widget, Qt::MouseButton button, QPoint at) { QTest::mouseClick(widget, button, {}, at); }

  QString photo;
  OgpImageFaceOverlayInputs in;
  OgpImageFaceOverlay overlay;
  std::vector<bool> highlightRequests;
  // The page's answer to a highlight request; false plays a page that refuses the switch.
  bool acceptHighlight = true;
};

TEST_F(OgpImageFaceOverlayTest, LayersOfThePhotoFollowItsEditsAndTheCompareHold) {
  const QString fused = writePhoto(QStringLiteral("fused_1.jpg"), kFused, {400, 300});
  struct Case {
    const char* name;
    QString displayPath;
    std::optional<QByteArray> packed;
    bool compareHold;
    bool fileShown, memoryShown, previewShown;
  };
  // The rows share one overlay and run in this order. The decode counts after the loop depend on
  // it: the fused file comes in with the second row and stays the display path to the end.
  for (const Case& c : {
           Case{"no edit", photo, std::nullopt, false, false, false, true},
           Case{"fused file on disk", fused, std::nullopt, false, true, false, true},
           Case{"compare hold", fused, std::nullopt, true, true, false, false},
           Case{"memory preview", fused, packedPreview(400, 300, kFused), false, false, true, true},
       }) {
    in.displayPath = c.displayPath;
    in.previewPacked = c.packed;
    in.compareHold = c.compareHold;
    apply();
    settleDecodes();
    // isVisibleTo asks about the layer relative to its parent only. In the compare hold row the
    // file layer therefore still counts as shown while the preview layer around it is hidden.
    EXPECT_EQ(overlay.previewFileLayer()->isVisibleTo(overlay.previewLayer()), c.fileShown) << c.name;
    EXPECT_EQ(overlay.memoryPreviewLayer()->isVisibleTo(overlay.previewLayer()), c.memoryShown) << c.name;
    EXPECT_EQ(overlay.previewLayer()->isVisibleTo(&overlay), c.previewShown) << c.name;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.photoLayer()->image().isNull(); }, 5000)) << c.name;
    // The photo layer holds the unedited picture in every row, so the compare hold only has to
    // hide what lies above it.
    EXPECT_TRUE(closeTo(overlay.photoLayer()->image().pixel(200, 150), kPhoto)) << c.name;
    if (c.fileShown) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.previewFileLayer()->image().isNull(); }, 5000)) << c.name;
      EXPECT_TRUE(closeTo(overlay.previewFileLayer()->image().pixel(200, 150), kFused)) << c.name;
    }
  }
  // The hold hides the preview without decoding it again; a new epoch does.
  EXPECT_EQ(overlay.previewFileLayer()->decodeCount(), 1);
  EXPECT_EQ(overlay.photoLayer()->decodeCount(), 1);
  // With the packed preview gone the file layer is in charge again. The epoch becomes the suffix
  // of its key, so the unchanged path counts as a new picture.
  in.previewPacked.reset();
  in.previewEpoch = 4;
  apply();
  EXPECT_EQ(overlay.previewFileLayer()->key(), fused + QStringLiteral("|4"));
  EXPECT_EQ(overlay.previewFileLayer()->decodeCount(), 2);
}

TEST_F(OgpImageFaceOverlayTest, TheRetouchLayerTakesInputOnlyForBrushToolsWithoutSpace) {
  struct Case {
    OgpRetouchTool tool;
    bool brush, strokes, compare, shape;
    bool shown, interactive;
  };
  // Existing strokes keep the layer visible under the select tool, but without input. The compare
  // hold hides it even with a brush and strokes, and a protection shape takes the input away from
  // the eraser while the layer stays visible.
  for (const Case& c : {
           Case{OgpRetouchTool::select, false, false, false, false, false, false},
           Case{OgpRetouchTool::select, false, true, false, false, true, false},
           Case{OgpRetouchTool::cloneStamp, true, false, false, false, true, true},
           Case{OgpRetouchTool::cloneStamp, true, true, true, false, false, false},
           Case{OgpRetouchTool::eraser, true, false, false, true, true, false},
           Case{OgpRetouchTool::blur, true, false, false, false, true, true},
       }) {
    in.tool = c.tool;
    in.retouchToolActive = c.brush;
    OgpRetouchStroke stroke;
    stroke.points = {1, 1, 5, 5};
    // Without strokes the inputs still carry a list, an empty one, rather than a null pointer.
    in.strokes = std::make_shared<const std::vector<OgpRetouchStroke>>(
        c.strokes ? std::vector{stroke} : std::vector<OgpRetouchStroke>{});
    in.compareHold = c.compare;
    in.eraserProtectionShape = c.shape ? std::optional(OgpEraserProtectionShape::rect) : std::nullopt;
    apply();
    OgpCloneStampOverlay* strokes = overlay.cloneStampOverlay();
    EXPECT_EQ(strokes->isVisibleTo(&overlay), c.shown) << int(c.tool);
    // The rows state nothing about the inputs of a hidden layer, so the remaining checks are
    // skipped for it.
    if (!c.shown) continue;
    EXPECT_EQ(strokes->inputs().enabled, c.interactive) << int(c.tool);
    // The attribute has to be the opposite of the enabled flag: a visible layer that takes no
    // input must let the mouse through to the widgets below it.
    EXPECT_EQ(strokes->testAttribute(Qt::WA_TransparentForMouseEvents), !c.interactive) << int(c.tool);
    EXPECT_EQ(strokes->inputs().width, 400);
    EXPECT_EQ(strokes->geometry(), overlay.contentStack()->rect());
  }
}

TEST_F(OgpImageFaceOverlayTest, TheToolbarShowsWhatThePhotoAllows) {
  // A path with backslashes, of which the title must show the last part alone. The pictures still
  // come from the file written in SetUp, since the other two paths are unchanged.
  in.image.path = QStringLiteral("D:\\shots\\IMG_0042.jpg");
  struct Case {
    const char* name;
    bool canUndo, canRedo, restorable;
    bool historyShown, undoEnabled, redoEnabled, compareShown;
  };
  // Undo and redo appear as a pair as soon as one of them is possible, and each is enabled by its
  // own flag. Compare and restore follow whether the photo can be restored.
  for (const Case& c : {
           Case{"nothing to undo", false, false, false, false, false, false, false},
           Case{"undo only", true, false, true, true, true, false, true},
           Case{"redo only", false, true, false, true, false, true, false},
       }) {
    in.canUndo = c.canUndo;
    in.canRedo = c.canRedo;
    in.canRestoreToOriginal = c.restorable;
    // Both callbacks are set in the first row too, so there the missing restorable flag alone
    // keeps compare and restore hidden.
    in.onCompareHoldChanged = [](bool) {};
    in.onRestoreAll = [] {};
    apply();
    OgpOverlayToolbar* bar = overlay.toolbar();
    EXPECT_EQ(bar->undoButton()->isVisibleTo(bar), c.historyShown) << c.name;
    EXPECT_EQ(bar->redoButton()->isVisibleTo(bar), c.historyShown) << c.name;
    EXPECT_EQ(bar->historyDivider()->isVisibleTo(bar), c.historyShown) << c.name;
    EXPECT_EQ(bar->undoButton()->isEnabled(), c.undoEnabled) << c.name;
    EXPECT_EQ(bar->redoButton()->isEnabled(), c.redoEnabled) << c.name;
    EXPECT_EQ(bar->compareButton()->isVisibleTo(bar), c.compareShown) << c.name;
    EXPECT_EQ(bar->restoreButton()->isVisibleTo(bar), c.compareShown) << c.name;
    EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("IMG_0042.jpg")) << c.name;
  }
  // A photo of 400 × 300 is previewed at its own size, so the view scale can be used for the label
  // without conversion.
  EXPECT_EQ(overlay.toolbar()->zoomLabel()->text(), ogpZoomLabelText(overlay.viewScale()));
}

// A 40-megapixel photo after a small one: its first view fits the whole photo, and the zoom label reads the
// scale of the photo's own pixels, not of its half-size preview.
// Its size may come with its first inputs, or in later inputs of the same photo (its pixel size read after
// it was chosen): both fit.
TEST_F(OgpImageFaceOverlayTest, ALargePhotoOpensFittedWithTheZoomOfItsOwnPixels) {
  for (const bool sizeLater : {false, true}) {
    SCOPED_TRACE(sizeLater ? "size in later inputs" : "size with the photo");
    // Each round goes back to the small photo first, so that the large one always arrives as a
    // change of photo with an older view in place.
    in.image.id = 1;
    in.logicalWidth = 400;
    in.logicalHeight = 300;
    apply();
    in.image.id = 2;
    // Here photo 2 is handed over while the sizes are still 400 × 300. The view fitted to them has
    // to be fitted again when the real size follows under the same id.
    if (sizeLater) apply();
    in.image.width = 7296;
    in.image.height = 5472;
    in.logicalWidth = 7296;
    in.logicalHeight = 5472;
    apply();
    const QSizeF preview = overlay.previewContentSize();
    ASSERT_LT(preview.width(), 7296) << "a photo this large is previewed reduced";
    const QSizeF area = overlay.viewport()->size();
    // The smaller ratio lets the whole photo in; the larger one would cut off the other dimension.
    const double fit = std::min(area.width() / preview.width(), area.height() / preview.height());
    EXPECT_NEAR(overlay.viewScale(), fit, 0.02) << "the first view fits the photo";
    // The view scale counts preview pixels, so it is multiplied by preview width over photo width.
    // With a preview 3648 wide, 0.35 becomes 0.35 × 3648 / 7296 = 0.175.
    EXPECT_EQ(overlay.toolbar()->zoomLabel()->text(), ogpZoomLabelText(overlay.viewScale() * preview.width() / 7296));
    EXPECT_DOUBLE_EQ(ogpPhotoScale(0.35, 3648, 7296), 0.175);
    EXPECT_DOUBLE_EQ(ogpPhotoScale(1.25, 400, 400), 1.25);
  }
}

TEST_F(OgpImageFaceOverlayTest, TitleWidthsAndZoomLabels) {
  OgpOverlayToolbarState all;
  all.canUndo = true;
  all.compareShown = all.bakeShown = all.restoreShown = true;
  // Centred in 900, a title of 216 leaves (900 - 216) / 2 = 342 on either side. Twice 342 is more
  // than 500, so the narrower band in the next line gives the title 48 instead.
  EXPECT_EQ(ogpToolbarTitleWidth(900, all), 216);
  EXPECT_EQ(ogpToolbarTitleWidth(500, all), 48);
  // With an empty state each side needs less: (900 - 412) / 2 = 244.
  EXPECT_EQ(ogpToolbarTitleWidth(900, OgpOverlayToolbarState{}), 412);
  EXPECT_EQ(ogpZoomLabelText(1), QStringLiteral("100%"));
  EXPECT_EQ(ogpZoomLabelText(0.333), QStringLiteral("33%"));

  OgpOverlayToolbar bar;
  bar.resize(900, OgpOverlayToolbar::kHeight);
  bar.setState(all);
  EXPECT_EQ(bar.titleLabel()->width(), 216);
  EXPECT_EQ(bar.titleLabel()->x(), 342);  // centred over the whole band
}

TEST_F(OgpImageFaceOverlayTest, LeavingTheCompareButtonEndsTheHold) {
  std::vector<bool> reports;
  in.canRestoreToOriginal = true;
  in.onCompareHoldChanged = [&](bool held) { reports.push_back(held); };
  apply();
  OgpToolbarButton* compare = overlay.toolbar()->compareButton();
  // Only a press is sent. No release follows in this test, so the hold can end through the leave
  // event alone.
  QTest::mousePress(compare, Qt::LeftButton, {}, QPoint(13, 13));
  EXPECT_TRUE(overlay.compareHeld());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(compare, &leave);
  // Comparing the whole list also rules out a repeated report of either state.
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
  EXPECT_FALSE(overlay.compareHeld());
}

TEST_F(OgpImageFaceOverlayTest, AButtonsTooltipShowsSoonAfterThePointerEntersAndGoesWhenItLeaves) {
  in.canRestoreToOriginal = true;
  apply();
  overlay.show();
  OgpToolbarButton* compare = overlay.toolbar()->compareButton();
  QHelpEvent styleTip(QEvent::ToolTip, QPoint(13, 13), compare->mapToGlobal(QPoint(13, 13)));
  EXPECT_TRUE(QApplication::sendEvent(compare, &styleTip));  // taken: the style's slower tooltip never shows
  EXPECT_FALSE(QToolTip::isVisible());
  QEnterEvent enter(QPointF(13, 13), QPointF(13, 13), compare->mapToGlobal(QPointF(13, 13)));
  QApplication::sendEvent(compare, &enter);
  // Still hidden directly after the enter event, as the tooltip comes with a delay; the next line
  // waits for it.
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
  EXPECT_EQ(QToolTip::text(), QStringLiteral("按住查看原图"));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(compare, &leave);
  // Waited for as well, because the tooltip need not be gone by the time the leave event returns.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

TEST_F(OgpImageFaceOverlayTest, TheLaterFaceTakesOverlapsAndMenusOfferWhatThePageAllows) {
  // Two faces of 100 × 100 overlapping by half; face 2 is replaced.
  in.faces = faceList({testFace(1, 100, 100, 100), testFace(2, 150, 100, 100)});
  // Being in this set is what gives face 2 its restore entry in the menus further down.
  in.replacedFaceIds = std::make_shared<const QSet<std::int64_t>>(QSet<std::int64_t>{2});
  std::vector<std::int64_t> tapped;
  QPointF anchor;
  in.onFaceTap = [&](const OgpFaceModel& face, QPointF at) {
    tapped.push_back(face.id);
    anchor = at;
  };
  in.onRestoreFace = [](const OgpFaceModel&) {};
  in.onDeleteFace = [](const OgpFaceModel&) {};
  apply();
  OgpContentStack* stack = overlay.contentStack();
  // In content coordinates the boxes span 100 to 200 and 150 to 250 across, so x = 190 lies in
  // both. It is mapped to the stack because childAt works in widget pixels.
  const QPoint overlap = stack->fromContent({190, 150}).toPoint();
  // childAt returns the topmost child, so this checks the stacking order of the targets as well as
  // their places.
  QWidget* hit = stack->childAt(overlap);
  ASSERT_EQ(hit, overlay.faceTargets()[1]);
  click(hit, Qt::LeftButton, hit->mapFrom(stack, overlap));
  EXPECT_EQ(tapped, (std::vector<std::int64_t>{2}));
  // The flyout opens at the frame's top-right corner in window coordinates: the box grown by 15 a side.
  const QRectF frame = ogpCalculateFaceRect(testFace(2, 150, 100, 100), QRectF(0, 0, 400, 300), {400, 300});
  // The box ends at 150 + 100 = 250 on the right and starts at 100 on top, which gives 265 and 85.
  EXPECT_EQ(frame.topRight(), QPointF(265, 85));
  // The corner goes from content to stack to overlay coordinates and is rounded to whole pixels on
  // the way, so the expected anchor has to be rounded at the same step.
  EXPECT_EQ(anchor, QPointF(stack->mapTo(&overlay, stack->fromContent(frame.topRight()).toPoint())));

  // Opens the menu with a right click, collects its texts and closes it again, so that the next
  // call starts without an open menu. The list stays empty if no menu opened. The click has to
  // return while the menu is open, or there would be nothing to read.
  const auto menuTexts = [](OgpFaceContextMenuTarget* target) {
    QTest::mouseClick(target, Qt::RightButton, {}, QPoint(2, 2));
    QStringList texts;
    if (QMenu* menu = target->openMenu()) {
      for (QAction* action : menu->actions()) texts << action->text();
      menu->close();
    }
    return texts;
  };
  // Face 2 is replaced and offers restore before delete; face 1 has nothing to restore, although
  // the restore callback is set for both.
  EXPECT_EQ(menuTexts(overlay.faceTargets()[1]), (QStringList{QStringLiteral("还原"), QStringLiteral("删除")}));
  EXPECT_EQ(menuTexts(overlay.faceTargets()[0]), QStringList{QStringLiteral("删除")});
  // While faces are being added the page withholds both actions.
  in.onRestoreFace = nullptr;
  in.onDeleteFace = nullptr;
  in.addingFaces = true;
  apply();
  EXPECT_FALSE(overlay.faceTargets()[1]->hasMenu());
  EXPECT_TRUE(menuTexts(overlay.faceTargets()[1]).isEmpty());
}

TEST_F(OgpImageFaceOverlayTest, ADragStartingOnAFacePansInsteadOfTapping) {
  in.faces = faceList({testFace(1, 100, 100, 150)});
  int taps = 0;
  in.onFaceTap = [&](const OgpFaceModel&, QPointF) { ++taps; };
  apply();
  ZoomableViewport* viewport = overlay.viewport();
  // Zoomed in so that there is room to pan.
  for (int i = 0; i < 5; ++i) {
    // Each round is one wheel notch of 120 at the same point, given as an angle delta with no
    // pixel delta.
    QWheelEvent wheel(QPointF(500, 300), viewport->mapToGlobal(QPointF(500, 300)), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  // Read after zooming, since the wheel events change the view as well.
  const QPointF before = viewport->state().offset();
  OgpFaceContextMenuTarget* target = overlay.faceTargets()[0];
  const QPoint start(target->width() / 2, target->height() / 2);
  QTest::mousePress(target, Qt::LeftButton, {}, start);
  // Built by hand so that it carries the held left button. A move has no button of its own, hence
  // NoButton first and LeftButton among the buttons held.
  QMouseEvent move(QEvent::MouseMove, start + QPoint(30, 20), target->mapToGlobal(start + QPoint(30, 20)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(30, 20));
  EXPECT_EQ(taps, 0);
  // The content follows the pointer pixel for pixel: the offset grows by the 30 and 20 of the
  // drag, not scaled by the zoom.
  EXPECT_EQ(viewport->state().offset(), before + QPointF(30, 20));
  // A plain click afterwards taps again, so the drag left no state behind that would swallow it.
  QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(taps, 1);
}

TEST_F(OgpImageFaceOverlayTest, AMenuEntryClosesTheMenuBeforeItsAction) {
  in.faces = faceList({testFace(1, 100, 100, 100)});
  // Starts as true, so the test also fails if the action never runs.
  bool menuOpenDuringAction = true;
  // Captured by reference and filled in after apply, because the targets are created from the
  // inputs that already contain this callback.
  OgpFaceContextMenuTarget* target = nullptr;
  in.onDeleteFace = [&](const OgpFaceModel&) { menuOpenDuringAction = target->openMenu() != nullptr; };
  apply();
  target = overlay.faceTargets()[0];
  QTest::mouseClick(target, Qt::RightButton, {}, QPoint(2, 2));
  ASSERT_NE(target->openMenu(), nullptr);
  target->openMenu()->actions().front()->trigger();
  EXPECT_FALSE(menuOpenDuringAction);
}

TEST_F(OgpImageFaceOverlayTest, ADrawnRegionReachesThePageInStoredPixels) {
  in.image.width = 6000;
  in.image.height = 4000;
  in.logicalWidth = 6000;
  in.logicalHeight = 4000;  // shown at 3000 × 2000
  std::vector<QRectF> regions;
  in.onAddFaceInRegion = [&](QRectF pixels) -> QCoro::Task<> {
    regions.push_back(pixels);
    co_return;
  };
  apply();
  // The preview is half the photo's size in each direction, which is the factor the region below
  // has to be scaled back by.
  ASSERT_EQ(overlay.previewContentSize(), QSizeF(3000, 2000));
  QTest::mouseClick(overlay.toolbar()->addFaceToggle(), Qt::LeftButton);
  ASSERT_TRUE(overlay.addFaceMode());
  EXPECT_TRUE(overlay.addFaceOverlay()->isVisibleTo(&overlay));
  // The signal stands for a region drawn by hand and carries it in preview pixels.
  Q_EMIT overlay.addFaceOverlay()->confirmed(QRectF(QPointF(100, 50), QPointF(200, 150)));
  ASSERT_EQ(regions.size(), 1u);
  // Doubled from preview to stored pixels: (100, 50) becomes (200, 100) and (200, 150) becomes
  // (400, 300).
  EXPECT_EQ(regions[0], QRectF(QPointF(200, 100), QPointF(400, 300)));
  EXPECT_FALSE(overlay.addFaceMode());
  // Entering again, then a detection starting elsewhere ends the mode.
  QTest::mouseClick(overlay.toolbar()->addFaceToggle(), Qt::LeftButton);
  ASSERT_TRUE(overlay.addFaceMode());
  in.addingFaces = true;
  apply();
  EXPECT_FALSE(overlay.addFaceMode());
  EXPECT_FALSE(overlay.toolbar()->addFaceToggle()->isEnabled());
}

TEST_F(OgpImageFaceOverlayTest, AHighlightWithoutMarkedFacesVeilsThePhotoAndSaysSo) {
  in.faces = faceList({testFace(1, 100, 100, 80)});  // no defect
  in.issueHighlight = true;
  apply();
  OgpIssueHighlightAnimator& anim = overlay.animator();
  EXPECT_TRUE(anim.visualActive());
  // With no marked face there is nothing to trace or label, so both stand at 1 at once and only
  // the veil is animated.
  EXPECT_EQ(anim.trace().value(), 1);
  EXPECT_EQ(anim.labels().value(), 1);
  EXPECT_TRUE(anim.veil().isRunning());
  anim.veil().jumpToEnd();
  EXPECT_NEAR(overlay.dimPainter().progress, 1, 1e-9);
  ASSERT_TRUE(overlay.noIssueHint()->isVisibleTo(&overlay));
  EXPECT_EQ(overlay.noIssueHint()->text(), QStringLiteral("该照片未检测到明显瑕疵"));
  const std::optional<QPointF> centre =
      ogpPhotoCenterInViewport(overlay.viewport()->transform(), {400, 300}, overlay.previewContentSize());
  ASSERT_TRUE(centre.has_value());
  // Widget geometry is in whole pixels while the photo's centre is not, so a small distance
  // between them is allowed.
  EXPECT_LE((QPointF(overlay.noIssueHint()->geometry().center()) - *centre).manhattanLength(), 2);
  EXPECT_TRUE(overlay.highlightOffHint()->isVisibleTo(&overlay));
  // The celebration hides the photo area with its hints, and gives it back.
  in.hidePhoto = true;
  apply();
  EXPECT_FALSE(overlay.viewport()->isVisibleTo(&overlay));
  EXPECT_FALSE(overlay.noIssueHint()->isVisibleTo(&overlay));
  EXPECT_FALSE(overlay.highlightOffHint()->isVisibleTo(&overlay));
  in.hidePhoto = false;
  apply();
  EXPECT_TRUE(overlay.noIssueHint()->isVisibleTo(&overlay));

  in.issueHighlight = false;
  apply();
  // Switched off, but the highlight stays active until its exit has finished. Here that hangs on
  // the veil, as there is no outline to run back.
  EXPECT_TRUE(anim.visualActive());
  anim.veil().jumpToEnd();  // the veil runs out and ends the exit
  EXPECT_FALSE(anim.visualActive());
  EXPECT_EQ(anim.trace().value(), 0);
  EXPECT_FALSE(overlay.noIssueHint()->isVisibleTo(&overlay));
}

TEST_F(OgpImageFaceOverlayTest, ARefusedHighlightSpringsBack) {
  acceptHighlight = false;
  apply();
  ToggleSwitch* toggle = overlay.toolbar()->highlightSwitch();
  QTest::mouseClick(toggle, Qt::LeftButton);
  // Exactly one request: springing back must not be reported to the page as another switch.
  EXPECT_EQ(highlightRequests, std::vector<bool>{true});
  // Gives the refusal a chance to reach the switch before its state is read.
  QCoreApplication::processEvents();
  EXPECT_FALSE(toggle->isChecked());
}

TEST_F(OgpImageFaceOverlayTest, TheHighlightTracesLabelsReplaysOnNewMarksAndLeaves) {
  in.faces = faceList({testFace(1, 100, 100, 80, true), testFace(2, 250, 100, 80)});
  in.issueHighlight = true;
  apply();
  OgpIssueHighlightAnimator& anim = overlay.animator();
  EXPECT_TRUE(anim.trace().isRunning());
  EXPECT_TRUE(anim.veil().isRunning());
  // The labels wait at 0 while the outline is being traced.
  EXPECT_EQ(anim.labels().value(), 0);
  anim.trace().jumpToEnd();
  EXPECT_TRUE(anim.labels().isRunning());  // the labels follow the completed trace
  anim.labels().jumpToEnd();
  EXPECT_EQ(overlay.faceBoxPainter().labelProgress, 1);

  // The same marks in a new list: nothing replays.
  in.faces = faceList({testFace(1, 100, 100, 80, true), testFace(2, 250, 100, 80)});
  apply();
  // The lists are compared by their marks and not by pointer, so a fresh list with equal faces
  // leaves the finished highlight in place.
  EXPECT_EQ(anim.trace().value(), 1);
  EXPECT_EQ(anim.labels().value(), 1);
  // Face 1 now turned aside: the trace starts again and the labels come back after it.
  in.faces = faceList({testFace(1, 100, 100, 80, false, 45.0), testFace(2, 250, 100, 80)});
  apply();
  EXPECT_EQ(anim.labels().value(), 0);
  EXPECT_TRUE(anim.trace().isRunning());
  // A bound instead of 0, as the restarted trace may already have run for a moment.
  EXPECT_LT(anim.trace().value(), 0.5);
  anim.trace().jumpToEnd();
  EXPECT_TRUE(anim.labels().isRunning());

  in.issueHighlight = false;
  apply();
  EXPECT_TRUE(anim.trace().isRunning());
  EXPECT_EQ(anim.trace().status(), OgpAnimationStatus::reverse);
  // In reverse the end is 0, so the jump completes the exit.
  anim.trace().jumpToEnd();
  EXPECT_FALSE(anim.visualActive());
  // Only the trace was jumped, yet the veil and the labels are at 0 too: the end of the trace
  // closes the whole exit.
  EXPECT_EQ(anim.veil().value(), 0);
  EXPECT_EQ(anim.labels().value(), 0);
  EXPECT_FALSE(overlay.faceBoxPainter().issueMode);
}

TEST(OgpIssueMarksTest, OnlyAnotherMarkOrAnotherCountReplays) {
  const OgpFaceModel closed = testFace(1, 0, 0, 50, true);
  const OgpFaceModel aside = testFace(1, 0, 0, 50, false, 45.0);
  const OgpFaceModel plain = testFace(2, 60, 0, 50);
  // Lacks one angle through the last argument; the copy below loses pitch and roll as well and so
  // has no pose data at all.
  const OgpFaceModel noPose = testFace(1, 0, 0, 50, true, std::nullopt);
  OgpFaceModel noPoseAtAll = noPose;
  noPoseAtAll.headPitchDeg.reset();
  noPoseAtAll.headRollDeg.reset();
  struct Case {
    const char* name;
    std::vector<OgpFaceModel> before, after;
    bool changed;
  };
  // The last row is the least obvious: closed eyes without any pose data do not count as a mark,
  // so a change to an unmarked face is no change. The fourth row swaps face 2 for face 3, and ids
  // of unmarked faces do not matter either.
  for (const Case& c : {
           Case{"same marks", {closed, plain}, {closed, plain}, false},
           Case{"closed eyes to side face", {closed, plain}, {aside, plain}, true},
           Case{"a face more", {closed}, {closed, plain}, true},
           Case{"another face, unmarked", {plain}, {testFace(3, 60, 0, 50)}, false},
           Case{"closed eyes without pose data", {plain, noPoseAtAll}, {plain, testFace(1, 0, 0, 50)}, false},
       }) {
    EXPECT_EQ(ogpMarkIssueSetChanged(c.before, c.after), c.changed) << c.name;
  }
}

TEST_F(OgpImageFaceOverlayTest, SwitchingOffWithNothingShownDoesNothing) {
  apply();
  OgpIssueHighlightAnimator& anim = overlay.animator();
  // Called directly, because inputs whose highlight was never on give no switch to react to.
  anim.playExit();
  EXPECT_FALSE(anim.visualActive());
  EXPECT_FALSE(anim.veil().isRunning());
}

TEST_F(OgpImageFaceOverlayTest, SwitchingOffDuringTheEntryLeavesFromWhereItStands) {
  in.faces = faceList({testFace(1, 100, 100, 80, true)});
  in.issueHighlight = true;
  apply();
  OgpIssueHighlightAnimator& anim = overlay.animator();
  anim.trace().setValue(0.4);  // part of the way in
  anim.veil().setValue(0.7);
  in.issueHighlight = false;
  // Started before apply, so that the measured time covers everything the animation can have run.
  // Started later, it would make the lower bound too strict.
  QElapsedTimer sinceSwitch;
  sinceSwitch.start();
  apply();
  // Running back from 0.4 at its own speed: no further than the time since the switch allows.
  const double ranBack = double(sinceSwitch.elapsed() + 1) / OgpIssueHighlightAnimator::kTraceMs;
  EXPECT_EQ(anim.trace().status(), OgpAnimationStatus::reverse);
  EXPECT_LE(anim.trace().value(), 0.4 + 1e-9);
  // The part of the full duration that has passed is the most the value can have dropped: after a
  // tenth of kTraceMs it may stand at 0.3 but no lower. The added millisecond covers the fraction
  // that elapsed cuts off.
  EXPECT_GE(anim.trace().value(), 0.4 - ranBack);
  EXPECT_EQ(anim.veil().status(), OgpAnimationStatus::reverse);
  EXPECT_TRUE(anim.visualActive());
  // Switched on again before the exit is over: it enters from there and the exit never finishes.
  in.issueHighlight = true;
  apply();
  EXPECT_EQ(anim.trace().status(), OgpAnimationStatus::forward);
  // Reaching the end forwards must start the labels; an exit still pending would switch the
  // highlight off here instead.
  anim.trace().jumpToEnd();
  EXPECT_TRUE(anim.visualActive());
  EXPECT_TRUE(anim.labels().isRunning());
}

TEST_F(OgpImageFaceOverlayTest, SpacePansUnderARetouchToolWithHandCursors) {
  in.tool = OgpRetouchTool::cloneStamp;
  in.retouchToolActive = true;
  apply();
  ZoomableViewport* viewport = overlay.viewport();
  // A drag belongs to the brush under this tool, so panning is off until Space is held.
  EXPECT_FALSE(viewport->state().panEnabled());
  EXPECT_TRUE(overlay.spacePanHint()->isVisibleTo(&overlay));
  EXPECT_EQ(overlay.spacePanHint()->text(), QStringLiteral("按住空格可拖动平移"));

  QTest::keyPress(&overlay, Qt::Key_Space);
  EXPECT_TRUE(overlay.spacePanKeyHeld());
  EXPECT_TRUE(viewport->state().panEnabled());
  EXPECT_EQ(viewport->cursor().shape(), Qt::OpenHandCursor);
  // While Space is held the stroke layer lets the mouse through, or it would paint instead of
  // leaving the drag to the viewport.
  EXPECT_TRUE(overlay.cloneStampOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Emitted by hand in place of a real drag, to see the cursor close.
  Q_EMIT viewport->panActiveChanged(true);
  EXPECT_EQ(viewport->cursor().shape(), Qt::ClosedHandCursor);

  QTest::keyRelease(&overlay, Qt::Key_Space);
  EXPECT_FALSE(overlay.spacePanKeyHeld());
  EXPECT_FALSE(viewport->state().panEnabled());
  EXPECT_FALSE(overlay.cloneStampOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
  apply();
  // No panActiveChanged(false) was sent, so the drag must have been ended by the key's release or
  // the inputs after it.
  EXPECT_FALSE(overlay.spacePanDragging());

  // Under the select tool Space belongs to the page: no pan, no rebuild of the pan state.
  in.tool = OgpRetouchTool::select;
  in.retouchToolActive = false;
  apply();
  QTest::keyPress(&overlay, Qt::Key_Space);
  EXPECT_FALSE(overlay.spacePanKeyHeld());
  EXPECT_FALSE(overlay.spacePanHint()->isVisibleTo(&overlay));
  QTest::keyRelease(&overlay, Qt::Key_Space);
}

TEST_F(OgpImageFaceOverlayTest, HiddenFramesLeaveOnlyTheHoveredFaceAndNoBadges) {
  in.faces = faceList({testFace(1, 100, 100, 80), testFace(2, 250, 100, 80)});
  in.replacedFaceIds = std::make_shared<const QSet<std::int64_t>>(QSet<std::int64_t>{2});
  apply();
  // Face 2 carries the badge because it is in the replaced set.
  EXPECT_TRUE(overlay.faceTargets()[1]->actions().showCornerBadge);
  QTest::mouseClick(overlay.toolbar()->faceBoxToggle(), Qt::LeftButton);
  EXPECT_FALSE(overlay.showFaceBoxes());
  EXPECT_FALSE(overlay.faceBoxPainter().showAllBoxes);
  EXPECT_FALSE(overlay.faceTargets()[1]->actions().showCornerBadge);
  EXPECT_EQ(overlay.toolbar()->faceBoxToggle()->toolTip(), QStringLiteral("显示人脸框"));
  // The hover callbacks are called directly, which avoids depending on where the real pointer is.
  overlay.faceTargets()[0]->actions().onHoverEnter();
  EXPECT_EQ(overlay.faceBoxPainter().hoveredFaceId, 1);
  overlay.faceTargets()[1]->actions().onHoverExit();  // another face leaving keeps the hover
  EXPECT_EQ(overlay.hoveredFaceId(), 1);
  overlay.faceTargets()[0]->actions().onHoverExit();
  EXPECT_FALSE(overlay.hoveredFaceId().has_value());
}

}  // namespace
}  // namespace ogp_test
