// The yes-or-no question of the pick screens: the host's own when it gives one (tests, other hosts), else
// the app's confirmation dialog over the context.
#pragma once

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"

using PpAsk = std::function<QCoro::Task<bool>(QString title, QString content)>;

// True when confirmed.
APP_EXPORT QCoro::Task<bool> ppConfirm(PpAsk custom, QWidget* context, QString title, QString content, int titleSize = 24);
