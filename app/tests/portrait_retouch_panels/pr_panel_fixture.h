// A recording host for the retouch panels and pointer helpers that send events through the window, so
// they reach whatever widget lies under the pointer.
#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "manual_clock.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "portrait_retouch/page/pr_change_protocol.h"

namespace pr_test {

// What the page was told, in order: "state" or "commit".
struct RecordingHost {
  std::vector<std::string> calls;
  std::vector<PrAdjustStatePtr> states;

  PrPanelCallbacks callbacks() {
    return {[this](PrAdjustStatePtr s) {
              calls.emplace_back("state");
              states.push_back(std::move(s));
            },
            [this] { calls.emplace_back("commit"); }};
  }
  void clear() {
    calls.clear();
    states.clear();
  }
};

inline QWindow* windowOf(QWidget* widget) { return widget->window()->windowHandle(); }
inline QPoint inWindow(QWidget* widget, QPoint local) { return widget->mapTo(widget->window(), local); }

inline void pressAt(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  QTest::mousePress(windowOf(w), b, {}, inWindow(w, p));
}
inline void moveTo(QWidget* w, QPoint p) { QTest::mouseMove(windowOf(w), inWindow(w, p)); }
inline void releaseAt(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  QTest::mouseRelease(windowOf(w), b, {}, inWindow(w, p));
}
inline void clickAt(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  pressAt(w, p, b);
  releaseAt(w, p, b);
}

// The x of a value on a slider's track.
inline int trackX(CustomSlider* slider, double value) {
  const CustomSliderConfig& c = slider->config();
  const double ratio = sliderValueToRatio(value, c.range());
  // The track maps x to (x - 6) / (width - 12).
  return qRound(6 + ratio * (slider->trackArea()->width() - 12));
}
inline QPoint trackPoint(CustomSlider* slider, double value) {
  return {trackX(slider, value), CustomSliderTrackArea::kHeight / 2};
}

// A drag along a slider's track from one value to another in a few moves, released at the end.
inline void dragSlider(CustomSlider* slider, double from, double to, bool release = true) {
  QWidget* track = slider->trackArea();
  pressAt(track, trackPoint(slider, from));
  for (int step = 1; step <= 4; ++step) {
    const double v = from + (to - from) * step / 4;
    moveTo(track, trackPoint(slider, v));
  }
  if (release) releaseAt(track, trackPoint(slider, to));
}

}  // namespace pr_test
