// The clone stamp overlay's pointer rules, its commits, hint and committed picture, offscreen.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ogp_preview_test_images.h"
#include "ogp_preview_test_pointer.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_cursor_layer.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_hint.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"

namespace {

// Two plain colours that are easy to tell apart, so a single pixel shows which image it came from.
constexpr QRgb kOgpTestPreview = qRgb(200, 40, 40);
constexpr QRgb kOgpTestBase = qRgb(30, 60, 210);

// The overlay over a 60 × 40 photo with a page double behind it: commits are recorded and, as the page does,
// handed back as the new stroke list.
struct OgpTestOverlayPage {
  std::unique_ptr<OgpCloneStampOverlay> overlay = std::make_unique<OgpCloneStampOverlay>();
  OgpCloneStampOverlayInputs inputs;
  std::vector<OgpRetouchStroke> commits;
  std::vector<QPointF> sources;

  // The scale enlarges the widget but not the photo: at 4 the overlay is 240 × 160 while the
  // inputs still say 60 × 40.
  explicit OgpTestOverlayPage(OgpRetouchTool tool, double scale = 1) {
    inputs.enabled = true;
    inputs.tool = tool;
    inputs.width = 60;
    inputs.height = 40;
    inputs.viewScale = scale;
    inputs.previewImage = ogpTestSolid(60, 40, kOgpTestPreview);
    // The base picture is half the photo's size, so strokes that reveal it have to map photo
    // positions onto a smaller image.
    inputs.eraserBaseImage = ogpTestSolid(30, 20, kOgpTestBase);
    inputs.brushRadiusPx = 5;
    inputs.brushHardness = 1;
    inputs.brushOpacity = 0.8;
    // Starting at 7 lets a test see that a stroke takes its number from the inputs and does not
    // count from zero.
    inputs.nextStrokeCommitSeq = 7;
    // This callback and the next capture the page's address, so a page must stay where it was
    // built and must not be copied or moved.
    inputs.onSetCloneSource = [this](QPointF point) { sources.push_back(point); };
    // The new list goes back to the overlay from inside its own commit, before the callback
    // returns. The overlay therefore has to cope with setInputs while it is still handling the
    // release.
    inputs.onCommitStroke = [this](OgpRetouchStroke stroke) -> QCoro::Task<> {
      commits.push_back(stroke);
      inputs.retouchStrokes.push_back(stroke);
      inputs.nextStrokeCommitSeq = stroke.commitSeq + 1;
      overlay->setInputs(inputs);
      co_return;
    };
    overlay->resize(int(60 * scale), int(40 * scale));
    overlay->setInputs(inputs);
  }

  // Tests change the inputs and then call this to hand them to the overlay.
  void apply() { overlay->setInputs(inputs); }

  // A gradient preview, a source at (10, 10) and an opaque brush, with the first picture shown.
  bool cloneFromGradient() {
    // In a gradient different places have different colours, so a copied pixel shows where it was
    // taken from.
    inputs.previewImage = ogpTestGradient(60, 40);
    inputs.cloneSource = QPointF(10, 10);
    inputs.brushOpacity = 1;
    apply();
    return waitForPicture();
  }

  // The factor comes from the widget's real width: at scale 4 it is 240 / 60 = 4, so the photo
  // point (10, 10) becomes (40, 40). Points outside the photo are passed on as they are, which the
  // clamping tests need.
  QPointF toWidget(QPointF contentPoint) const { return contentPoint * (overlay->width() / inputs.width); }

  void mouse(QEvent::Type type, QPointF contentPoint, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ogpTestMouse(*overlay, type, toWidget(contentPoint), button, modifiers);
  }

  void drag(std::vector<QPointF> points, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (QPointF& point : points) point = toWidget(point);
    ogpTestDrag(*overlay, points, modifiers);
  }

