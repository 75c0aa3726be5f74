// A popup opened at a button: centred under it, above it where the screen ends below, never outside the area.
#include <gtest/gtest.h>

#include "page/component/common/popup_placement.h"

namespace {

// Runs one menu size through a table of anchors on one screen and checks both the exact corner and
// that the whole menu lies on the screen.
TEST(PopupPlacement, CentredUnderTheAnchorAboveItWithoutRoomAndAlwaysInsideTheArea) {
  const QRect screen(0, 0, 1920, 1080);
  const QSize menu(108, 90);
  struct Case {
    const char* name;
    QRect anchor;
    int gap;
    QPoint topLeft;
  };
  // First row: x = 900 + (120 - 108) / 2 = 906, y = 400 + 40 = 440. Third row: 1071 + 90 passes
  // 1080, so y = 1031 - 90 = 941.
  const Case cases[] = {
      {"room below: centred under it", {900, 400, 120, 40}, 0, {906, 440}},
      {"room below with a gap", {900, 400, 120, 40}, 6, {906, 446}},
      {"the screen's last pixels: above the button", {1700, 1031, 200, 40}, 0, {1746, 941}},
      {"above, with the gap kept", {1700, 1031, 200, 40}, 6, {1746, 935}},
      {"exactly room below stays below", {900, 950, 120, 40}, 0, {906, 990}},
      {"at the right edge: moved in", {1880, 400, 40, 40}, 0, {1812, 440}},
      {"at the left edge: moved in", {0, 400, 40, 40}, 0, {0, 440}},
      {"room neither below nor above: pushed up onto the screen", {0, 20, 40, 1040}, 0, {0, 990}},
  };
  for (const Case& c : cases) {
    const QPoint at = popupTopLeftAtAnchor(c.anchor, menu, c.gap, screen);
    EXPECT_EQ(at, c.topLeft) << c.name;
    EXPECT_TRUE(screen.contains(QRect(at, menu))) << c.name;
  }
  // An empty area means no clamping: x = 100 + (20 - 108) / 2 = 56.
  EXPECT_EQ(popupTopLeftAtAnchor({100, 100, 20, 20}, menu, 0, QRect()), QPoint(56, 120)) << "no screen: under the anchor";
}

}  // namespace
