// The expression edit sliders: their order, value texts, typed values and what they report.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "optimal_group_photo/tools/ogp_expression_edit_sliders.h"
#include "optimal_group_photo/tools/ogp_slider_text.h"
#include "page/component/common/custom_slider.h"
#include "support/manual_clock.h"

namespace {

// Builds the sliders on a manual clock and records what they report. Controls, sharpening and
// releases arrive through three separate callbacks, so a test can tell which of them an input set
// off.
class ExpressionSlidersTest : public testing::Test {
 protected:
  void SetUp() override {
    sliders = std::make_unique<OgpExpressionEditSliders>(
        defaultOgpExpressionControls(), 0.2,
        OgpExpressionEditSlidersActions{[this](OgpExpressionControls c) { reported.push_back(c); },
                                        [this](double v) { sharpens.push_back(v); }, [this] { ++releases; }},
        clock);
    sliders->resize(184, 400);
    sliders->show();
  }
  // Types into the slider's value field and confirms with Enter.
  void type(const QString& key, const QString& text) {
    // An `ASSERT` in a helper ends only the helper. After a missing slider the test goes on, and
    // fails again at its own checks.
    CustomSlider* slider = sliders->slider(key);
    ASSERT_NE(slider, nullptr) << key.toStdString();
    slider->startEditingValue();
    slider->valueField()->setText(text);
    QTest::keyClick(slider->valueField(), Qt::Key_Return);
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<OgpExpressionEditSliders> sliders;
  std::vector<OgpExpressionControls> reported;
  std::vector<double> sharpens;
  int releases = 0;
};

TEST_F(ExpressionSlidersTest, TheRangeAndTheSharpeningComeFirstThenTheFeatureGroups) {
  std::vector<QString> captions;
  // The order compared is that of the object tree, not of positions on screen.
  for (CustomSlider* slider : sliders->widget()->findChildren<CustomSlider*>()) captions.push_back(slider->config().label);
  EXPECT_EQ(captions, (std::vector<QString>{"替换范围", "人脸清晰度", "抬头低头", "左右转头", "歪头", "眉毛", "眨眼",
                                            "眯左眼", "眯右眼", "眼神左右", "眼神上下", "张嘴", "扁嘴", "嘟嘴", "微笑"}));
  std::vector<QString> titles;
  for (QLabel* title : sliders->widget()->findChildren<QLabel*>(QStringLiteral("exprGroupTitle"))) titles.push_back(title->text());
  EXPECT_EQ(titles, (std::vector<QString>{"头姿", "眉毛", "眼睛", "眼神", "嘴部", "笑容"}));
  EXPECT_EQ(sliders->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(sliders->slider(QStringLiteral("eyebrow"))->config().bidirectional);
  EXPECT_FALSE(sliders->slider(QStringLiteral("wink_left"))->config().bidirectional);
}

TEST_F(ExpressionSlidersTest, ValuesAreWrittenByTheirStep) {
  struct Case {
    const char* key;
    double value;
    const char* text;
  };
  // The text follows the slider's step: 11.6 becomes "12" in whole steps, and -0.04 becomes "0.0"
  // without a minus sign. Sharpening is held as a fraction but written as a percentage, so 0.354
  // reads "35".
  for (const Case& c : {Case{"smile", 0.05, "0.05"}, Case{"crop_factor", 2.3, "2.3"}, Case{"aaa", 12, "12"},
                        Case{"aaa", 11.6, "12"}, Case{"blink", -0.04, "0.0"}, Case{"face_sharpen", 0.354, "35"}}) {
    SCOPED_TRACE(c.key);
    CustomSlider* slider = sliders->slider(QString::fromLatin1(c.key));
    ASSERT_NE(slider, nullptr);
    slider->setValue(c.value);
    EXPECT_EQ(slider->displayText(), QString::fromLatin1(c.text));
  }
  EXPECT_EQ(ogpStepValueText(-0.3, 1), QStringLiteral("0"));
}

TEST_F(ExpressionSlidersTest, TypedValuesAreClampedReadAsPercentagesOrIgnored) {
  type(QStringLiteral("aaa"), QStringLiteral("150"));
  ASSERT_EQ(reported.size(), 1u);
  // 150 lies above the slider's upper end and is cut to 120 rather than refused.
  EXPECT_DOUBLE_EQ(readExpressionControlValue(reported.back(), QStringLiteral("aaa")), 120);
  type(QStringLiteral("aaa"), QStringLiteral("wide"));
  EXPECT_EQ(reported.size(), 1u) << "text that is not a number changes nothing";
  type(QStringLiteral("face_sharpen"), QStringLiteral("35"));
  ASSERT_EQ(sharpens.size(), 1u);
  // The field takes a percentage, while the callback gets the fraction: 35 becomes 0.35.
  EXPECT_DOUBLE_EQ(sharpens.back(), 0.35);
  type(QStringLiteral("crop_factor"), QStringLiteral("3.5"));
  // Each report carries the full set of controls. The last one therefore holds both the clamped
  // 2.8 and the 120 typed earlier.
  EXPECT_DOUBLE_EQ(readExpressionControlValue(reported.back(), QStringLiteral("crop_factor")), 2.8);
  EXPECT_DOUBLE_EQ(readExpressionControlValue(reported.back(), QStringLiteral("aaa")), 120) << "earlier values stay";
  // 150, 35 and 3.5 were accepted; "wide" was not, and adds no release.
  EXPECT_EQ(releases, 3) << "each accepted typed value counts as a release";
}

}  // namespace
