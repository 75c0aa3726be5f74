// The merge celebration: its landing slot and target, the flight of a late thumbnail, measuring over
// frames (late success, nine failures, scrolled-out tiles), the merged picture only when its file exists,
// the three-second run ending once, and clicks reaching the page beneath.
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

#include "optimal_group_photo/page/celebration/ogp_auto_best_merge_celebration.h"
#include "optimal_group_photo/page/celebration/ogp_celebration_geometry.h"
#include "optimal_group_photo/data/ogp_preview_paths.h"
#include "optimal_group_photo/page/strip/ogp_photo_strip.h"
#include "optimal_group_photo_tools/ogp_dialog_test_window.h"
#include "page/component/common/decoded_image_cache.h"
#include "support/manual_clock.h"

namespace {

// Table checks with hand-computed answers: the slot shares the preview's centre while its side
// stays within bounds, so a 300 x 200 preview still gets 36 and a 2000 x 1000 one stops at 72.
TEST(OgpCelebrationGeometry, SlotAndTargetFollowThePreview) {
  struct Slot {
    QSizeF preview;
    double side;
  };
  for (const Slot& s : {Slot{{1000, 600}, 60}, Slot{{300, 200}, 36}, Slot{{2000, 1000}, 72}, Slot{{100, 100}, 36}}) {
    const QRectF slot = ogpCelebrationFlyEndSlot(QRectF(QPointF(10, 20), s.preview));
    EXPECT_DOUBLE_EQ(slot.width(), s.side) << s.preview.width();
    EXPECT_DOUBLE_EQ(slot.height(), s.side);
    EXPECT_EQ(slot.center(), QRectF(QPointF(10, 20), s.preview).center());
  }
  struct Target {
    double height;
    double top;
    double targetHeight;
  };
  // The target leaves out a 47 pixel band at the top of the preview: 100 + 47 = 147, and 600 - 47
  // = 553. Previews of 40 and 47 pixels have nothing left under the band, and the height then
  // stops at 1 instead of reaching zero or going negative.
  for (const Target& t : {Target{40, 147, 1}, Target{47, 147, 1}, Target{600, 147, 553}}) {
    const QRectF target = ogpCelebrationTargetRect(QRectF(5, 100, 800, t.height));
    EXPECT_DOUBLE_EQ(target.top(), t.top);
    EXPECT_DOUBLE_EQ(target.height(), t.targetHeight) << t.height;
    EXPECT_DOUBLE_EQ(target.width(), 800);
  }
}

TEST(OgpCelebrationGeometry, ALateThumbnailStartsLateAndFadesBeforeLanding) {
  // The slot's centre is (510, 300) and the thumbnail's is (40, 740), so the flight goes right and
  // upwards; the checks on position and tilt below rest on that direction.
  const QRectF slot(480, 270, 60, 60);
  const QRectF thumb(0, 700, 80, 80);
  EXPECT_FALSE(ogpCelebrationFlyingThumb(12, 0.283, thumb, slot).has_value()) << "tile 12 waits until t = 0.284";
  const auto started = ogpCelebrationFlyingThumb(12, 0.29, thumb, slot);
  ASSERT_TRUE(started.has_value());
  EXPECT_NEAR(started->centre.x(), thumb.center().x(), 1) << "it has only just left";
  // Just before the fade ends at 0.38 the thumbnail must be nearly invisible although its lift is
  // well short of 1, which shows that the fade follows the time and does not wait for the landing.
  const auto late = ogpCelebrationFlyingThumb(12, 0.375, thumb, slot);
  ASSERT_TRUE(late.has_value());
  EXPECT_LT(late->opacity, 0.05);
  EXPECT_LT(late->lift, 0.8) << "still on its way when it fades";
  EXPECT_FALSE(ogpCelebrationFlyingThumb(12, 0.38, thumb, slot).has_value()) << "faded out at t = 0.38";
  EXPECT_FALSE(ogpCelebrationFlyingThumb(0, 0.2, QRectF(), slot).has_value()) << "an empty rectangle never flies";

  const auto first = ogpCelebrationFlyingThumb(0, 0.3, thumb, slot);
  ASSERT_TRUE(first.has_value());
  EXPECT_NEAR(first->lift, 1, 1e-6) << "tile 0 has landed by t = 0.3";
  EXPECT_NEAR(first->centre.x(), slot.center().x(), 1e-3);
  EXPECT_GT(first->centre.y(), slot.center().y()) << "it lands below the slot's centre";
  EXPECT_GT(first->tilt, 0) << "the slot lies to its right";
}

// Times are fractions of the three-second run, so 0.5 is 1.5 s. The flash peaks there and is gone
// 0.02 to either side, which is also the moment the merged frame stops being small.
TEST(OgpCelebrationGeometry, TimelineOfFlashMergedPictureAndCaption) {
  EXPECT_DOUBLE_EQ(ogpCelebrationBlastStrength(0.48), 0);
  EXPECT_NEAR(ogpCelebrationBlastStrength(0.5), 1, 1e-6);
  EXPECT_DOUBLE_EQ(ogpCelebrationBlastStrength(0.52), 0);
  const QRectF target(0, 47, 1000, 553);
  const QRectF small = ogpCelebrationMergedFrame(target, 0.49);
  EXPECT_NEAR(small.width(), 120, 1e-6) << "the frame stays small until t = 0.5";
  // For the 1000 pixel target the frame grows from 120, 0.12 of the width, to 1080, 1.08 of it,
  // then comes back to exactly 1000 by t = 0.9. The overshoot is intended, so a frame wider than
  // the target is no error here.
  EXPECT_NEAR(ogpCelebrationMergedFrame(target, 0.72).width(), 1080, 1e-6);
  double widest = 0;
  for (double t = 0.72; t <= 0.88; t += 0.01) widest = std::max(widest, ogpCelebrationMergedFrame(target, t).width());
  EXPECT_GT(widest, 1000);
  EXPECT_NEAR(ogpCelebrationMergedFrame(target, 0.9).width(), 1000, 1e-6) << "it settles on the preview";
  EXPECT_NEAR(ogpCelebrationMergedFrame(target, 0.9).center().y(), target.center().y(), 1e-6);
  EXPECT_DOUBLE_EQ(ogpCelebrationCaptionOpacity(0.04), 0);
  EXPECT_DOUBLE_EQ(ogpCelebrationCaptionOpacity(0.2), 1);
  EXPECT_NEAR(ogpCelebrationCaptionOpacity(0.4), 0.5, 1e-9);
  EXPECT_NEAR(ogpCelebrationDimOpacity(0.5), 0.275, 1e-9);
  EXPECT_GT(ogpCelebrationWhirlEnvelope(0.5), 0);
  EXPECT_DOUBLE_EQ(ogpCelebrationWhirlEnvelope(1), 0);
}

// One flat colour per picture lets a test tell from a single pixel what was drawn: thumbnails are
// saved in blue and the merged picture in red.
QImage celebrationImage(QColor colour) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A page body with a preview area on the right and a strip of thumbnails on the left, and the overlay on
// top; frames are stepped by hand.
class CelebrationTest : public testing::Test {
 protected:
  // The tests' pixel positions rest on this layout: the body is 1000 x 700 and the preview fills
  // it from x = 200 to the right edge. The body has to be exposed before an overlay is made, as
  // measuring depends on widgets being shown.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    thumbPath = folder.filePath(QStringLiteral("thumb.png"));
    ASSERT_TRUE(celebrationImage(Qt::blue).save(thumbPath));
    body->resize(1000, 700);
    preview->setGeometry(200, 0, 800, 700);
    body->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(body.get()));
  }
  // The id 7 must match baseImageId in make(), since the path is built from the folder and that
  // id. Saving does not create directories, hence the mkpath first.
  void writeFusedPreview() {
    const QString path = ogpFusedPreviewPath(folder.path(), 7);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(celebrationImage(Qt::red).save(path, "JPG"));
  }
  // Builds the overlay with counting callbacks and hand-driven time. A second call in one test
  // replaces the overlay but keeps the counters, so finished and measured add up over all overlays
  // of that test.
  OgpAutoBestMergeCelebration& make(OgpCelebrationLayout layout, int thumbs = 3) {
    OgpCelebrationInputs inputs;
    inputs.layout = std::move(layout);
    for (int i = 0; i < thumbs; ++i) inputs.thumbPaths << thumbPath;
    inputs.projectFolder = folder.path();
    inputs.baseImageId = 7;
    inputs.onFinished = [this] { ++finished; };
    inputs.onMeasured = [this] { ++measured; };
    OgpCelebrationDeps deps;
    deps.clock = clock;
    // The overlay's requests for a next frame are queued here instead of waiting for a real
    // repaint; nothing moves on until the test calls frame().
    deps.afterFrame = [this](std::function<void()> callback) { frames.push_back(std::move(callback)); };
    deps.images = &images;
    overlay = std::make_unique<OgpAutoBestMergeCelebration>(std::move(inputs), std::move(deps), body.get());
    overlay->setGeometry(body->rect());
    overlay->show();
    return *overlay;
  }
  // A layout that can be measured at once: the preview's real box in body coordinates, and 80
  // pixel tiles 100 apart, so tile 2 starts at y = 220.
  OgpCelebrationLayout fixedLayout() {
    return {[this] { return ogpWidgetBoxIn(preview, body.get()); },
            [](int i) { return std::optional<QRectF>(QRectF(20, 20 + 100 * i, 80, 80)); }};
  }
  // Runs what was waiting for the next frame.
  void frame() {
    std::deque<std::function<void()>> due;
    // The queue is swapped out before anything runs, so a callback that asks for another frame
    // lands in the emptied queue and waits for the next call. One call is therefore exactly one
    // frame, which the attempt counts rely on.
    due.swap(frames);
    for (auto& callback : due) callback();
  }
  // Moves the run's time without waiting. The clock has to advance first, so that whatever runs
  // while the events settle already sees the new time.
  void runFor(qint64 ms) {
    clock->advanceBy(ms);
    ogp_test::settle();
  }
  QImage render() {
    // Decodes end on the pool; the overlay repaints once they have.
    for (int i = 0; i < 50 && images.pendingCount() > 0; ++i) {
      QTest::qWait(10);
    }
    ogp_test::settle();
    QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty render flags leave out the window background and the child widgets, so a pixel the
    // overlay did not paint keeps alpha 0. The tests use that to prove that nothing was drawn.
    overlay->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
  }

  QTemporaryDir folder;
  QString thumbPath;
  std::unique_ptr<QWidget> body = std::make_unique<QWidget>();
  // Owned by body through the Qt parent, so it needs no deletion of its own.
  QWidget* preview = new QWidget(body.get());
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  DecodedImageCache images;
  std::deque<std::function<void()>> frames;
  // Declared after body and images on purpose: members are destroyed in reverse order, so the
  // overlay goes first, while the cache it points to still exists and before its parent could
  // delete it a second time.
  std::unique_ptr<OgpAutoBestMergeCelebration> overlay;
  int finished = 0;
  int measured = 0;
};

