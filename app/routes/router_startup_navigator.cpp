#include "routes/router_startup_navigator.h"

#include <QDebug>

#include "routes/app_router.h"
#include "routes/app_routes.h"

namespace {
void goOrLog(AppRouter& router, const char* name) {
  if (auto moved = router.goNamed(QString::fromLatin1(name)); !moved) qWarning() << moved.error();
}
}  // namespace

void RouterStartupNavigator::showLogin() { goOrLog(_router, app_routes::kLoginName); }

void RouterStartupNavigator::showHome() { goOrLog(_router, app_routes::kAppName); }
