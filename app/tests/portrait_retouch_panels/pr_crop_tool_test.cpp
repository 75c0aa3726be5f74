// The crop panel and the crop overlay side by side in one window, driven through it: angle fits, presets,
// typed sizes, turns, the overlay's handles and drags, and the exchange on "pr_crop_rect_update".
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>

#include "portrait_retouch/page/pr_crop_overlay.h"
#include "portrait_retouch/page/pr_crop_tool_view.h"
#include "pr_panel_fixture.h"

namespace {

using pr_test::clickAt;

// Overrides only the four edges of the initial state, so angle, turns and flips start untouched.
PrAdjustStatePtr withCrop(double l, double t, double r, double b) {
  PrAdjustChanges changes;
  changes.cropLeft = l;
  changes.cropTop = t;
  changes.cropRight = r;
  changes.cropBottom = b;
  return PrAdjustState::initial()->copyWith(changes);
}

// Overlay and panel know each other only through the shared bus, so a check on one widget after
// input to the other tests the whole exchange. Tests call build first, act through real mouse and
// key events, then read the working values, the recorded events and the callback results.
class PrCropToolTest : public testing::Test {
 protected:
  // May be called again within a test for a different state. It returns void because the ASSERT
  // macros need that.
  void build(PrAdjustStatePtr state = PrAdjustState::initial(), int w = 4000, int h = 3000) {
    window = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(window.get());
    row->setContentsMargins(0, 0, 0, 0);
    // The photo fills 400 x 300 pixels from (100, 100), so a fraction f lies at x = 100 + 400 f
    // and y = 100 + 300 f. The drag tests rely on this mapping.
    overlay = new PrCropOverlay(QRectF(100, 100, 400, 300), {state->cropLeft, state->cropTop, state->cropRight,
                                                             state->cropBottom}, state->cropAngle, bus);
    // Leaves 100 pixels free on each side of the photo, which gives pointer positions outside the
    // rectangle room to land on the overlay.
    overlay->setFixedSize(600, 500);
    panel = new PrCropToolView(state, w, h,
                               {[this](CropConfirmResult r) { confirmed.push_back(r); }, [this] { ++cancels; }}, bus, clock);
    panel->setFixedSize(320, 700);
    row->addWidget(overlay);
    row->addWidget(panel);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The first event a new window receives enters it; the clicks after it are the user's.
    QTest::mouseMove(window->windowHandle(), QPoint(1, 1));
    // Subscribes after both widgets exist, so nothing sent while they are built is counted. A
    // payload of another type is recorded as a default event, since QVariant::value returns one
    // when it can't convert.
    recording = bus.on(QString::fromLatin1(kPrCropRectUpdate), [this](const QVariant& v) {
      events.push_back(v.value<PrCropRectEvent>());
    });
  }
  // The cast is unchecked, so the field has to be a QLineEdit. Backspace empties it before typing;
  // otherwise an empty text would send no keys and leave the old number standing. Return enters
  // the value.
  void typeInto(QWidget* field, const QString& text) {
    clickAt(field, QPoint(10, field->height() / 2));
    auto* edit = static_cast<QLineEdit*>(field);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // Moves the manual clock on first, so that several entries in one test don't happen at the same
  // instant. The click on the readout opens the slider's value field, where typing replaces the
  // selected text.
  void typeAngle(const QString& text) {
    clock->advanceBy(1000);
    CustomSlider* slider = panel->angleSlider();
    clickAt(slider->readout(), QPoint(4, 4));
    slider->valueField()->selectAll();
    QTest::keyClicks(slider->valueField(), text);
    QTest::keyClick(slider->valueField(), Qt::Key_Return);
  }
  // Picks the entry with real clicks. The list opens in a window of its own, which has to be
  // exposed before it can be clicked.
  void choosePreset(PrCropAspectPreset preset) {
    auto* combo = panel->findChild<QComboBox*>(QStringLiteral("cropAspect"));
    clickAt(combo, combo->rect().center());
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // Uses the preset's enum value as the row number, so the list must keep the order of the enum.
    const QRect item = view->visualRect(view->model()->index(static_cast<int>(preset), 0));
    clickAt(view->viewport(), item.center());
  }
  QString field(const char* name) const { return panel->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
  // Takes the object name of a QToolButton; the name must exist in the panel, because findChild
  // returns null for an unknown one.
  void press(const char* button) {
    auto* b = panel->findChild<QToolButton*>(QString::fromLatin1(button));
    clickAt(b, b->rect().center());
  }
  void expectRect(const PrCropValues& c, double l, double t, double r, double b) {
    EXPECT_NEAR(c.left, l, 1e-6);
    EXPECT_NEAR(c.top, t, 1e-6);
    EXPECT_NEAR(c.right, r, 1e-6);
    EXPECT_NEAR(c.bottom, b, 1e-6);
  }

  // Declared before the window, so it is destroyed after the widgets built with it.
  EventBus bus;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<QWidget> window;
  // Owned by the window through Qt's parent relation, like the panel. Both pointers are invalid
  // after window.reset() until build runs again.
  PrCropOverlay* overlay = nullptr;
  PrCropToolView* panel = nullptr;
  std::vector<PrCropRectEvent> events;
  std::vector<CropConfirmResult> confirmed;
  int cancels = 0;
  EventSubscription recording;
};

TEST_F(PrCropToolTest, TypedAnglesFitTheRectangleAndReachTheOverlay) {
  build();
  typeAngle(QStringLiteral("45"));
  expectRect(panel->working(), 0.196954, 0.196954, 0.803046, 0.803046);
  EXPECT_EQ(field("cropWidth"), QStringLiteral("2424"));
  EXPECT_EQ(field("cropHeight"), QStringLiteral("1818"));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().source, QStringLiteral("panel"));
  // The overlay was never touched; it has the fitted rectangle from the panel's event.
  EXPECT_NEAR(overlay->working().left, 0.196954, 1e-6);
  EXPECT_TRUE(panel->sectionHeader(QStringLiteral("rotate"))->hasReset());
  // The fit depends on the angle alone: after 45 degrees the rectangle grows again for 10, and -10
  // gives the same result.
  for (const char* angle : {"10", "-10"}) {
    typeAngle(QString::fromLatin1(angle));
    expectRect(panel->working(), 0.08893, 0.08893, 0.91107, 0.91107);
  }
  // Angle 0 brings back the whole photo, and with nothing left to undo the section's reset goes
  // away.
  typeAngle(QStringLiteral("0"));
  expectRect(panel->working(), 0, 0, 1, 1);
  EXPECT_FALSE(panel->sectionHeader(QStringLiteral("rotate"))->hasReset());
}

TEST_F(PrCropToolTest, AnOverlayAngleBeyondTheSliderIsShownAndFitted) {
  build();
  PrCropValues from;
  from.angle = 120;
  // Poses as the overlay by sending an event with its source name, which the panel must act on.
  bus.emit(QString::fromLatin1(kPrCropRectUpdate), QVariant::fromValue(PrCropRectEvent{from, QStringLiteral("overlay")}));
  // The slider's value stops at 45, while its text still shows the true angle.
  EXPECT_DOUBLE_EQ(panel->angleSlider()->config().value, 45.0);
  EXPECT_EQ(panel->angleSlider()->displayText(), QStringLiteral("120.00"));
  // 120 degrees fits like 60: k = 3000 / (4000 sin 60 + 3000 cos 60), about 0.6043, so left is
  // about 0.198.
  const double k = prFitScaleForAngle(60, {4000, 3000});
  expectRect(panel->working(), (1 - k) / 2, (1 - k) / 2, (1 + k) / 2, (1 + k) / 2);
  // The panel answered with the fitted rectangle; the overlay took it.
  EXPECT_EQ(events.back().source, QStringLiteral("panel"));
  EXPECT_NEAR(overlay->working().left, (1 - k) / 2, 1e-9);
  // A payload that isn't a crop event must be ignored, so the rectangle stays.
  bus.emit(QString::fromLatin1(kPrCropRectUpdate), QVariant::fromValue(QStringLiteral("not a crop")));
  EXPECT_NEAR(panel->working().left, (1 - k) / 2, 1e-9);
}

TEST_F(PrCropToolTest, PresetsFromTheDropDown) {
  build();
  choosePreset(PrCropAspectPreset::Ratio16x9);
  expectRect(panel->working(), 0, 0.125, 1, 0.875);
  window.reset();
  // Drops what the first window sent, so the second half starts with an empty record.
  events.clear();
  build(withCrop(0.6, 0.2, 1, 0.8));
  choosePreset(PrCropAspectPreset::Ratio1x1);
  expectRect(panel->working(), 0.25, 0, 1, 1);
  // Counts from here, because Free only opens the lock: it keeps the rectangle and therefore has
  // nothing to send.
  const std::size_t sent = events.size();
  choosePreset(PrCropAspectPreset::Free);
  EXPECT_FALSE(panel->ratioLocked());
  EXPECT_EQ(events.size(), sent);
  expectRect(panel->working(), 0.25, 0, 1, 1);
}

TEST_F(PrCropToolTest, TypedSizesKeepTheLockedRatioAndRejectNonsense) {
  build(withCrop(0.1, 0.2, 0.9, 0.8));
  typeInto(panel->findChild<QLineEdit*>(QStringLiteral("cropWidth")), QStringLiteral("2000"));
  expectRect(panel->working(), 0.1, 0.2, 0.6, 0.575);
  EXPECT_EQ(field("cropWidth"), QStringLiteral("2000"));
  EXPECT_EQ(field("cropHeight"), QStringLiteral("1125"));
  // One event for the whole entry: the click, Backspace and the single digits send nothing, only
  // the finished value does.
  ASSERT_EQ(events.size(), 1u);
  typeInto(panel->findChild<QLineEdit*>(QStringLiteral("cropWidth")), QStringLiteral("5000"));
  EXPECT_DOUBLE_EQ(panel->working().right, 1.0);
  // The field shows the width reached, not the 5000 typed: from left edge 0.1 only 0.9 * 4000
  // pixels remain.
  EXPECT_EQ(field("cropWidth"), QStringLiteral("3600"));
  // The height follows the 4000 pixels asked for, at the ratio 2000 / 1125 of the rectangle before.
  EXPECT_NEAR(panel->working().bottom, 0.2 + 4000 / (2000.0 / 1125) / 3000, 1e-12);
  events.clear();
  // Refused input puts the current width back into the field and sends no event.
  for (const char* text : {"0", ""}) {
    typeInto(panel->findChild<QLineEdit*>(QStringLiteral("cropWidth")), QString::fromLatin1(text));
    EXPECT_EQ(field("cropWidth"), QStringLiteral("3600")) << text;
  }
  EXPECT_TRUE(events.empty());
}

// The brightest grey of a widget as the window shows it.
int brightest(QWidget* w) {
  // Grabbing renders the widget in its present state, hover included. The scan then keeps the
  // largest grey, from 0 to 255, so a few bright pixels of a thin glyph are enough.
  const QImage image = w->grab().toImage();
  int level = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) level = std::max(level, qGray(image.pixel(x, y)));
  }
  return level;
}