TEST_F(CelebrationTest, AMeasurementOnTheFourthFrameStartsTheRunOneFrameLater) {
  int asked = 0;
  OgpCelebrationLayout layout = fixedLayout();
  auto previewBox = layout.previewBox;
  // The first three calls report no preview and the fourth passes on to the real box. That makes
  // attempts 1 to 3 fail and attempt 4 succeed, as each attempt asks once.
  layout.previewBox = [&asked, previewBox]() -> std::optional<QRectF> { return ++asked < 4 ? std::nullopt : previewBox(); };
  OgpAutoBestMergeCelebration& celebration = make(std::move(layout));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(measured, 0);
  EXPECT_FALSE(celebration.targetRect().has_value());
  frame();
  EXPECT_EQ(measured, 1);
  EXPECT_EQ(celebration.measureAttempts(), 4);
  // The preview is 800 x 700 at (200, 0); without the 47 pixel band that leaves 653 pixels of
  // height starting at y = 47.
  EXPECT_EQ(celebration.targetRect(), std::optional<QRectF>(QRectF(200, 47, 800, 653)));
  EXPECT_FALSE(celebration.isRunning()) << "the run starts a frame after the measurement";
  frame();
  EXPECT_TRUE(celebration.isRunning());
  runFor(2990);
  EXPECT_EQ(finished, 0);
  EXPECT_NEAR(celebration.progress(), 2990.0 / 3000, 1e-9);
  // 2990 + 40 = 3030 ms passes the 3000 ms end, so the finish is reported here. The extra frame
  // and second that follow must not report it again.
  runFor(40);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(measured, 1);
  frame();
  runFor(1000);
  EXPECT_EQ(finished, 1) << "on finished is called once";
}

