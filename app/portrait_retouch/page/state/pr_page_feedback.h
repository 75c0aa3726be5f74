// What the retouch page tells the user while it imports and deletes: info bars and the loading overlay.
// The screen implements it on the shared view utilities; tests record it.
#pragma once

#include <QString>

#include <functional>

#include "utils/view_util.h"

class PrPageFeedback {
 public:
  virtual ~PrPageFeedback() = default;
  virtual void infoBar(InfoBarSeverity severity, const QString& title, const QString& content) = 0;
  // Each show is matched by one release.
  virtual void showLoading(const QString& text) = 0;
  // The overlay with a progress bar; the returned callback moves the bar.
  virtual std::function<void(int done, int total)> showProgress(const QString& text) = 0;
  virtual void releaseLoading() = 0;
};