  // True at once when no render is running, and false after ten seconds, so callers assert the
  // result instead of hanging.
  bool waitForPicture() {
    return QTest::qWaitFor([&] { return !overlay->committedRenderRunning(); }, 10000);
  }
};

// The source can be picked in two ways, with Alt held or by the input that arms the next click,
// and both must behave alike.
TEST(OgpCloneStampOverlayTest, AltClickSetsTheClampedSourceAndStartsNoStroke) {
  for (const bool byInput : {false, true}) {
    OgpTestOverlayPage page(OgpRetouchTool::cloneStamp);
    page.inputs.pickSourceOnNextClick = byInput;
    page.apply();
    // The press lies at x = 75, beyond the photo's width of 60, so the source is expected at x =
    // 60 with y unchanged.
    page.mouse(QEvent::MouseButtonPress, {75, 20}, Qt::LeftButton, byInput ? Qt::NoModifier : Qt::AltModifier);
    EXPECT_EQ(page.sources, std::vector<QPointF>{QPointF(60, 20)}) << byInput;
    EXPECT_TRUE(page.overlay->livePoints().empty());
    // The rest of the gesture still arrives after the pick, without Alt, and must not turn into a
    // stroke.
    page.mouse(QEvent::MouseMove, {40, 20});
    page.mouse(QEvent::MouseButtonRelease, {40, 20});
    EXPECT_TRUE(page.commits.empty());
  }
}

TEST(OgpCloneStampOverlayTest, WithoutASourceTheCloneStampHintsAndDrawsNothing) {
  OgpTestOverlayPage page(OgpRetouchTool::cloneStamp);
  // The overlay itself is never shown here, so isVisible would be false. isVisibleTo asks whether
  // the hint would appear if the overlay did.
  ASSERT_TRUE(page.overlay->hint()->isVisibleTo(page.overlay.get()));
  EXPECT_EQ(page.overlay->hint()->text(), QStringLiteral("按住 Alt 点击设置取样点"));
  page.drag({{10, 10}, {20, 10}, {30, 10}});
  EXPECT_TRUE(page.commits.empty());
  page.inputs.cloneSource = QPointF(5, 5);
  page.apply();
  EXPECT_FALSE(page.overlay->hint()->isVisibleTo(page.overlay.get()));
}

TEST(OgpCloneStampOverlayTest, HintsFollowTheToolAndWhatItLacks) {
  struct Case {
    OgpRetouchTool tool;
    bool withImages;
    bool enabled;
    std::optional<QString> hint;
  };
  // Eraser and blur explain themselves in the rows without images. A disabled clone stamp stays
  // silent although it has no source, and so does the select tool without images.
  const std::vector<Case> cases{
      {OgpRetouchTool::eraser, false, true, QStringLiteral("沿接缝轻涂，露出底图")},
      {OgpRetouchTool::eraser, true, true, std::nullopt},
      {OgpRetouchTool::blur, false, true, QStringLiteral("中间图加载中…")},
      {OgpRetouchTool::blur, true, true, std::nullopt},
      {OgpRetouchTool::cloneStamp, true, false, std::nullopt},
      {OgpRetouchTool::select, false, true, std::nullopt},
  };
  for (const Case& c : cases) {
    OgpTestOverlayPage page(c.tool);
    if (!c.withImages) page.inputs.previewImage = page.inputs.eraserBaseImage = QImage();
    page.inputs.enabled = c.enabled;
    page.apply();
    const OgpCloneStampHint* hint = page.overlay->hint();
    EXPECT_EQ(hint->isVisibleTo(page.overlay.get()), c.hint.has_value()) << int(c.tool);
    if (c.hint) {
      EXPECT_EQ(hint->text(), *c.hint);
    }
  }
}

TEST(OgpCloneStampOverlayTest, AZoomedHintKeepsItsScreenSizeAndSitsTwentyEightScreenPixelsUp) {
  OgpTestOverlayPage plain(OgpRetouchTool::cloneStamp, 1);
  OgpTestOverlayPage zoomed(OgpRetouchTool::cloneStamp, 4);
  const QRect atOne = plain.overlay->hint()->geometry();
  const QRect atFour = zoomed.overlay->hint()->geometry();
  EXPECT_EQ(atFour.size(), atOne.size());
  // In preview pixels: a quarter of the size, its bottom 7 above the photo's bottom.
  EXPECT_DOUBLE_EQ((atFour.y() + atFour.height()) / 4.0, 40 - 7.0);
  // At scale 1 the hint ends at 40 - 28 = 12. At scale 4 the widget is 160 high and the hint ends
  // at 132, again 28 screen pixels up, which is the 33 photo pixels checked above.
  EXPECT_EQ(atOne.y() + atOne.height(), 40 - 28);
  // The tolerance of 1 allows for a hint whose width does not divide evenly around the middle.
  EXPECT_NEAR(atFour.x() + atFour.width() / 2.0, zoomed.overlay->width() / 2.0, 1);
}

TEST(OgpCloneStampOverlayTest, ADragBecomesAStrokeOfTheToolWithClampedPoints) {
  struct Case {
    OgpRetouchTool tool;
    int kind;
    QPointF source;
  };
  const std::vector<Case> cases{{OgpRetouchTool::cloneStamp, kOgpStrokeKindCloneStamp, {4, 6}},
                                {OgpRetouchTool::eraser, kOgpStrokeKindEraser, {0, 0}},
                                {OgpRetouchTool::blur, kOgpStrokeKindBlur, {0, 0}}};
  for (const Case& c : cases) {
    OgpTestOverlayPage page(c.tool);
    // All three tools get a source, yet just the clone stamp may store it; eraser and blur strokes
    // are expected to carry (0, 0).
    page.inputs.cloneSource = QPointF(4, 6);
    page.apply();
    page.drag({{30, 20}, {50, 30}, {70, 45}});
    ASSERT_EQ(page.commits.size(), 1u) << c.kind;
    const OgpRetouchStroke& stroke = page.commits.front();
    // Points are stored flat as x, y pairs. The last one, (70, 45), left the photo and is pulled
    // back to its corner (60, 40), while the stroke goes on.
    EXPECT_EQ(stroke.points, (std::vector<float>{30, 20, 50, 30, 60, 40}));
    EXPECT_EQ(stroke.kind, c.kind);
    EXPECT_EQ(QPointF(stroke.sourceX, stroke.sourceY), c.source);
    EXPECT_EQ(stroke.commitSeq, 7);
    EXPECT_DOUBLE_EQ(stroke.brushRadius, 5);
    EXPECT_DOUBLE_EQ(stroke.opacity, 0.8);
    EXPECT_DOUBLE_EQ(stroke.hardness, 1);
    EXPECT_TRUE(page.overlay->livePoints().empty());
  }
}

TEST(OgpCloneStampOverlayTest, PressesThatStartNoStroke) {
  struct Case {
    const char* label;
    OgpRetouchTool tool;
    std::function<void(OgpTestOverlayPage&)> act;
  };
  const std::vector<Case> cases{
      {"a click without a drag", OgpRetouchTool::eraser,
       [](OgpTestOverlayPage& page) { page.drag({{30, 20}}); }},
      {"the right button", OgpRetouchTool::eraser,
       [](OgpTestOverlayPage& page) {
         page.mouse(QEvent::MouseButtonPress, {30, 20}, Qt::RightButton);
         page.mouse(QEvent::MouseMove, {40, 20}, Qt::RightButton);
         page.mouse(QEvent::MouseButtonRelease, {40, 20}, Qt::RightButton);
       }},
      {"a cancel in the middle", OgpRetouchTool::blur,
       [](OgpTestOverlayPage& page) {
         page.mouse(QEvent::MouseButtonPress, {30, 20});
         page.mouse(QEvent::MouseMove, {40, 20});
         // The press and the move make two points, which proves that a stroke was under way before
         // it is cancelled.
         ASSERT_EQ(page.overlay->livePoints().size(), 2u);
         // Qt sends this event when a widget loses its mouse grab, in which case a release may
         // never come.
         QEvent ungrab(QEvent::UngrabMouse);
         QApplication::sendEvent(page.overlay.get(), &ungrab);
         EXPECT_TRUE(page.overlay->livePoints().empty());
         // The pointer goes on moving after the cancel, and neither the move nor the release may
         // bring the stroke back.
         page.mouse(QEvent::MouseMove, {50, 20});
         page.mouse(QEvent::MouseButtonRelease, {50, 20});
       }},
      {"input switched off", OgpRetouchTool::eraser,
       [](OgpTestOverlayPage& page) {
         page.inputs.enabled = false;
         page.apply();
         page.drag({{30, 20}, {40, 20}});
       }},
  };
  for (const Case& c : cases) {
    OgpTestOverlayPage page(c.tool);
    c.act(page);
    EXPECT_TRUE(page.commits.empty()) << c.label;
    EXPECT_TRUE(page.overlay->livePoints().empty()) << c.label;
  }
}

TEST(OgpCloneStampOverlayTest, AltIsIgnoredByBlurAndEraser) {
  for (const OgpRetouchTool tool : {OgpRetouchTool::blur, OgpRetouchTool::eraser}) {
    OgpTestOverlayPage page(tool);
    page.drag({{10, 10}, {20, 10}}, Qt::AltModifier);
    EXPECT_TRUE(page.sources.empty());
    // Alt picks a source just for the clone stamp. Here the gesture must still end as an ordinary
    // stroke.
    EXPECT_EQ(page.commits.size(), 1u);
  }
}

TEST(OgpCloneStampOverlayTest, TheCursorLayerFollowsThePointerAndLeavesWithIt) {
  OgpTestOverlayPage page(OgpRetouchTool::eraser);
  page.mouse(QEvent::MouseMove, {12, 8}, Qt::NoButton);
  ASSERT_TRUE(page.overlay->cursorLayer()->cursorInputs().has_value());
  EXPECT_EQ(page.overlay->cursorLayer()->cursorInputs()->cursor, QPointF(12, 8));
  // x = 90 is outside the 60 wide photo: the layer keeps its inputs but they have no cursor.
  // Switching the overlay off, further down, removes the inputs altogether.
  page.mouse(QEvent::MouseMove, {90, 8}, Qt::NoButton);
  EXPECT_FALSE(page.overlay->cursorLayer()->cursorInputs()->cursor.has_value());
  page.inputs.enabled = false;
  page.apply();
  EXPECT_FALSE(page.overlay->cursorLayer()->cursorInputs().has_value());
}

TEST(OgpCloneStampOverlayTest, AnEraserCommitIsAppendedWithoutARenderAndAnUndoRendersAgain) {
  OgpTestOverlayPage page(OgpRetouchTool::eraser);
  ASSERT_TRUE(page.waitForPicture());
  page.inputs.brushOpacity = 1;
  // The region spans x from 28 to 34 and y from 10 to 30. The stroke along y = 20 crosses it, so
  // (30, 20) is protected while (15, 20) is erased.
  page.inputs.eraserProtectionRegions = {{3, OgpEraserProtectionShape::rect, QRectF(28, 10, 6, 20)}};
  page.apply();
  // The generation goes up with each render that is started, so an unchanged number shows that the
  // commit did without one.
  const std::int64_t renders = page.overlay->committedRenderGeneration();
  page.drag({{10, 20}, {50, 20}});
  ASSERT_EQ(page.commits.size(), 1u);
  EXPECT_EQ(page.overlay->committedRenderGeneration(), renders);
  QImage picture = page.overlay->committedPicture();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.pixel(15, 20), kOgpTestBase);
  EXPECT_EQ(qAlpha(picture.pixel(30, 20)), 0);  // the region protects it
  // The region goes; the stroke keeps its copy through a re-render.
  page.inputs.eraserProtectionRegions.clear();
  // With the region list now empty, the gap in the new picture can come just from what the stroke
  // itself carries.
  page.inputs.previewImage = ogpTestSolid(60, 40, kOgpTestPreview);  // another image: renders again
  page.apply();
  EXPECT_GT(page.overlay->committedRenderGeneration(), renders);
  ASSERT_TRUE(page.waitForPicture());
  picture = page.overlay->committedPicture();
  EXPECT_EQ(picture.pixel(15, 20), kOgpTestBase);
  EXPECT_EQ(qAlpha(picture.pixel(30, 20)), 0);
  // Undo: the list loses the stroke, the picture is rendered again without it.
  const std::int64_t beforeUndo = page.overlay->committedRenderGeneration();
  page.inputs.retouchStrokes.clear();
  page.apply();
  EXPECT_GT(page.overlay->committedRenderGeneration(), beforeUndo);
  ASSERT_TRUE(page.waitForPicture());
  // With no strokes left there is no picture at all, rather than a transparent one.
  EXPECT_TRUE(page.overlay->committedPicture().isNull());
}

