// Qt's own file dialog, never the platform's: it follows the app's palette and Qt's translations. Shown
// over its window without a nested event loop: modal, or, with a type-ahead, kept modal by the type-ahead.
#pragma once

#include <QStringList>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "utils/file_chooser_request.h"

class ChooserTypeAhead;
class QWidget;

// The chosen paths; empty when the user cancelled or the dialog went with `parent` (none: a dialog of its
// own, modal for the whole app). The keys `typeAhead` holds, and later ones, go to the dialog's name field,
// which has the keyboard focus as soon as the dialog shows.
APP_EXPORT QCoro::Task<QStringList> runWidgetFileDialog(QWidget* parent, FileChooserRequest request,
                                                        ChooserTypeAhead* typeAhead = nullptr);
