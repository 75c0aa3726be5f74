// A panel's refresh of one slider: whatever it skips for a slider that looks the same, a tap through the
// window afterwards reaches the handlers of the last refresh, or none while the row is inert.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portrait_retouch/page/pr_slider_row.h"
#include "pr_panel_fixture.h"

namespace {

using pr_test::clickAt;
using pr_test::trackPoint;

TEST(PrUpdateSliderTest, ATapReachesTheHandlersOfTheLastRefresh) {
  const PrSliderRow row = prFieldRow(QStringLiteral("neckSlimming"), QStringLiteral("瘦脖子"),
                                     &PrAdjustState::neckSlimming, &PrAdjustChanges::neckSlimming, false);
  PrAdjustChanges moved;
  moved.neckSlimming = 0.5;
  struct Case {
    const char* name;
    PrAdjustStatePtr refreshedWith;
    bool disabled;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"the same look", PrAdjustState::initial(), false, {"second", "second end"}},
      {"a new value", PrAdjustState::initial()->copyWith(moved), false, {"second", "second end"}},
      {"disabled", PrAdjustState::initial(), true, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> heard;
    const auto handlers = [&heard](std::string name) {
      return std::pair{[&heard, name](double) { heard.push_back(name); },
                       [&heard, name] { heard.push_back(name + " end"); }};
    };
    CustomSlider slider(CustomSliderConfig{});
    slider.resize(280, 60);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    const auto [firstMoved, firstEnd] = handlers("first");
    prUpdateSlider(slider, prSliderConfig(row, *PrAdjustState::initial(), false, firstMoved, firstEnd));
    const auto [secondMoved, secondEnd] = handlers("second");
    prUpdateSlider(slider, prSliderConfig(row, *c.refreshedWith, c.disabled, secondMoved, secondEnd));
    clickAt(slider.trackArea(), trackPoint(&slider, 0.8));
    EXPECT_EQ(heard, c.heard) << c.name;
    EXPECT_EQ(slider.config().enabled(), !c.disabled) << c.name;
  }
}

}  // namespace
