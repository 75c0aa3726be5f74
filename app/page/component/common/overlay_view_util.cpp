/*
 * Turns info bar options into a plan of title, content, severity and duration, then shows that
 * plan as a bar on the resolved context widget. Both show methods take the same path; one just
 * discards the handle to the bar.
 */
#include "page/component/common/overlay_view_util.h"

#include "page/component/common/info_bar.h"
#include "page/component/common/info_bar_entry.h"
#include "page/component/common/view_util_loading.h"
#include "utils/app_overlay_context.h"

namespace {

constexpr qint64 kShortBarMs = 2000;
constexpr qint64 kMultiLineBarMs = 5000;
// Horizontally centred, 85% of the way down the free space.
constexpr InfoBarAlignment kBarAlignment{0, 0.7};

}  // namespace

InfoBarPlan planInfoBar(const InfoBarOptions& options) {
  InfoBarPlan plan{options.title, options.content, options.severity, 0};
  const qsizetype lineBreak = options.content.indexOf(QLatin1Char('\n'));
  const bool multiLine = lineBreak >= 0;
  // With no title, "A\nB\nC" becomes title "A" and content "B\nC". A given title leaves the
  // content whole, but its line break still selects the longer duration.
  if (options.title.isEmpty() && multiLine) {
    plan.title = options.content.left(lineBreak);
    plan.content = options.content.mid(lineBreak + 1);
  }
  // Given seconds win over the line break rule, even when they are 0: 3 gives 3000 ms and 0 gives
  // 0.
  if (options.seconds) {
    plan.durationMs = qint64{*options.seconds} * 1000;
  } else {
    plan.durationMs = multiLine ? kMultiLineBarMs : kShortBarMs;
  }
  return plan;
}

OverlayViewUtil::OverlayViewUtil(QWidget* context, std::shared_ptr<AppClock> clock)
    : _hasContext(context != nullptr), _context(context), _clock(std::move(clock)) {}

QWidget* OverlayViewUtil::resolveInfoBarContext() const {
  // A QPointer is null both when it was never set and when its widget has died. The flag tells the
  // two apart, so a bar for a closed page does not turn up elsewhere.
  if (!_hasContext) return appOverlayContext();
  return _context.data();
}

void OverlayViewUtil::showInfoBar(const InfoBarOptions& options) { showClosableInfoBar(options); }

QPointer<InfoBarEntry> OverlayViewUtil::showClosableInfoBar(const InfoBarOptions& options) {
  QWidget* context = resolveInfoBarContext();
  if (context == nullptr) return nullptr;  // no page to show it on: dropped without notice
  const InfoBarPlan plan = planInfoBar(options);
  auto builder = [plan](std::function<void()> close) -> std::unique_ptr<QWidget> {
    auto bar = std::make_unique<InfoBar>(plan.title, plan.content, plan.severity);
    QObject::connect(bar.get(), &InfoBar::closeRequested, bar.get(), std::move(close));
    return bar;
  };
  return displayInfoBar(context, builder, _clock, kBarAlignment, plan.durationMs);
}

void OverlayViewUtil::releaseAllLoading() { ViewUtilLoading::releaseAll(); }
