// Runs an import under its progress dialog: a modal that Esc does not close, opened over the context's
// window before the import starts, closed when it ends, then the outcome's message.
#pragma once

#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_image_import_service.h"
#include "utils/app_clock.h"

class APP_EXPORT OgpImageImportUi {
 public:
  // How long the import waits for the dialog's first showing, on the app clock.
  static constexpr qint64 kShowWaitMs = 2000;
  // Shows an outcome's message; the default is the app's alert.
  using ShowMessage = std::function<void(QWidget* context, bool warning, const QString& text)>;

  // `stopEngine` runs (not awaited) when the user cancels. Errors of the import reach the caller after the
  // dialog has closed.
  static QCoro::Task<OgpImageImportOutcome> runWithDialog(QWidget* context, QStringList paths,
                                                          std::function<void()> stopEngine,
                                                          OgpImageImportService& service,
                                                          std::shared_ptr<AppClock> clock = systemAppClock(),
                                                          ShowMessage showMessage = {});
};
