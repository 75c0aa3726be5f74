// The pick slide show: its rhythm and controls on a manual clock, the effects' transforms, and the page in a
// window driven with the pointer and the space bar.
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

#include "page/component/common/decoded_image_cache.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/slide_show/pick_slide_play_page.h"
#include "pick_photo/page/slide_show/pp_slide_effects.h"
#include "pp_gallery_fixture.h"
#include "support/manual_clock.h"

namespace {

using test_support::ptClickOn;

// A slide show state on a manual clock, with its advances counted. The callbacks point at this
// object and the state uses the clock, so state stands last, to be built after them and destroyed
// before them. A test sets count before start().
struct Show {
  ManualClock clock;
  int count = 3;
  int advances = 0;
  PpSlideShowState state{clock, {[this] { return count; }, [] { return true; }, [this] { ++advances; }, {}}};
};

// The show starts on index 0, so the first advance brings index 1 with "fade". The index wraps
// after three photos (1, 2, 0) and the effect after five, so the sixth step is "fade" again but on
// index 0.
TEST(PpSlideShowState, EveryTwoSecondsTheNextPhotoComesInWithTheNextEffectFadeFirst) {
  Show show;
  show.state.start();
  std::vector<QString> effects;
  std::vector<int> indices;
  for (int step = 0; step < 6; ++step) {
    show.clock.advanceBy(PpSlideShowState::kAdvanceMs);
    effects.push_back(show.state.effect());
    indices.push_back(show.state.currentIndex());
  }
  EXPECT_EQ(effects, (std::vector<QString>{QStringLiteral("fade"), QStringLiteral("slide"), QStringLiteral("zoom"),
                                           QStringLiteral("flip"), QStringLiteral("cube"), QStringLiteral("fade")}));
  EXPECT_EQ(indices, (std::vector<int>{1, 2, 0, 1, 2, 0}));
  EXPECT_EQ(show.advances, 6);
}

// With one photo the next index is again 0, yet it counts as an advance and the effect moves on to
// the second one. With none nothing advances, but one timer stays pending: the rhythm keeps
// running.
TEST(PpSlideShowState, OnePhotoComesAgainAndNoPhotosAdvanceNothing) {
  Show one;
  one.count = 1;
  one.state.start();
  one.clock.advanceBy(2 * PpSlideShowState::kAdvanceMs);
  EXPECT_EQ(one.advances, 2);
  EXPECT_EQ(one.state.currentIndex(), 0);
  EXPECT_EQ(one.state.effect(), QStringLiteral("slide"));
  Show none;
  none.count = 0;
  none.state.start();
  none.clock.advanceBy(3 * PpSlideShowState::kAdvanceMs);
  EXPECT_EQ(none.advances, 0);
  EXPECT_EQ(none.clock.pendingTimers(), 1u);
}

TEST(PpSlideShowState, PausingStopsTheRhythmAndResumingAdvancesAtOnceAndRestartsIt) {
  Show show;
  show.state.start();
  // Stops 1500 ms into the interval, which lets the checks below tell a restarted rhythm from one
  // that goes on with the rest.
  show.clock.advanceBy(1500);
  show.state.togglePlayPause();
  EXPECT_FALSE(show.state.playing());
  EXPECT_TRUE(show.state.controlsShown());
  // Paused, time neither advances the show nor hides the controls.
  show.clock.advanceBy(10000);
  EXPECT_EQ(show.advances, 0);
  EXPECT_TRUE(show.state.controlsShown());
  show.state.togglePlayPause();
  EXPECT_EQ(show.advances, 1);
  // A full interval runs from the moment of resuming, not the 500 ms left when the show was
  // paused.
  show.clock.advanceBy(PpSlideShowState::kAdvanceMs - 1);
  EXPECT_EQ(show.advances, 1);
  show.clock.advanceBy(1);
  EXPECT_EQ(show.advances, 2);
  // Playing, the controls go 2 seconds after the last interaction.
  show.state.interacted();
  // The second interaction comes 1000 ms after the first and restarts the countdown, so the
  // controls last 2000 ms from there. The show advances once in between, which does not count as
  // an interaction.
  show.clock.advanceBy(1000);
  show.state.interacted();
  show.clock.advanceBy(1999);
  EXPECT_TRUE(show.state.controlsShown());
  show.clock.advanceBy(1);
  EXPECT_FALSE(show.state.controlsShown());
  EXPECT_TRUE(show.state.cursorHidden());
}

TEST(PpSlideShowState, NothingShowsBeforeTheFirstInteraction) {
  Show show;
  show.state.start();
  EXPECT_FALSE(show.state.controlsShown());
  EXPECT_TRUE(show.state.cursorHidden());
  show.state.interacted();
  EXPECT_TRUE(show.state.controlsShown());
  EXPECT_FALSE(show.state.cursorHidden());
}

TEST(PpSlideEffects, EachEffectTurnsFadesOrMovesThePageByItsOffset) {
  const QSizeF page(1000, 600);
  const QPointF centre(500, 300);
  // At offset 0.5 the page is scaled to 0.75 about its centre, so the left edge lies at 500 - 375
  // = 125. Beyond a full page, as at 1.2, nothing is drawn.
  PpSlidePageLook fade = ppSlidePageLook(QStringLiteral("fade"), 0.5, page, 1000);
  EXPECT_DOUBLE_EQ(fade.opacity, 0.5);
  EXPECT_NEAR(fade.transform.map(QPointF(0, 0)).x(), 500 - 500 * 0.75, 1e-9);
  EXPECT_EQ(fade.transform.map(centre), centre);
  EXPECT_TRUE(ppSlidePageLook(QStringLiteral("fade"), 1.2, page, 1000).blank);
  // The page moves by its offset times its width: -0.25 × 1000 = -250.
  PpSlidePageLook slide = ppSlidePageLook(QStringLiteral("slide"), -0.25, page, 1000);
  EXPECT_DOUBLE_EQ(slide.transform.map(QPointF(0, 0)).x(), -250);
  PpSlidePageLook zoom = ppSlidePageLook(QStringLiteral("zoom"), 0.5, page, 1000);
  EXPECT_DOUBLE_EQ(zoom.opacity, 0.5);
  EXPECT_NEAR(zoom.transform.map(centre).x(), 500, 1e-9);
  // A length of 100 from the centre becomes 50, so the scale equals the offset's distance from 1.
  EXPECT_NEAR(QLineF(centre, zoom.transform.map(centre + QPointF(100, 0))).length(), 50, 1e-9);
  PpSlidePageLook flip = ppSlidePageLook(QStringLiteral("flip"), 0.3, page, 1000);
  EXPECT_FALSE(flip.black);
  // Hinged on the left edge when coming in: that edge stays, the right edge turns about it, seen in
  // perspective (0.001 per unit of depth).
  const double angle = 1.57 * 0.3;
  EXPECT_NEAR(flip.transform.map(QPointF(0, 300)).x(), 0, 1e-9);
  // The angle is 0.471, so the edge lies at 1000 × 0.891 / (1 - 0.454), about 1631: it turns
  // towards the viewer and appears further out than the page is wide.
  EXPECT_NEAR(flip.transform.map(QPointF(1000, 300)).x(), 1000 * std::cos(angle) / (1 - std::sin(angle)), 1e-6);
  // Further than half a page the flip shows black. Going out at -0.3 the hinge is the right edge,
  // which therefore stays at 1000.
  EXPECT_TRUE(ppSlidePageLook(QStringLiteral("flip"), -0.6, page, 1000).black);
  EXPECT_NEAR(ppSlidePageLook(QStringLiteral("flip"), -0.3, page, 1000).transform.map(QPointF(1000, 300)).x(), 1000,
              1e-9);
  // At rest the cube leaves the page untouched; while it turns, the transform has perspective and
  // is no longer affine. An unknown effect name leaves the page as it is.
  EXPECT_TRUE(ppSlidePageLook(QStringLiteral("cube"), 0, page, 1000).transform.isIdentity());
  EXPECT_TRUE(ppSlidePageLook(QStringLiteral("cube"), 0.4, page, 1000).transform.isAffine() == false);
  EXPECT_TRUE(ppSlidePageLook(QStringLiteral("other"), 0.4, page, 1000).transform.isIdentity());
}

// Shows the real page with photo files written to a temporary folder. The seams read photos and
// passMode when they are called, so a test can change the photos after open() and the page sees
// it.
class PpSlideShowPage : public ::testing::Test {
 protected:
  void open(int count) {
    // Replaces the whole list, so marks on photos have to be set after open().
    photos = pp_gallery_test::writePhotos(folder, count);
    PpSlideShowSeams seams;
    seams.photos = [this] { return photos; };
    seams.selectedPhotos = [this] {
      std::vector<LocalPhoto> kept;
      for (const LocalPhoto& photo : photos)
        if (photo.status == 1) kept.push_back(photo);
      return kept;
    };
    seams.passMode = [this] { return passMode; };
    seams.close = [this] { ++closed; };
    page = std::make_unique<PickSlidePlayPage>(seams, images, clock);
    page->resize(900, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  }
  // Sent to the window, so the key takes the route of a real key press.
  void space() {
    QTest::keyPress(page->windowHandle(), Qt::Key_Space);
    QTest::keyRelease(page->windowHandle(), Qt::Key_Space);
  }

  QTemporaryDir folder;
  DecodedImageCache images;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::vector<LocalPhoto> photos;
  bool passMode = false;
  int closed = 0;
  // Stands last, so the page is destroyed before the image cache and the photos it uses.
  std::unique_ptr<PickSlidePlayPage> page;
};

TEST_F(PpSlideShowPage, TheSpaceBarPausesAndShowsTheControlsAndTheButtonsPlayAndClose) {
  open(3);
  EXPECT_FALSE(page->playPauseButton()->isVisible());
  EXPECT_EQ(page->cursor().shape(), Qt::BlankCursor);
  space();
  EXPECT_FALSE(page->state().playing());
  EXPECT_TRUE(page->playPauseButton()->isVisible());
  EXPECT_TRUE(page->closeButton()->isVisible());
  EXPECT_EQ(page->cursor().shape(), Qt::ArrowCursor);
  ptClickOn(page->playPauseButton());
  EXPECT_TRUE(page->state().playing());
  // Playing again advances at once, without the clock having moved.
  EXPECT_EQ(page->state().currentIndex(), 1);
  ptClickOn(page->closeButton());
  EXPECT_EQ(closed, 1);
}

TEST_F(PpSlideShowPage, ATapTogglesAndTheShowPaintsThePhotoAfterTheTransition) {
  open(2);
  // Painting is what asks for the picture, so each poll grabs the page and then checks that the
  // decoded photo is there.
  ASSERT_TRUE(test_support::pumpUntil([&] {
    page->grab();
    return images.pendingCount() == 0 && images.image(photos[0].path, QSize(PickSlidePlayPage::kDecodeWidth, 0));
  }));
  const QColor first = page->grab().toImage().pixelColor(450, 300);
  // The written photos differ in hue, 0 for the first and 67 for the second. The tolerance of 8
  // leaves room for changes of colour from encoding and scaling.
  EXPECT_NEAR(first.hue(), QColor::fromHsv(0, 200, 220).hue(), 8);
  // The point lies away from the controls, so the taps reach the page itself. The first pauses,
  // the second resumes and starts the move to the next photo.
  ptClickOn(page.get(), QPoint(200, 200));
  EXPECT_FALSE(page->state().playing());
  ptClickOn(page.get(), QPoint(200, 200));
  EXPECT_TRUE(page->state().playing());
  // During the transition both pages may be on screen, so the colour is checked only after it has
  // ended.
  pp_gallery_test::finishAnimations(*page);
  EXPECT_DOUBLE_EQ(page->pagePosition(), 1);
  ASSERT_TRUE(test_support::pumpUntil([&] {
    page->grab();
    return images.pendingCount() == 0 && images.image(photos[1].path, QSize(PickSlidePlayPage::kDecodeWidth, 0));
  }));
  const QColor second = page->grab().toImage().pixelColor(450, 300);
  EXPECT_NEAR(second.hue(), QColor::fromHsv(67, 200, 220).hue(), 8);
}

TEST_F(PpSlideShowPage, CullModePlaysTheKeptPhotosAndNoPhotosShowTheEmptyScreen) {
  passMode = true;
  open(3);
  photos[1].status = 1;
  // Only the second photo has status 1, and the page already lists it without a refresh.
  ASSERT_EQ(page->photos().size(), 1u);
  EXPECT_EQ(page->photos()[0].imageId, 2);
  for (LocalPhoto& photo : photos) photo.status = 0;
  page->refresh();
  const QImage empty = page->grab().toImage();
  EXPECT_TRUE(page->closeButton()->isVisible());
  EXPECT_FALSE(page->playPauseButton()->isVisible());
  int lit = 0;
  // Counts the brighter pixels on one line at y = 341, just below the middle of the page, which is
  // enough to tell that something is drawn on the dark screen.
  for (int x = 300; x < 600; ++x) lit += qGray(empty.pixel(x, 300 + 26 + 15)) > 30 ? 1 : 0;
  EXPECT_GT(lit, 10);
  // Three intervals pass without photos and the index stays at 0.
  clock->advanceBy(3 * PpSlideShowState::kAdvanceMs);
  EXPECT_EQ(page->state().currentIndex(), 0);
}

}  // namespace
