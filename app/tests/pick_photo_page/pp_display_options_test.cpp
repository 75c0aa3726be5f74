// The pick grid's display-options flyout driven with the pointer over a stand-in of the controller's
// display options, and the pick-phase badge's labels and colours.
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include "page/component/common/pick_list_flyout_parts.h"
#include "page/component/common/toggle_switch.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/project/pp_pick_phase_badge.h"
#include "page/component/common/pick_list_display_flyout_body.h"

namespace {

using test_support::ptClickOn;

// The controller's three display options with its rules: values clamped to 0..1, an unchanged value ignored,
// every change an update, a layout change a new layout epoch.
struct DisplayOptionsStandIn {
  // The tests rely on the default values: layout 0 (瀑布流), fit 1 (完整) and photo info 0. Fit
  // therefore runs against the order of its segments, as the second one, 铺满, is 0.
  PickListDisplayOptions options;
  int updates = 0;
  int layoutEpoch = 0;
  std::function<void()> onUpdate;

  void set(std::int64_t& field, int value, bool relayout) {
    // A value outside the range is moved to the nearer end, so 5 becomes 1 and -2 becomes 0,
    // before it is compared with the current one.
    const int clamped = std::max(0, std::min(1, value));
    // Returning here, before the counters and the callback, is what makes a click on the chosen
    // segment count as no change and rebuild nothing.
    if (field == clamped) return;
    field = clamped;
    if (relayout) ++layoutEpoch;
    ++updates;
    // Called last, because the flyout reads the options again during this call and has to find the
    // new value in place.
    if (onUpdate) onUpdate();
  }
  PickListDisplayActions actions() {
    // The lambdas hold a pointer to this object, so it must stay at its address for as long as the
    // flyout can call them.
    return {[this](int v) { set(options.listLayout, v, true); }, [this](int v) { set(options.thumbFit, v, false); },
            [this](int v) { set(options.showPhotoInfo, v, false); }};
  }
};

class PpDisplayFlyout : public ::testing::Test {
 protected:
  void SetUp() override {
    body = std::make_unique<PickListDisplayFlyoutBody>([this] { return controller.options; }, controller.actions());
    controller.onUpdate = [this] { body->rebuild(); };
    body->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(body.get()));
  }

  // The visible segment labelled `text`: the rows of the last build.
  PickListSegmentButton* segment(const QString& text) const {
    // findChildren can also return buttons of an earlier build that still wait for their deletion,
    // so the visibility check is what picks the current one.
    for (PickListSegmentButton* button : body->findChildren<PickListSegmentButton*>())
      if (button->text() == text && button->isVisible()) return button;
    return nullptr;
  }
  ToggleSwitch* infoSwitch() const {
    for (ToggleSwitch* toggle : body->findChildren<ToggleSwitch*>())
      if (toggle->isVisible()) return toggle;
    return nullptr;
  }
  // The colour of a segment's face just inside its left end, where no glyph or text is drawn.
  QColor faceOf(const QString& text) const {
    PickListSegmentButton* button = segment(text);
    // A missing segment gives an invalid colour, whose channels are all 0, so the test for a green
    // face fails instead of crashing.
    return button == nullptr ? QColor() : button->grab().toImage().pixelColor(4, button->height() / 2);
  }

  // Declared before the body and so destroyed after it, which keeps the getter and the actions
  // valid for the whole life of the flyout.
  DisplayOptionsStandIn controller;
  std::unique_ptr<PickListDisplayFlyoutBody> body;
};

TEST_F(PpDisplayFlyout, ShowsTheCurrentChoicesAsGreenSegments) {
  for (const char* text : {"瀑布流", "方格", "完整", "铺满"}) ASSERT_NE(segment(QString::fromUtf8(text)), nullptr) << text;
  EXPECT_TRUE(segment(QStringLiteral("瀑布流"))->isSelected());
  EXPECT_FALSE(segment(QStringLiteral("方格"))->isSelected());
  EXPECT_TRUE(segment(QStringLiteral("完整"))->isSelected());
  const QColor selected = faceOf(QStringLiteral("瀑布流"));
  const QColor plain = faceOf(QStringLiteral("方格"));
  // Green must lead red by more than 40 on the chosen segment, while on a plain one the two differ
  // by less than 12, which makes it close to grey. Neither check depends on the exact shade.
  EXPECT_GT(selected.green(), selected.red() + 40);
  EXPECT_LT(std::abs(plain.green() - plain.red()), 12);
  ASSERT_NE(infoSwitch(), nullptr);
  EXPECT_FALSE(infoSwitch()->isChecked());
  EXPECT_EQ(body->width(), PickListDisplayFlyoutBody::kWidth);
}

