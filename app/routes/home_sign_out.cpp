#include "routes/home_sign_out.h"

#include <QDebug>

#include "controller/app_controller.h"
#include "routes/app_routes.h"
#include "routes/service_registry.h"

QCoro::Task<> leaveHomeForLogin(QPointer<AppRouter> router, ServiceRegistry& registry,
                                std::function<QCoro::Task<>()> applyLoginFrame) {
  if (applyLoginFrame) co_await applyLoginFrame();
  registry.remove<AppController>();
  if (!router) co_return;
  while (router->canPop()) router->pop();
  if (auto moved = router->replaceNamed(QString::fromLatin1(app_routes::kLoginName)); !moved)
    qWarning() << moved.error();
}