TEST(OgpCloneStampOverlayTest, CloneAndBlurCommitsRenderTheCommittedPicture) {
  OgpTestOverlayPage page(OgpRetouchTool::cloneStamp);
  ASSERT_TRUE(page.cloneFromGradient());
  const std::int64_t renders = page.overlay->committedRenderGeneration();
  page.drag({{40, 20}, {44, 20}});
  EXPECT_GT(page.overlay->committedRenderGeneration(), renders);
  ASSERT_TRUE(page.waitForPicture());
  const QImage picture = page.overlay->committedPicture();
  ASSERT_FALSE(picture.isNull());
  // The stroke starts at (40, 20) with its source at (10, 10), an offset of (-30, -10), so the
  // pixel at (42, 20) comes from (12, 10).
  EXPECT_EQ(picture.pixel(42, 20), page.inputs.previewImage.pixel(12, 10));
  // The place copied from is not painted: the picture holds the stroke's own area and is
  // transparent elsewhere.
  EXPECT_EQ(qAlpha(picture.pixel(10, 10)), 0);
}

TEST(OgpCloneStampOverlayTest, AReleasedStrokeStaysOnScreenUntilThePictureHoldingItIsShown) {
  OgpTestOverlayPage page(OgpRetouchTool::cloneStamp);
  ASSERT_TRUE(page.cloneFromGradient());
  page.drag({{40, 20}, {44, 20}});
  // The test needs the time between the release and the finished picture, so it stops here if the
  // render is not running.
  ASSERT_TRUE(page.overlay->committedRenderRunning());
  EXPECT_TRUE(page.overlay->showsReleasedStroke());
  const QRgb copied = page.inputs.previewImage.pixel(12, 10);
  // The pixel has the same colour before and after the picture takes over, so the stroke neither
  // vanishes nor flickers at the change.
  EXPECT_EQ(page.overlay->grab().toImage().pixel(42, 20), copied);
  ASSERT_TRUE(page.waitForPicture());
  EXPECT_FALSE(page.overlay->showsReleasedStroke());
  EXPECT_EQ(page.overlay->grab().toImage().pixel(42, 20), copied);
}