// The preview is measurable here but each thumbnail rectangle is empty, and that alone makes an
// attempt fail. Giving up still calls onFinished, so whoever waits for the end is not left
// hanging.
TEST_F(CelebrationTest, NineFailedMeasurementsFinishWithoutDrawing) {
  OgpAutoBestMergeCelebration& celebration =
      make({[this] { return ogpWidgetBoxIn(preview, body.get()); }, [](int) { return std::optional<QRectF>(QRectF()); }});
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_EQ(finished, 0) << "eight frames are not enough to give up";
  frame();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(measured, 0);
  EXPECT_EQ(celebration.measureAttempts(), 9);
  EXPECT_TRUE(frames.empty());
  // In a run that had started this would be t = 0.5, when the dimming and the flash are visible,
  // so transparent pixels now mean that the run never began.
  runFor(1500);
  const QImage image = render();
  // The points lie in the preview's middle, on the strip side where a fixed tile would be, and in
  // the toolbar band.
  for (const QPoint p : {QPoint(600, 350), QPoint(60, 60), QPoint(500, 25)}) EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x();

  preview->hide();
  make(fixedLayout());
  for (int i = 0; i < 9; ++i) frame();
  EXPECT_EQ(finished, 2) << "a preview that is not laid out fails the measurement too";
  EXPECT_EQ(measured, 0);
}

