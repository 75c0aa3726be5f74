/*
 * Checks the contrast probe against labels of known colours, where the expected ratio follows from
 * the two colours alone. Each case shows its own window, because the probe works on rendered
 * pixels.
 */
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "text_contrast_probe.h"
#include "wcag_contrast.h"

namespace theme_test {
namespace {

struct ProbeCase {
  QColor text;
  QColor background;
  bool shows;  // whether the text changes any pixel
};

// A label of known colours: the probe finds the text's own contrast, and none where the text does not show.
TEST(TextContrastProbeTest, MeasuresTheColoursALabelIsDrawnIn) {
  // White on white changes no pixel, so the probe keeps its default ratio of 1, which is also the
  // contrast of two equal colours; the same comparison therefore holds for that row.
  const ProbeCase cases[] = {
      {Qt::black, Qt::white, true},
      {QColor(0x77, 0x77, 0x77), Qt::white, true},
      {Qt::white, QColor(0x2B, 0xC8, 0x7F), true},
      {QColor(0xA0, 0xA0, 0xA0), QColor(0x10, 0x10, 0x12), true},
      {Qt::white, Qt::white, false},
  };
  for (const ProbeCase& c : cases) {
    QWidget window;
    window.resize(240, 60);
    auto* label = new QLabel(QStringLiteral("婚礼跟拍 Wedding"), &window);
    label->setGeometry(10, 10, 220, 40);
    QFont font = label->font();
    // Strokes need cores in the full text colour; in very thin ones, anti-aliasing would blend the
    // pixels and lower the measured ratio.
    font.setPixelSize(20);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(c.text.name(), c.background.name()));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::string name = c.text.name().toStdString() + " on " + c.background.name().toStdString();
    const MeasuredContrast measured = measureTextContrast(wholeWidgetSpot(QStringLiteral("label"), label));
    EXPECT_NEAR(measured.ratio, contrastRatio(c.text, c.background), 0.01) << name;
    EXPECT_EQ(measured.textPixels > 0, c.shows) << name;
    EXPECT_EQ(label->styleSheet(), QStringLiteral("color: %1; background: %2;").arg(c.text.name(), c.background.name()))
        << "the label's own sheet is back: " << name;
  }
}

}  // namespace
}  // namespace theme_test
