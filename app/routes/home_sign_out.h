// The way from the home frame back to the sign-in page: the window takes the login frame, the home
// frame's controller leaves the registry (its onClose runs), then the router drops every page and shows
// "login". A router that is gone by then is left alone.
#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "routes/app_router.h"

class ServiceRegistry;

APP_EXPORT QCoro::Task<> leaveHomeForLogin(QPointer<AppRouter> router, ServiceRegistry& registry,
                                           std::function<QCoro::Task<>()> applyLoginFrame);
