// The remote pick dialog as the running app opens it, from the pick pane and the pick page's share actions:
// over the app's server, its bars in the window's overlay, its cloud tab sending the user on to the maker's
// web site with the promotion's telemetry.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"

class AppClock;
class AppTelemetry;
class Server;

// Completes when the dialog has closed.
APP_EXPORT QCoro::Task<> openRemotePickDialog(QWidget* context, QPointer<Server> server, AppTelemetry& telemetry,
                                              std::shared_ptr<AppClock> clock);
