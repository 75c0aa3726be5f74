// What every flow of a project's detail page asks of the page it was started from: whether the page is
// still shown, and the notices it shows. Each flow's own Page adds the dialogs that flow opens; the page
// implements them, so that no flow knows a widget.
#pragma once

#include <QString>

#include "app_export.h"
#include "utils/view_util.h"

class APP_EXPORT FcFlowPage {
 public:
  virtual ~FcFlowPage() = default;

  // False once the page has gone: a flow then opens nothing more over it.
  virtual bool isOpen() const = 0;
  virtual void showNotice(const InfoBarOptions& notice) = 0;

  void notify(InfoBarSeverity severity, const QString& title, const QString& content);
  // A warning under the title "提示".
  void warn(const QString& content);
};
