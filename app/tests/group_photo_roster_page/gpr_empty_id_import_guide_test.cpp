// The empty single-photo guide in a shown window: its cards pressed through the window open the import
// menu at the pressed card, its arrows pulse on the animation's time, and while a task runs it is dimmed,
// still and deaf to presses; the pulse starts again from its beginning afterwards.
#include <QLabel>
#include <QTest>
#include <QVariantAnimation>

#include <memory>
#include <vector>

#include "group_photo_roster/page/gpr_empty_id_import_guide.h"
#include "page/component/common/app_flyout_controller.h"
#include "widgets/widget_fixture.h"

namespace gpr_empty_id_import_guide_test {
namespace {

// Puts one guide at a time into the fixture's window and checks what it reports back. show() hands
// it three menu controllers and a callback that appends the controller and card it receives to
// taps, so a test presses a card and then reads taps. The pulse is checked by setting the
// animation's clock and reading the arrows' opacity straight after. setFlowActive switches a shown
// guide between pulsing and dimmed; the last test gets the dimmed state from the constructor
// instead.
class GprEmptyIdImportGuideTest : public WidgetFixture {
 protected:
  GprEmptyIdImportGuide* show(bool flowActive) {
    auto* guide = new GprEmptyIdImportGuide(
        flowActive, {&menus[0], &menus[1], &menus[2]},
        [this](AppFlyoutController& controller, QWidget& card) { taps.push_back({&controller, &card}); }, window.get());
    guide->setGeometry(window->rect());
    guide->show();
    settle();
    return guide;
  }
  // A press where the user sees the widget, delivered to the window.
  void pressThroughWindow(QWidget* target) {
    // The childAt check keeps a miss from looking like a refusal: a dimmed card must still be the
    // widget under the point, so an empty taps afterwards means the card ignored the press. A
    // failed ASSERT leaves just this helper, without pressing, and the calling test goes on.
    const QPoint at = target->mapTo(window.get(), target->rect().center());
    ASSERT_EQ(window->childAt(at), target) << "something covers the card";
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    settle();
  }
  static double arrowOpacityAt(GprEmptyIdImportGuide* guide, int ms) {
    // setCurrentTime updates the animated value before it returns, so the opacity can be read with
    // no event loop in between.
    guide->flowAnimation()->setCurrentTime(ms);
    return guide->arrows()[0]->opacity();
  }

  std::array<AppFlyoutController, 3> menus;
  struct Tap {
    AppFlyoutController* controller;
    QWidget* card;
  };
  std::vector<Tap> taps;
};

TEST_F(GprEmptyIdImportGuideTest, EachCardOpensTheImportMenuAtItself) {
  GprEmptyIdImportGuide* guide = show(true);
  const QString names[] = {QStringLiteral("合影"), QStringLiteral("导入单人照"), QStringLiteral("匹配名单")};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(guide->cards()[i]->text(), names[i]);
    EXPECT_EQ(guide->cards()[i]->dashed(), i == 1);
    EXPECT_EQ(guide->cards()[i]->cursor().shape(), Qt::PointingHandCursor);
    pressThroughWindow(guide->cards()[i]);
    // Fatal, because taps[i] below would read past the end if the press had recorded nothing.
    ASSERT_EQ(taps.size(), i + 1);
    EXPECT_EQ(taps[i].controller, &menus[i]);
    EXPECT_EQ(taps[i].card, guide->cards()[i]);
  }
  QStringList texts;
  for (const QLabel* label : guide->findChildren<QLabel*>()) texts.append(label->text());
  for (const char* expected : {"单人照导入说明", "方式一：按文件名", "文件名即姓名，如「张三.jpg」→「张三」", "方式二：OCR命名",
                               "方式三：命名Excel", "其他要求", "单人照避免戴墨镜或口罩、避免大角度侧脸或遮挡"}) {
    EXPECT_TRUE(texts.join(u'\n').contains(QString::fromUtf8(expected))) << expected;
  }
}

TEST_F(GprEmptyIdImportGuideTest, TheArrowsPulseEasedBetweenTheirTwoOpacities) {
  GprEmptyIdImportGuide* guide = show(true);
  EXPECT_EQ(guide->flowAnimation()->state(), QAbstractAnimation::Running);
  // The curve mirrors about 1600 ms, so 800 and 2400 share 0.64. The 400 ms point tells easing
  // from a straight line: eased it is 0.28 + 0.72 * 0.129 = 0.373, linear it would be 0.46, far
  // outside the 0.01 tolerance.
  const std::pair<int, double> points[] = {{0, 0.28},    {800, 0.64},  {1600, 1.0},
                                           {2400, 0.64}, {3199, 0.28}, {400, 0.28 + 0.72 * 0.129}};
  for (const auto& [ms, opacity] : points) {
    EXPECT_NEAR(arrowOpacityAt(guide, ms), opacity, 0.01) << ms << " ms";
    EXPECT_DOUBLE_EQ(guide->arrows()[1]->opacity(), guide->arrows()[0]->opacity());
  }
}

TEST_F(GprEmptyIdImportGuideTest, WhileATaskRunsTheGuideIsStillDimmedAndIgnoresPresses) {
  GprEmptyIdImportGuide* guide = show(true);
  // Moves the clock off zero first; otherwise a pulse that resumed where it stopped would also
  // read 0 further down.
  guide->flowAnimation()->setCurrentTime(1200);

  guide->setFlowActive(false);
  EXPECT_NE(guide->flowAnimation()->state(), QAbstractAnimation::Running);
  EXPECT_DOUBLE_EQ(guide->arrows()[0]->opacity(), 0.25);
  for (GprFlowCard* card : guide->cards()) {
    EXPECT_TRUE(card->dimmed());
    EXPECT_EQ(card->cursor().shape(), Qt::ArrowCursor);
    pressThroughWindow(card);
  }
  EXPECT_TRUE(taps.empty()) << "a dimmed card opened the menu";

  guide->setFlowActive(true);
  EXPECT_EQ(guide->flowAnimation()->state(), QAbstractAnimation::Running);
  EXPECT_EQ(guide->flowAnimation()->currentTime(), 0) << "the pulse did not start again from its beginning";
  EXPECT_NEAR(guide->arrows()[0]->opacity(), 0.28, 1e-9);
  pressThroughWindow(guide->cards()[1]);
  EXPECT_EQ(taps.size(), 1u);
}

TEST_F(GprEmptyIdImportGuideTest, AGuideMadeWhileATaskRunsStartsStill) {
  GprEmptyIdImportGuide* guide = show(false);
  EXPECT_NE(guide->flowAnimation()->state(), QAbstractAnimation::Running);
  EXPECT_DOUBLE_EQ(guide->arrows()[1]->opacity(), 0.25);
  EXPECT_TRUE(guide->cards()[0]->dimmed());
}

}  // namespace
}  // namespace gpr_empty_id_import_guide_test