TEST_F(PpDisplayFlyout, ChoosingTheSelectedLayoutChangesNothingAndAnotherOneLaysTheGridOutAnew) {
  ptClickOn(segment(QStringLiteral("瀑布流")));
  EXPECT_EQ(controller.updates, 0);
  EXPECT_EQ(controller.layoutEpoch, 0);

  ptClickOn(segment(QStringLiteral("方格")));
  EXPECT_EQ(controller.options.listLayout, 1);
  EXPECT_EQ(controller.layoutEpoch, 1);
  // Carries out the deletions posted by the rebuild at once, so the lookups below meet only the
  // new rows. Widgets found before a click must not be used after this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(segment(QStringLiteral("方格"))->isSelected());
  EXPECT_FALSE(segment(QStringLiteral("瀑布流"))->isSelected());

  // The same segment once more: the layout is already 1, so set() returns early and the epoch
  // stays at 1.
  ptClickOn(segment(QStringLiteral("方格")));
  EXPECT_EQ(controller.layoutEpoch, 1);
}

TEST_F(PpDisplayFlyout, FitAndPhotoInfoReachTheControllerAndFollowChangesMadeElsewhere) {
  ptClickOn(segment(QStringLiteral("铺满")));
  EXPECT_EQ(controller.options.thumbFit, 0);
  // Unlike the layout, the fit is set without a relayout, so it counts as an update but leaves the
  // epoch alone.
  EXPECT_EQ(controller.layoutEpoch, 0);
  ptClickOn(infoSwitch());
  EXPECT_EQ(controller.options.showPhotoInfo, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(segment(QStringLiteral("铺满"))->isSelected());
  EXPECT_TRUE(infoSwitch()->isChecked());

  // Another view of the controller turns the strip off and goes back to the whole photo.
  controller.set(controller.options.showPhotoInfo, 0, false);
  // No click is involved here, so the flyout can learn of the change only through onUpdate.
  controller.set(controller.options.thumbFit, 1, false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(infoSwitch()->isChecked());
  EXPECT_TRUE(segment(QStringLiteral("完整"))->isSelected());
}

TEST(PpPickPhaseBadge, EachPhaseHasItsLabelAndColoursAndAnyOtherReadsAsNotStarted) {
  // The alphas run from 0 to 255, so a fill of 51 is 20 % and one of 71 about 28 %. The rows for 4
  // and -1 lie on either side of the known phases and expect the same values as 0.
  const struct {
    std::int64_t phase;
    const char* label;
    QRgb colour;
    int labelAlpha;
    int borderAlpha;
    int fillAlpha;
  } cases[] = {
      {1, "选片中", 0xFFB547, 255, 140, 51},  {2, "已选片", 0x00E64B, 255, 184, 71},
      {3, "已完成", 0x5EB8FF, 255, 153, 56},  {0, "待选片", 0xFFFFFF, 128, 46, 26},
      {4, "待选片", 0xFFFFFF, 128, 46, 26},   {-1, "待选片", 0xFFFFFF, 128, 46, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    EXPECT_EQ(PpPickPhase::label(c.phase), QString::fromUtf8(c.label));
    const QColor label = PpPickPhase::labelColor(c.phase);
    const QColor border = PpPickPhase::badgeBorderColor(c.phase);
    const QColor fill = PpPickPhase::badgeBackgroundColor(c.phase);
    // rgb() reports a fully opaque alpha whatever the colour's own is, so the top byte is masked
    // off to compare with the six-digit value.
    for (const QColor& colour : {label, border, fill}) EXPECT_EQ(colour.rgb() & 0xFFFFFF, c.colour);
    EXPECT_EQ(label.alpha(), c.labelAlpha);
    EXPECT_EQ(border.alpha(), c.borderAlpha);
    EXPECT_EQ(fill.alpha(), c.fillAlpha);
    PpPickPhaseBadge badge(c.phase);
    EXPECT_EQ(badge.text(), QString::fromUtf8(c.label));
  }
}

TEST(PpPickPhaseBadge, IsTintedInItsPhaseColourOnTheCard) {
  QWidget card;
  card.setStyleSheet(QStringLiteral("background: #000000;"));
  auto* badge = new PpPickPhaseBadge(2, &card);
  badge->adjustSize();
  // The card shrinks to the badge, which sits at its origin, so a point in the card's image is the
  // same point in the badge.
  card.resize(badge->size());
  card.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
  // Just inside the border, left of the text: green at 28 % over black.
  const QColor fill = card.grab().toImage().pixelColor(3, badge->height() / 2);
  // 0xE6 is 230, and 28 % of it over black gives 64, so with the tolerance a green from 52 to 76
  // passes.
  EXPECT_NEAR(fill.green(), qRound(0xE6 * 0.28), 12);
  EXPECT_LT(fill.red(), 12);
}

TEST(PpPickPhaseBadge, PaintsTheBoxTheStyledLabelDrewAtTheSameSize) {
  const auto css = [](const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
  };
  for (std::int64_t phase = 0; phase <= 3; ++phase) {
    SCOPED_TRACE(phase);
    PpPickPhaseBadge painted(phase);
    QLabel styled(PpPickPhase::label(phase));
    // With the same font the text takes the same room in both, so a difference in size hints can
    // come only from the border and the padding.
    styled.setFont(painted.font());
    styled.setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 4px; "
                                        "padding: 3px 7px; }")
                             .arg(css(PpPickPhase::labelColor(phase)), css(PpPickPhase::badgeBackgroundColor(phase)),
                                  css(PpPickPhase::badgeBorderColor(phase))));
    // The label is never shown, so its style sheet has to be applied by hand before its size hint
    // is asked for.
    styled.ensurePolished();
    EXPECT_EQ(painted.sizeHint(), styled.sizeHint());
    painted.resize(painted.sizeHint());
    styled.resize(painted.size());
    const auto seen = [](QWidget& badge) {
      QImage image(badge.size(), QImage::Format_RGB32);
      image.fill(QColor(0x2A, 0x2A, 0x2E));
      // With DrawChildren as the only flag, no window background is painted, so the translucent
      // border and fill blend with the ground filled in above, the same for both widgets.
      badge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
      return image;
    };
    const QImage ours = seen(painted);
    const QImage theirs = seen(styled);
    // Border and fill away from the corners and the text: the same within a level or two.
    const int middle = ours.height() / 2;
    // One point on each of the four borders and two inside the fill, one by the left edge and one
    // by the top.
    for (const QPoint at : {QPoint(0, middle), QPoint(3, middle), QPoint(ours.width() - 1, middle),
                            QPoint(ours.width() / 2, 0), QPoint(ours.width() / 2, ours.height() - 1),
                            QPoint(ours.width() / 2, 2)}) {
      // Packs the point into one number for the trace: (3, 11) reads as 3011.
      SCOPED_TRACE(at.x() * 1000 + at.y());
      const QColor p = ours.pixelColor(at);
      const QColor q = theirs.pixelColor(at);
      EXPECT_NEAR(p.red(), q.red(), 3);
      EXPECT_NEAR(p.green(), q.green(), 3);
      EXPECT_NEAR(p.blue(), q.blue(), 3);
    }
    // The label's text in its colour at the same place: the same ink where both are strongest.
    int ourInk = 0;
    int theirInk = 0;
    for (int y = 0; y < ours.height(); ++y) {
      for (int x = 0; x < ours.width(); ++x) {
        // Adds up the grey level of the whole image, text, box and ground alike. The boxes already
        // match within a few levels, so a clear gap between the sums would come from the text.
        ourInk += qGray(ours.pixel(x, y));
        theirInk += qGray(theirs.pixel(x, y));
      }
    }
    // Integer division by 50 allows a difference of 2 %: for a sum of 500000 that is 10000 either
    // way.
    EXPECT_NEAR(ourInk, theirInk, theirInk / 50);
  }
}

}  // namespace
