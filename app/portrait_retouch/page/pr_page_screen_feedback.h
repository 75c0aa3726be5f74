// The retouch page's feedback on screen: info bars over the page, the app's loading overlay for imports.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "app_export.h"
#include "portrait_retouch/page/state/pr_page_feedback.h"
#include "utils/app_clock.h"

class APP_EXPORT PrPageScreenFeedback final : public PrPageFeedback {
 public:
  // `context`: the widget the page is shown in; bars asked for after it has gone are dropped.
  PrPageScreenFeedback(QWidget* context, std::shared_ptr<AppClock> clock);
  ~PrPageScreenFeedback() override;

  void infoBar(InfoBarSeverity severity, const QString& title, const QString& content) override;
  void showLoading(const QString& text) override;
  std::function<void(int done, int total)> showProgress(const QString& text) override;
  void releaseLoading() override;

 private:
  std::unique_ptr<ViewUtil> _view;
};
