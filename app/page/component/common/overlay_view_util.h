// The widget implementation of ViewUtil: info bars in the overlay of a page, or of the home frame when
// the page gives none, and the app's one loading overlay (view_util_loading.h). A page constructs one with
// itself as context; controllers and services get the app-wide one (no context). Bars whose context is gone
// are dropped without notice.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "app_export.h"
#include "utils/app_clock.h"
#include "utils/view_util.h"

class InfoBarEntry;

// What one showInfoBar call shows: the title split off a multi-line content and the duration.
struct InfoBarPlan {
  QString title;
  QString content;
  InfoBarSeverity severity = InfoBarSeverity::Error;
  qint64 durationMs = 0;

  bool operator==(const InfoBarPlan&) const = default;
};

// Without a title, a content with a line break gives the part before its first line break as the title.
// Duration: the given seconds, else 5 s when the content had a line break, else 2 s.
APP_EXPORT InfoBarPlan planInfoBar(const InfoBarOptions& options);

class APP_EXPORT OverlayViewUtil final : public ViewUtil {
 public:
  // `context`: the page whose overlay shows the bars; nullptr for the home frame's.
  explicit OverlayViewUtil(QWidget* context = nullptr, std::shared_ptr<AppClock> clock = systemAppClock());

  void showInfoBar(const InfoBarOptions& options) override;
  // The same, answering the shown bar so that its caller can close it early; nullptr when dropped.
  QPointer<InfoBarEntry> showClosableInfoBar(const InfoBarOptions& options);
  void releaseAllLoading() override;

  // The home frame when no context was given; nullptr when a given context is gone.
  QWidget* resolveInfoBarContext() const;

 private:
  bool _hasContext;
  QPointer<QWidget> _context;
  std::shared_ptr<AppClock> _clock;
};
