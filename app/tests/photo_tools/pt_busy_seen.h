// What a user sees of a busy button: its text, and the turning ring drawn in the accent green left of that
// text (or alone in the middle when the button shows no text).
#pragma once

#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>

#include "page/component/common/app_style.h"
#include "page/component/common/progress_ring.h"
#include "photo_tools/page/pt_busy_button.h"

namespace test_support {

// Checks the look of a busy button from its state and from a grab of its pixels.
// `ptExpectBusyLook` takes the ring's rectangle from the widget, then uses the colour search to
// find the accent there; a second search elsewhere must find nothing, or the first would prove
// little. `ptExpectIdleLook` looks only at the text and the hidden ring.
inline bool ptShowsAccentIn(const QImage& image, QRect area) {
  const QColor accent = QColor::fromRgba(app_style::kAccentGreen);
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor seen = image.pixelColor(x, y);
      if (std::abs(seen.red() - accent.red()) + std::abs(seen.green() - accent.green()) +
              std::abs(seen.blue() - accent.blue()) < 40)
        return true;
    }
  return false;
}

inline void ptExpectBusyLook(PtBusyButton& button, const QString& text) {
  EXPECT_EQ(button.text(), text);
  EXPECT_FALSE(button.isEnabled());
  // A hidden ring has no position worth checking, so the helper stops here; the calling test goes
  // on.
  ASSERT_TRUE(button.ring()->isVisible());
  const QRect ring = button.ring()->geometry();
  EXPECT_TRUE(button.rect().contains(ring)) << "the ring lies inside the button";
  // Left edge of centred text: a button 200 px wide with 60 px of text gives 70.
  const int textLeft = (button.width() - button.fontMetrics().horizontalAdvance(text)) / 2;
  if (text.isEmpty()) {
    EXPECT_LE(std::abs(ring.center().x() - button.rect().center().x()), 1) << "alone, the ring is centred";
  } else {
    EXPECT_LT(ring.right(), textLeft) << "the ring stands before the text";
  }
  const QImage seen = button.grab().toImage();
  EXPECT_TRUE(ptShowsAccentIn(seen, ring)) << "the ring's arc is drawn";
  // An area of the ring's size, 4 px from the right edge, serves as the control.
  const QRect nearRightEnd(button.width() - ring.width() - 4, ring.top(), ring.width(), ring.height());
  EXPECT_FALSE(ptShowsAccentIn(seen, nearRightEnd)) << "the button's own ground is not the arc's colour";
}

inline void ptExpectIdleLook(PtBusyButton& button, const QString& text) {
  EXPECT_EQ(button.text(), text);
  EXPECT_FALSE(button.ring()->isVisible());
}

}  // namespace test_support
