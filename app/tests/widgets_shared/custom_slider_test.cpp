/*
 * Checks a slider from its arithmetic up to its gestures. The mapping tests cover the pure
 * functions between pointer position, ratio, value, fill and text. The widget tests build a slider
 * through a fixture that plays the host: it records each reported value, writes it back into the
 * slider and counts change ends and disabled taps. Time comes from a manual clock shared with the
 * slider, so tap, double-tap and long-press limits are tested without waiting.
 */
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_builders.h"
#include "page/component/common/custom_slider_track_area.h"
#include "support/manual_clock.h"

namespace {

constexpr double kSliderEps = 1e-9;

TEST(SliderMapping, CentredRatiosAndValues) {
  struct Case {
    double value, min, max, ratio;
  };
  // Zero sits at 0.5, and the two sides are scaled apart: -0.5 of -1 is halfway along the left
  // half, 0.25. A positive value on a range without a positive side stays in the centre, even for
  // -1 to -0.5.
  const Case ratios[] = {{0.3, -1, 0, 0.5}, {0.3, -1, -0.5, 0.5}, {-2, -1, 1, 0}, {-0.5, -1, 1, 0.25},
                         {0.5, -1, 1, 0.75}, {2, -1, 1, 1},       {-0.3, 0, 1, 0.5}, {0, -1, 1, 0.5}};
  for (const Case& c : ratios) {
    EXPECT_NEAR(bidirectionalSliderRatio(c.value, c.min, c.max), c.ratio, kSliderEps) << c.value;
  }
  // The way back: a ratio of 0.75 on 0 to 1 is half of the right half, so 0.5. On a range with one
  // side, ratios on the other half give 0, and 1.7 is held to the maximum.
  const Case values[] = {{0, -1, 1, 0.5}, {1, -1, 1, 1}, {-1, -1, 1, 0}, {1, -1, 1, 1.7}, {0.5, 0, 1, 0.75},
                         {0, 0, 1, 0.2},  {0, -1, 0, 0.9}};
  // Here `ratio` is the input and `value` the expected output.
  for (const Case& c : values) {
    EXPECT_NEAR(bidirectionalSliderValue(c.ratio, c.min, c.max), c.value, kSliderEps) << c.ratio;
  }
}

TEST(SliderMapping, PositionsThumbAndFill) {
  // The track has a margin of 6 at both ends: (106 - 6) / (212 - 12) = 0.5. Positions beyond the
  // ends are clamped.
  EXPECT_NEAR(sliderPositionToRatio(6, 212), 0, kSliderEps);
  EXPECT_NEAR(sliderPositionToRatio(106, 212), 0.5, kSliderEps);
  EXPECT_NEAR(sliderPositionToRatio(500, 212), 1, kSliderEps);
  EXPECT_NEAR(sliderPositionToRatio(8, 10), 1, kSliderEps);  // width − 12 below 1 counts as 1
  const SliderRange centred{-1, 1, true};
  EXPECT_NEAR(sliderValueAtPosition(106, 212, centred), 0, kSliderEps);
  EXPECT_NEAR(sliderValueAtPosition(212, 212, centred), 1, kSliderEps);
  // A centred fill runs between the middle and the thumb: -0.5 has ratio 0.25, so it covers 50 to
  // 100 of 200. A positive value starts at 100 instead.
  const SliderFill fill = sliderActiveFill(-0.5, 200, centred);
  EXPECT_NEAR(fill.left, 50, kSliderEps);
  EXPECT_NEAR(fill.width, 50, kSliderEps);
  const SliderFill positive = sliderActiveFill(0.5, 200, centred);
  EXPECT_NEAR(positive.left, 100, kSliderEps);
  EXPECT_NEAR(positive.width, 50, kSliderEps);
  EXPECT_NEAR(sliderActiveFill(0.25, 200, {0, 1, false}).width, 50, kSliderEps);
}

TEST(SliderMapping, ReadoutAndTypedValues) {
  EXPECT_EQ(formatSliderDisplayValue(0.5, {}), QStringLiteral("50"));
  // -37.5 is shown as -37, not -38.
  EXPECT_EQ(formatSliderDisplayValue(-0.375, {}), QStringLiteral("-37"));
  // A formatter gets the raw value, not the value times 100.
  EXPECT_EQ(formatSliderDisplayValue(3, [](double v) { return QString::number(v) + "px"; }), QStringLiteral("3px"));

  struct Case {
    const char* text;
    bool withFormatter;
    bool withParser;
    std::optional<double> expected;
  };
  const SliderValueFormatter formatter = [](double v) { return QString::number(v); };
  const SliderValueParser parser = [](const QString& t) -> std::optional<double> {
    if (!t.endsWith(u'x')) return std::nullopt;
    return t.chopped(1).toDouble() / 10;
  };
  // Without formatter or parser the text is a percentage, so 35 means 0.35; with a formatter alone
  // it is the raw value. A parser has the last word: 50x gives 5, clamped to 1 and not divided by
  // 100, and a text it refuses is not retried as a number. Infinity is refused rather than
  // clamped.
  const Case cases[] = {
      {"35", false, false, 0.35}, {" 250 ", false, false, 1.0}, {"-5", false, false, 0.0},
      {"abc", false, false, {}},  {"", false, false, {}},       {"   ", false, false, {}},
      {"0.4", true, false, 0.4},  {"7", true, false, 1.0},      {"5x", true, true, 0.5},
      {"50x", false, true, 1.0},  {"5", false, true, {}},       {"inf", false, false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<double> parsed =
        parseSliderRawValue(QString::fromUtf8(c.text), {0, 1, false}, c.withParser ? parser : SliderValueParser{},
                            c.withFormatter);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
    if (parsed) {
      EXPECT_NEAR(*parsed, *c.expected, kSliderEps) << c.text;
    }
  }
}

// A slider on screen whose host keeps the value and records what the slider reported.
class CustomSliderTest : public testing::Test {
 protected:
  // Fills in the callbacks a test left out and replaces the previous slider. An onChanged passed
  // by the test is kept, whereas onDisabledTap is overwritten.
  void build(CustomSliderConfig config, int width = 212) {
    if (config.onChanged == nullptr && enabled) {
      config.onChanged = [this](double v) {
        changes.push_back(v);
        // The slider gets its value back from the host, as it would in the app; the lambda reads
        // the member when it runs, so it reaches the current slider.
        slider->setValue(v);
      };
    }
    if (config.onChangeEnd == nullptr) config.onChangeEnd = [this] { ++ends; };
    config.onDisabledTap = [this] { ++disabledTaps; };
    slider = std::make_unique<CustomSlider>(std::move(config), clock);
    slider->resize(width, 60);
    slider->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(slider.get()));
  }
  QWidget* track() const { return slider->trackArea(); }
  int trackY() const { return CustomSliderTrackArea::kHeight / 2; }
  // A negative moveTo means no move, and the release then happens at x. The clock advances between
  // press and move, so the slider sees the button held for heldMs.
  void press(double x, qint64 heldMs = 50, double moveTo = -1) {
    QTest::mousePress(track(), Qt::LeftButton, {}, QPoint(qRound(x), trackY()));
    clock->advanceBy(heldMs);
    const double upAt = moveTo < 0 ? x : moveTo;
    if (moveTo >= 0) QTest::mouseMove(track(), QPoint(qRound(moveTo), trackY()));
    QTest::mouseRelease(track(), Qt::LeftButton, {}, QPoint(qRound(upAt), trackY()));
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<CustomSlider> slider;
  std::vector<double> changes;
  int ends = 0;
  int disabledTaps = 0;
  bool enabled = true;
};

TEST_F(CustomSliderTest, ThumbSitsAtItsRatio) {
  CustomSliderConfig config;
  config.value = 0.5;
  build(config);
  ASSERT_EQ(track()->width(), 212);
  // The thumb travels 212 - 12 = 200, and half of that is 100.
  EXPECT_NEAR(slider->trackArea()->thumbLeft(), 100, kSliderEps);
}

TEST_F(CustomSliderTest, QuickTapsJumpAndDoubleTapResets) {
  CustomSliderConfig config = sliderBuilderConfig(QStringLiteral("曝光"), 0, true, {.defaultValue = 0.25});
  build(config);
  press(106);  // the centre of a 212-wide area
  press(212);
  ASSERT_EQ(changes.size(), 2u);
  // The value was already 0, so a tap is reported even when it changes nothing.
  EXPECT_NEAR(changes[0], 0, kSliderEps);
  EXPECT_NEAR(changes[1], 0.25, kSliderEps);  // the second tap within 300 ms resets to the default
  // The reset closes with a change end just as the jump does.
  EXPECT_EQ(ends, 2);
  // A third tap right after starts a new count: it jumps to its position.
  press(212);
  EXPECT_NEAR(changes.back(), 1, kSliderEps);
  // After 300 ms the next tap is a first tap again.
  clock->advanceBy(300);
  press(6);
  EXPECT_NEAR(changes.back(), -1, kSliderEps);
}

TEST_F(CustomSliderTest, TapDragAndSlowPressAreTold) {
  struct Case {
    const char* what;
    qint64 heldMs;
    double moveTo;
    size_t changes;
    int ends;
  };
  // The cases sit on both sides of two limits: a press of 400 ms is no longer a tap, and a move of
  // 7 from x = 50 is past the distance a tap may have. The long press reports neither a value nor
  // an end.
  const Case cases[] = {
      {"399 ms tap", 399, -1, 1, 1},
      {"400 ms press", 400, -1, 0, 0},
      {"moved 6: still a tap", 50, 56, 1, 1},
      {"moved 7: a drag", 50, 57, 1, 1},
  };
  for (const Case& c : cases) {
    changes.clear();
    ends = 0;
    build({});
    clock->advanceBy(1000);
    press(50, c.heldMs, c.moveTo);
    EXPECT_EQ(changes.size(), c.changes) << c.what;
    EXPECT_EQ(ends, c.ends) << c.what;
    // A tap takes the release position, a drag its first move past the threshold.
    if (c.moveTo > 0) {
      // A release at 56 gives (56 - 6) / 200 = 0.25.
      EXPECT_NEAR(changes.front(), (c.moveTo - 6) / 200, kSliderEps) << c.what;
    }
  }
}

TEST_F(CustomSliderTest, DragEndsWithOneChangeEndAndNoTap) {
  for (const bool withChangeEnd : {true, false}) {
    changes.clear();
    ends = 0;
    build({});
    if (!withChangeEnd) {
      // build() puts a counter in place of a missing onChangeEnd, so the callback can only be
      // removed afterwards, through setConfig.
      CustomSliderConfig next = slider->config();
      next.onChangeEnd = nullptr;
      slider->setConfig(next);
    }
    QTest::mousePress(track(), Qt::LeftButton, {}, QPoint(20, trackY()));
    QTest::mouseMove(track(), QPoint(120, trackY()));
    QTest::mouseMove(track(), QPoint(140, trackY()));
    QTest::mouseRelease(track(), Qt::LeftButton, {}, QPoint(140, trackY()));
    // Two moves set two values; the release adds no tap value, whether or not the host listens for the end.
    EXPECT_EQ(changes.size(), 2u) << withChangeEnd;
    EXPECT_EQ(ends, withChangeEnd ? 1 : 0);
  }
}

TEST_F(CustomSliderTest, TypedValuesCommitOnEnter) {
  struct Case {
    const char* typed;
    double start;
    std::vector<double> changes;
  };
  // The last two cases show that the typed value is compared with the real value: 0.5 differs from
  // 0.505 and is reported, while 20 on a slider at 0.2 reports nothing.
  const Case cases[] = {
      {"35", 0.2, {0.35}}, {"250", 0.2, {1.0}}, {"abc", 0.2, {}}, {"", 0.2, {}}, {"50", 0.505, {0.5}}, {"20", 0.2, {}},
  };
  for (const Case& c : cases) {
    changes.clear();
    ends = 0;
    CustomSliderConfig config;
    config.value = c.start;
    build(config);
    slider->startEditingValue();
    ASSERT_TRUE(slider->isEditing());
    slider->valueField()->setText(QString::fromUtf8(c.typed));
    QTest::keyClick(slider->valueField(), Qt::Key_Return);
    EXPECT_FALSE(slider->isEditing()) << c.typed;
    EXPECT_EQ(changes, c.changes) << c.typed;
    EXPECT_EQ(ends, c.changes.empty() ? 0 : 1) << c.typed;
    // After a refused text the field goes back to the current value instead of keeping what was
    // typed.
    EXPECT_EQ(slider->valueField()->text(), slider->displayText()) << c.typed;
  }
}

TEST_F(CustomSliderTest, DisabledSliderOnlyReportsDisabledTaps) {
  enabled = false;
  build(sliderBuilderConfig(QString(), 0.3, false, {.onChanged = [this](double v) { changes.push_back(v); }, .disabled = true}));
  press(100);
  QTest::mouseClick(slider->readout(), Qt::LeftButton);
  // Moves are not followed on a disabled slider; a press held 400 ms is no tap.
  press(20, 400, 150);
  // One from the tap on the track and one from the click on the readout; the long press adds none.
  EXPECT_EQ(disabledTaps, 2);
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(slider->isEditing());
}

TEST_F(CustomSliderTest, NarrowTrackAreaTakesNoInput) {
  // At this width the track is below its minimum, so the press is dropped without even a value at
  // one end.
  build({}, 18);
  ASSERT_LT(track()->width(), CustomSliderTrackArea::kMinWidth);
  press(10);
  EXPECT_TRUE(changes.empty());
}

}  // namespace
