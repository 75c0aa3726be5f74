// A failed AI repaint whose selection or reference has the wrong size or shape is told in a dialog, not an
// info bar: the text asks the user to change the selection.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app_export.h"

// "尺寸不符合要求" with the text over `context`, else over the home frame; completes when it has closed, or
// at once when there is neither.
APP_EXPORT QCoro::Task<> showAiImageSizeConstraintDialog(QWidget* context, QString text);
