// The splash and login frames of the main window: a fixed, centred size set through the host's
// window-layout channel, not resizable and not maximisable; the splash can be dragged, the login page not.
#pragma once

#include <QSizeF>
#include <qcoro/qcorotask.h>

#include "app_export.h"

class MainWindowControl;
class MethodChannels;

namespace desktop_frames {
inline constexpr QSizeF kSplash{780, 480};
inline constexpr QSizeF kLogin{1280, 720};
}  // namespace desktop_frames

class APP_EXPORT DesktopWindow {
 public:
  DesktopWindow(MainWindowControl& window, const MethodChannels& channels) : _window(window), _channels(channels) {}

  QCoro::Task<> applySplash();
  QCoro::Task<> applyLogin();
  bool matchesSplashSize() const { return matches(desktop_frames::kSplash); }
  bool matchesLoginSize() const { return matches(desktop_frames::kLogin); }

  // Both dimensions within less than one point of `frame`; false without a window.
  static bool sizeMatches(QSizeF size, QSizeF frame);

 private:
  // Throws MethodChannelException when the host refuses the frame; the flags are then left as they were
  // after the first step.
  QCoro::Task<> apply(QSizeF size, bool movable);
  bool matches(QSizeF frame) const;

  MainWindowControl& _window;
  const MethodChannels& _channels;
};