// Hiding before the first frame drops the attempt silently: unlike nine failures, it reports
// neither a measurement nor a finish.
TEST_F(CelebrationTest, AnOverlayNoLongerShownStopsMeasuring) {
  OgpAutoBestMergeCelebration& celebration = make(fixedLayout());
  celebration.hide();
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_EQ(measured, 0);
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(frames.empty()) << "no further attempt is scheduled";
  EXPECT_FALSE(celebration.isRunning());
}

TEST_F(CelebrationTest, TheMergedPictureNeedsTheFusedFile) {
  struct Case {
    bool fused;
    bool redAtCentre;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.fused);
    if (c.fused) writeFusedPreview();
    OgpAutoBestMergeCelebration& celebration = make(fixedLayout());
    EXPECT_EQ(celebration.hasFusedPreview(), c.fused);
    // The first frame measures and the second starts the run; the clock may advance only after
    // both, or the elapsed time would not count towards progress.
    frame();
    frame();
    runFor(2700);  // t = 0.9
    // The target is (200, 47, 800, 653), so its centre is x = 600 and y = 47 + 326.5, about 374.
    const QRgb centre = render().pixel(600, 374);
    // JPEG is lossy and other layers may tint the pixel, so the test accepts a clearly red one
    // instead of an exact value.
    EXPECT_EQ(qRed(centre) > 180 && qBlue(centre) < 80, c.redAtCentre) << qRed(centre) << "," << qBlue(centre);
    EXPECT_GT(qAlpha(centre), 0) << "the page is dimmed either way";
    // 2700 + 400 = 3100 ms takes this run past its end, so each of the two cases adds one to
    // finished.
    runFor(400);
  }
  EXPECT_EQ(finished, 2) << "the rest plays without the merged picture";
}

// The caption is drawn over the preview below its toolbar, never over the photo's name in the toolbar.
TEST_F(CelebrationTest, TheCaptionStaysBelowThePreviewToolbar) {
  // Thumbnails low on the strip, so that none flies through the toolbar's band.
  make({[this] { return ogpWidgetBoxIn(preview, body.get()); },
        [](int i) { return std::optional<QRectF>(QRectF(20, 500 + 60 * i, 40, 40)); }});
  frame();
  frame();
  runFor(600);  // t = 0.2: the caption fully shown
  const QImage shot = render();
  // This local hides the member of the same name from here on, which is why the line itself has to
  // say this->preview.
  const QRect preview = this->preview->geometry();
  // A corner pixel of the preview, away from the caption and the flights, serves as the plain
  // dimmed colour. inked() counts the pixels that differ from it, so the comparison needs the
  // dimming to be even over the preview.
  const QRgb dim = shot.pixel(preview.right() - 2, preview.bottom() - 2);
  const auto inked = [&](int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = preview.left(); x <= preview.right(); ++x) count += shot.pixel(x, y) != dim ? 1 : 0;
    }
    return count;
  };
  const QRectF caption = ogpCelebrationCaptionRect(ogpCelebrationTargetRect(QRectF(preview)));
  EXPECT_EQ(inked(preview.top(), preview.top() + 47), 0) << "nothing drawn over the toolbar";
  EXPECT_GT(inked(int(caption.top()), int(caption.bottom())), 20) << "the caption under it";
  EXPECT_GE(caption.top(), preview.top() + 47);
  EXPECT_EQ(caption.center().x(), QRectF(preview).center().x());
}

