// Qt's own file dialog, never the platform's: it follows the app's palette and Qt's translations. Shown
// modal over its window without a nested event loop.
#pragma once

#include <QStringList>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "utils/file_chooser_request.h"

class QWidget;

// The chosen paths; empty when the user cancelled or the dialog went with `parent` (none: a dialog of its
// own, modal for the whole app).
APP_EXPORT QCoro::Task<QStringList> runWidgetFileDialog(QWidget* parent, FileChooserRequest request);