TEST(OgpCloneStampOverlayTest, AReleasedStrokeThatTheCommitDidNotAddGoes) {
  OgpTestOverlayPage page(OgpRetouchTool::blur);
  // This commit leaves the stroke list as it was. No picture will ever hold the stroke, so waiting
  // for one would leave it on the screen for good.
  page.inputs.onCommitStroke = [](OgpRetouchStroke) -> QCoro::Task<> { co_return; };
  page.apply();
  page.drag({{20, 20}, {30, 20}});
  EXPECT_FALSE(page.overlay->showsReleasedStroke());
}

// The photo the overlay lies over, painted by its parent as the preview layers are.
class OgpTestPhotoBehind : public QWidget {
 public:
  QImage photo = ogpTestGradient(150, 100);

 protected:
  // The photo is stretched to the whole widget, just as the overlay at twice the scale lies over
  // it.
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(rect(), photo); }
};

// The overlay shown at 2× over a 150 × 100 photo, painted as a window is: what reaches the screen can be
// compared with a full repaint.
struct OgpTestShownOverlay {
  // The order matters: the overlay is created as a child of this widget, which also deletes it, so
  // no one else may free the raw pointer.
  OgpTestPhotoBehind behind;
  OgpCloneStampOverlay* overlay = new OgpCloneStampOverlay(&behind);
  OgpCloneStampOverlayInputs inputs;