TEST_F(PrCropToolTest, TheLockFreesTheHeightAndBrightensUnderThePointer) {
  build(withCrop(0.1, 0.2, 0.9, 0.8));
  auto* lock = panel->findChild<QToolButton*>(QStringLiteral("cropRatioLock"));
  ASSERT_NE(lock, nullptr);
  // Measured before the pointer moves onto the button; build left it at (1, 1) in the window.
  const int resting = brightest(lock);
  pr_test::moveTo(lock, lock->rect().center());
  EXPECT_GT(brightest(lock), resting + 30) << "the glyph lights up while hovered";
  const std::size_t sent = events.size();
  press("cropRatioLock");
  EXPECT_EQ(events.size(), sent) << "flipping the lock sends nothing";
  auto* width = panel->findChild<QLineEdit*>(QStringLiteral("cropWidth"));
  typeInto(width, QStringLiteral("2000"));
  // 2000 / 4000 added to the left edge at 0.1.
  EXPECT_NEAR(panel->working().right, 0.6, 1e-12);
  EXPECT_NEAR(panel->working().bottom, 0.8, 1e-12) << "unlocked: the height stays";
  press("cropRatioLock");
  // Locked again at the ratio of the rectangle now shown, 2000 x 1800.
  typeInto(width, QStringLiteral("1000"));
  // 1000 pixels are 0.25 of the width. At 2000:1800 the height is 900; the 16:9 ratio from before
  // the unlock would have given 562.5.
  EXPECT_NEAR(panel->working().right, 0.35, 1e-12);
  EXPECT_NEAR(panel->working().bottom, 0.2 + 900.0 / 3000, 1e-12);
}

