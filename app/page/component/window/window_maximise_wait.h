// Maximising is asked of the window manager, which carries it out later, or never (it may refuse, or there
// is none): the wait ends when the window is maximised in fact or when the limit has passed.
#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "app_export.h"

class AppClock;
class MainWindowControl;

// Asks for the maximise and returns whether the window is maximised in fact within `limitMs` on `clock`.
APP_EXPORT QCoro::Task<bool> maximizeWithin(QPointer<MainWindowControl> window, AppClock& clock, qint64 limitMs);
