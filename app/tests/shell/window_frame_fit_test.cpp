// A main window's frame brought whole onto the screen's available area: moved by the least, shrunk only
// where it is larger than the area.
#include <gtest/gtest.h>

#include "page/component/window/window_frame_fit.h"

namespace {

TEST(WindowFrameFit, TheFrameEndsInsideTheAvailableArea) {
  const QRect available(0, 30, 1920, 1050);  // a panel along the top
  struct Case {
    const char* name;
    QRect frame;
    QRect fitted;
  };
  const Case cases[] = {
      {"inside stays", {100, 100, 1400, 720}, {100, 100, 1400, 720}},
      {"the splash's place, home size", {570, 330, 1400, 800}, {520, 280, 1400, 800}},
      {"off the left and top", {-50, 0, 800, 600}, {0, 30, 800, 600}},
      {"larger than the screen", {10, 40, 2500, 1200}, {0, 30, 1920, 1050}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitFrameInto(c.frame, available), c.fitted) << c.name;
    EXPECT_TRUE(available.contains(fitFrameInto(c.frame, available))) << c.name;
  }
  EXPECT_EQ(fitFrameInto({5, 5, 10, 10}, QRect()), QRect(5, 5, 10, 10)) << "no screen: left as it is";
}

}  // namespace