TEST_F(PrCropToolTest, QuarterTurnsSwapTheSizesAndConfirmHandsOverAllValues) {
  build();
  press("rotateRight");
  EXPECT_EQ(panel->working().rotation90, 1);
  EXPECT_EQ(field("cropWidth"), QStringLiteral("3000"));
  EXPECT_EQ(field("cropHeight"), QStringLiteral("4000"));
  // With the first turn this makes four, so the count wraps to 0.
  for (int i = 0; i < 3; ++i) press("rotateRight");
  EXPECT_EQ(panel->working().rotation90, 0);
  // One turn left from 0 is stored as 3.
  press("rotateLeft");
  EXPECT_EQ(panel->working().rotation90, 3);
  press("flipHorizontal");
  auto* confirm = panel->findChild<QWidget*>(QStringLiteral("cropConfirm"));
  clickAt(confirm, confirm->rect().center());
  ASSERT_EQ(confirmed.size(), 1u);
  // Compares all values at once, so the three turns and the flip have to arrive as well.
  // Confirming leaves the panel usable, as the cancel click after it shows.
  EXPECT_EQ(confirmed[0], panel->working());
  EXPECT_TRUE(confirmed[0].flipH);
  auto* cancel = panel->findChild<QWidget*>(QStringLiteral("cropCancel"));
  clickAt(cancel, cancel->rect().center());
  EXPECT_EQ(cancels, 1);
}