  explicit OgpTestShownOverlay(OgpRetouchTool tool) {
    behind.resize(300, 200);
    overlay->setGeometry(0, 0, 300, 200);
    inputs.enabled = true;
    inputs.tool = tool;
    inputs.width = 150;
    inputs.height = 100;
    inputs.viewScale = 2;
    inputs.previewImage = behind.photo;
    inputs.brushRadiusPx = 8;
    inputs.brushHardness = 0.3;
    inputs.brushOpacity = 0.7;
    inputs.cloneSource = QPointF(20, 20);
  }

  // The first picture is waited for before the window appears, so a late render cannot repaint the
  // overlay and hide an area the cursor failed to refresh.
  bool show() {
    overlay->setInputs(inputs);
    if (!QTest::qWaitFor([&] { return !overlay->committedRenderRunning(); }, 10000)) return false;
    behind.show();
    return QTest::qWaitForWindowExposed(&behind);
  }

  // A move painted before the next, as the event loop runs between real ones.
  void move(QPointF at, Qt::MouseButton held = Qt::LeftButton) {
    // Positions here are widget pixels, twice the photo's, unlike those of the page double above.
    ogpTestMouse(*overlay, QEvent::MouseMove, at, held);
    QApplication::processEvents();
  }

  bool screenMatchesFullRepaint() {
    // The window's pixels are the sum of the partial repaints so far, while grab() paints
    // everything anew. Any area the overlay forgot to refresh makes the two differ.
    const QImage onScreen =
        behind.screen()->grabWindow(behind.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    return ogpTestImageDistance(onScreen, behind.grab().toImage().convertToFormat(QImage::Format_RGB32)) <= 1;
  }
};

// The path steps 5 to the right per index and swings 30 up and down. From -19 to 30 it runs from x
// = 5 to x = 250, inside the 300 × 200 window.
QPointF ogpTestWavyPath(int i) { return QPointF(100 + i * 5, 100 + 30 * std::sin(i * 0.3)); }

TEST(OgpCloneStampOverlayTest, TheCursorRepaintsWhereItWasAndIsAndTheScreenShowsWhatAFullRepaintShows) {
  OgpTestShownOverlay shown(OgpRetouchTool::cloneStamp);
  OgpRetouchStroke committed;
  // At twice the scale this stroke runs from (60, 140) to (120, 160) in the widget, where the
  // hovering path below passes.
  committed.points = {30, 70, 60, 80};
  committed.brushRadius = 10;
  committed.sourceX = 120;
  committed.sourceY = 20;
  committed.commitSeq = 1;
  shown.inputs.retouchStrokes = {committed};
  ASSERT_TRUE(shown.show());
  ogpTestMouse(*shown.overlay, QEvent::MouseButtonPress, ogpTestWavyPath(0));
  for (int i = 1; i < 30; ++i) shown.move(ogpTestWavyPath(i));
  EXPECT_TRUE(shown.screenMatchesFullRepaint()) << "while drawing";
  // The stroke let go (nothing commits it here) and the pointer hovered over the committed stroke: only the
  // cursor's areas repaint.
  ogpTestMouse(*shown.overlay, QEvent::MouseButtonRelease, ogpTestWavyPath(29));
  QApplication::processEvents();
  for (int i = 30; i > -20; --i) shown.move(ogpTestWavyPath(i) + QPointF(0, 20), Qt::NoButton);
  EXPECT_TRUE(shown.screenMatchesFullRepaint()) << "after hovering";
  const QImage full = shown.behind.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Two equal pictures prove little if neither has the stroke, so the full repaint must also
  // differ clearly from the bare photo.
  EXPECT_GT(ogpTestImageDistance(full, shown.behind.photo.scaled(300, 200).convertToFormat(QImage::Format_RGB32)), 50)
      << "the committed stroke is drawn";
}

// The overlay's own pixels, without the cursor layer over it.
QImage ogpTestStrokeLayerPixels(OgpCloneStampOverlay& overlay) {
  QImage pixels(overlay.size(), QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::transparent);
  // Empty flags leave out the child widgets, and with them the cursor layer, as well as the
  // background, so unpainted pixels stay transparent.
  overlay.render(&pixels, QPoint(), QRegion(), QWidget::RenderFlags());
  return pixels;
}

TEST(OgpCloneStampOverlayTest, ALiveBlurStrokeIsDrawnAgainAtMostOnceIn33Milliseconds) {
  OgpTestShownOverlay shown(OgpRetouchTool::blur);
  qint64 now = 1000;
  // The overlay reads the time from this local variable, so the test decides how much time passes
  // between moves.
  shown.overlay->setClock([&] { return now; });
  ASSERT_TRUE(shown.show());
  ogpTestMouse(*shown.overlay, QEvent::MouseButtonPress, ogpTestWavyPath(0));
  shown.move(ogpTestWavyPath(1));
  const QImage first = ogpTestStrokeLayerPixels(*shown.overlay);
  // 32 milliseconds after the first drawing is just short of the limit. The seven moves and the
  // press make eight points, none of the later ones drawn yet; the next millisecond makes 33 and
  // lets the stroke be drawn.
  now += 32;
  for (int i = 2; i < 8; ++i) shown.move(ogpTestWavyPath(i));
  EXPECT_EQ(shown.overlay->livePoints().size(), 8u) << "the points are kept";
  EXPECT_EQ(ogpTestStrokeLayerPixels(*shown.overlay), first) << "but not yet drawn";
  EXPECT_TRUE(shown.screenMatchesFullRepaint()) << "the cursor's repaints show the stroke as it was drawn";
  now += 1;
  shown.move(ogpTestWavyPath(8));
  EXPECT_GT(ogpTestImageDistance(ogpTestStrokeLayerPixels(*shown.overlay), first), 20);
}

OgpRetouchStroke ogpTestEraserStroke() {
  OgpRetouchStroke stroke;
  stroke.kind = kOgpStrokeKindEraser;
  stroke.points = {10, 20, 50, 20};
  stroke.brushRadius = 5;
  stroke.hardness = 1;
  stroke.commitSeq = 1;
  return stroke;
}

// Until every render has ended and its answer, if any, has been delivered.
bool ogpTestRendersSettled() {
  // The order matters: the workers finish first, and then the event loop delivers what they sent.
  // Processing events first could miss a result posted later.
  const bool done = QThreadPool::globalInstance()->waitForDone(10000);
  QCoreApplication::processEvents();
  return done;
}

TEST(OgpCloneStampOverlayTest, ARenderOvertakenByANewerListIsDropped) {
  OgpTestOverlayPage page(OgpRetouchTool::eraser);
  page.inputs.retouchStrokes = {ogpTestEraserStroke()};
  page.apply();
  // The list is emptied straight after the render for one stroke was asked for. Whichever render
  // ends last, the result for the old list must not be shown.
  page.inputs.retouchStrokes.clear();
  page.apply();
  ASSERT_TRUE(ogpTestRendersSettled());
  EXPECT_TRUE(page.overlay->committedPicture().isNull());
  EXPECT_FALSE(page.overlay->committedRenderRunning());
}

TEST(OgpCloneStampOverlayTest, AnOverlayRemovedWhileItRendersLetsTheRenderEnd) {
  OgpTestOverlayPage page(OgpRetouchTool::eraser);
  page.inputs.retouchStrokes = {ogpTestEraserStroke()};
  page.apply();
  // The overlay has to be destroyed in the middle of a render, otherwise the test would show
  // nothing.
  ASSERT_TRUE(page.overlay->committedRenderRunning());
  page.overlay.reset();
  // Besides the render itself, this runs the delivery of its answer, which must cope with the
  // overlay being gone.
  EXPECT_TRUE(ogpTestRendersSettled());
}

}  // namespace
