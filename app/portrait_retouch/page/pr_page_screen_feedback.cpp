/*
 * Passes the page's feedback on to two helpers. Info bars go through an OverlayViewUtil bound to
 * the context widget, while the loading calls go straight to ViewUtilLoading. No loading state is
 * kept here, so releaseLoading() serves both the plain and the progress form.
 */
#include "portrait_retouch/page/pr_page_screen_feedback.h"

#include "page/component/common/overlay_view_util.h"
#include "page/component/common/view_util_loading.h"

PrPageScreenFeedback::PrPageScreenFeedback(QWidget* context, std::shared_ptr<AppClock> clock)
    : _view(std::make_unique<OverlayViewUtil>(context, std::move(clock))) {}

PrPageScreenFeedback::~PrPageScreenFeedback() = default;

void PrPageScreenFeedback::infoBar(InfoBarSeverity severity, const QString& title, const QString& content) {
  _view->showInfoBar(InfoBarOptions{.content = content, .title = title, .severity = severity, .seconds = std::nullopt});
}

void PrPageScreenFeedback::showLoading(const QString& text) { ViewUtilLoading::showLoading(text); }

std::function<void(int, int)> PrPageScreenFeedback::showProgress(const QString& text) {
  return ViewUtilLoading::showLoadingWithProgressBar(text);
}

void PrPageScreenFeedback::releaseLoading() { ViewUtilLoading::release(); }