TEST_F(PrCropToolTest, OverlayHandlesUnderTheHoveringPointer) {
  build(withCrop(0.25, 0.25, 0.75, 0.75));  // on screen (200, 175) to (400, 325)
  struct Case {
    QPoint at;
    PrCropHandle handle;
    Qt::CursorShape cursor;
  };
  // Distances are from the corner (200, 175) or the left edge at x = 200, with the same limits as
  // the plain hit test. Rotate has to come last, because the icon is checked after the loop with
  // the pointer still there.
  const Case cases[] = {
      {{210, 175}, PrCropHandle::TopLeft, Qt::SizeFDiagCursor}, {{220, 175}, PrCropHandle::Top, Qt::SizeVerCursor},
      {{215, 190}, PrCropHandle::Inside, Qt::SizeAllCursor},    {{195, 250}, PrCropHandle::Left, Qt::SizeHorCursor},
      {{180, 250}, PrCropHandle::Rotate, Qt::BlankCursor},
  };
  for (const Case& c : cases) {
    pr_test::moveTo(overlay, c.at);
    EXPECT_EQ(overlay->hoverHandle(), c.handle) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(overlay->cursor().shape(), c.cursor) << c.at.x();
  }
  ASSERT_TRUE(overlay->rotateIconCentre().has_value());
  // While the system cursor is blank, the overlay's own icon sits exactly at the pointer.
  EXPECT_EQ(overlay->rotateIconCentre()->toPoint(), QPoint(180, 250));
}

TEST_F(PrCropToolTest, OverlayDragsMoveEdgesAndTheAngleButNeverTheTurns) {
  build(withCrop(0.25, 0.25, 0.75, 0.75));
  // Set in the panel before any drag, so the end of the test can tell whether the overlay's events
  // overwrite it.
  press("flipVertical");
  // Moved against the photo's right edge, the rectangle keeps its size and slides along it.
  pr_test::pressAt(overlay, {300, 250});
  // 300 of 400 pixels is 0.75, which would put left at 1.0; a width of 0.5 limits it to 0.5. Down,
  // 30 of 300 pixels adds 0.1 to the top.
  pr_test::moveTo(overlay, {600, 280});
  pr_test::releaseAt(overlay, {600, 280});
  EXPECT_DOUBLE_EQ(overlay->working().right, 1.0);
  EXPECT_DOUBLE_EQ(overlay->working().left, 0.5);
  EXPECT_DOUBLE_EQ(overlay->working().top, 0.35);
  EXPECT_DOUBLE_EQ(panel->working().left, 0.5);
  // The left edge dragged far right stops 0.05 short of the right edge.
  pr_test::pressAt(overlay, {295, 250});
  // The left edge is now at x = 300, so the press at 295 grabs it. 295 of 400 pixels would carry
  // it past the right edge.
  pr_test::moveTo(overlay, {590, 250});
  pr_test::releaseAt(overlay, {590, 250});
  EXPECT_DOUBLE_EQ(overlay->working().left, 1 - kPrCropMinSize);
  EXPECT_DOUBLE_EQ(panel->working().left, 1 - kPrCropMinSize);
  // A quarter turn clockwise about the centre (left of it to above it) adds 90 degrees, wrapped from -270;
  // the panel answers with the fitted rectangle.
  const QPointF c = overlay->cropScreenRect().center();
  pr_test::pressAt(overlay, (c + QPointF(-150, 0)).toPoint());
  pr_test::moveTo(overlay, (c + QPointF(0, -150)).toPoint());
  pr_test::releaseAt(overlay, (c + QPointF(0, -150)).toPoint());
  EXPECT_NEAR(overlay->angle(), 90, 1e-9);
  EXPECT_NEAR(panel->working().angle, 90, 1e-9);
  // At 90 degrees the fit scale is 3000 / 4000 = 0.75, so each margin is 0.125.
  expectRect(panel->working(), 0.125, 0.125, 0.875, 0.875);
  EXPECT_NEAR(overlay->working().left, 0.125, 1e-9);
  EXPECT_TRUE(panel->working().flipV);
  // A fine angle of 90 degrees is not a quarter turn; the two stay separate values.
  EXPECT_EQ(panel->working().rotation90, 0);
}

}  // namespace