TEST_F(CelebrationTest, ScrolledOutThumbnailsStayEmptyAndOnlyTheOthersFly) {
  // The strip is 250 pixels high, too short for twelve tiles, so the last ones are scrolled out.
  // It shares the fixture's image cache and clock with the overlay.
  OgpPhotoStrip strip(images, {}, clock, body.get());
  strip.setGeometry(0, 0, 120, 250);
  std::vector<OgpStripTile> tiles(12);
  for (int i = 0; i < 12; ++i) {
    tiles[static_cast<std::size_t>(i)].photo.id = i + 1;
    tiles[static_cast<std::size_t>(i)].photo.path = QStringLiteral("/p/%1.jpg").arg(i);
    tiles[static_cast<std::size_t>(i)].thumbFile = thumbPath;
  }
  strip.setTiles(std::move(tiles));
  strip.show();
  ogp_test::settle();
  OgpAutoBestMergeCelebration& celebration =
      make({[this] { return ogpWidgetBoxIn(preview, body.get()); },
            [&strip, this](int i) { return ogpViewportBoxIn(&strip, strip.thumbRect(i), body.get()); }},
           12);
  overlay->raise();
  frame();
  ASSERT_EQ(measured, 1);
  ASSERT_EQ(celebration.thumbRects().size(), 12u);
  EXPECT_FALSE(celebration.thumbRects()[0].isEmpty());
  EXPECT_EQ(celebration.thumbRects()[0].size(), QSizeF(80, 80)) << "the thumbnail square, not its name line";
  // A scrolled-out tile keeps its place in the list as an empty rectangle, so the indexes still
  // match the thumbnails; the geometry never lets an empty rectangle fly.
  EXPECT_TRUE(celebration.thumbRects()[11].isEmpty()) << "below the strip's visible part";
  // The rectangles were stored by the measurement in the frame before, so hiding the strip now
  // must not stop the flight.
  strip.hide();  // the page hides the strip while the thumbnails fly

  frame();
  runFor(120);  // t = 0.04: every started thumbnail is still close to its tile
  const QImage image = render();
  const QRectF slot = ogpCelebrationFlyEndSlot(*celebration.targetRect());
  const double t = celebration.progress();
  // Asks the same geometry function, with the run's own progress, where thumbnail 0 is now, so the
  // sampled pixel follows any change to the flight path.
  const auto first = ogpCelebrationFlyingThumb(0, t, celebration.thumbRects()[0], slot);
  ASSERT_TRUE(first.has_value());
  const QRgb drawn = image.pixel(first->centre.toPoint());
  EXPECT_GT(qBlue(drawn), 20) << "a visible thumbnail flies";
}

TEST_F(CelebrationTest, ClicksPassThroughToThePage) {
  auto* button = new QPushButton(QStringLiteral("下面的按钮"), body.get());
  button->setGeometry(300, 300, 120, 40);
  button->show();
  make(fixedLayout());
  // The overlay now covers the button, so without mouse transparency the click would end at the
  // overlay.
  overlay->raise();
  frame();
  frame();
  runFor(600);
  EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
  // childAt skips widgets that are transparent for mouse events. (360, 320) is the button's
  // centre: 300 + 120 / 2 and 300 + 40 / 2.
  EXPECT_EQ(body->childAt(QPoint(360, 320)), button);
  int clicks = 0;
  QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
  // The click goes to whatever childAt finds, not straight to the button, so it fails if the
  // overlay takes the hit.
  QTest::mouseClick(body->childAt(QPoint(360, 320)), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
