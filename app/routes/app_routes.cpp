#include "routes/app_routes.h"

#include "routes/app_router.h"

std::optional<QString> appRedirect(const QString& path, bool hasStoredAccount) {
  if (path == QLatin1String(app_routes::kSplashPath)) return std::nullopt;
  if (!hasStoredAccount) return QString::fromLatin1(app_routes::kLoginPath);
  return std::nullopt;
}

QString appInitialLocation(const QString& platformDefaultRoute) {
  if (platformDefaultRoute == QLatin1String(app_routes::kAppPath)) return QString::fromLatin1(app_routes::kSplashPath);
  return platformDefaultRoute;
}

std::expected<void, QString> installAppRoutes(AppRouter& router, AppPageFactories pages) {
  if (!pages.splash || !pages.home || !pages.login || !pages.hasStoredAccount)
    return std::unexpected(QStringLiteral("路由缺少页面或账号检查"));
  const AppRoute routes[] = {
      {QString::fromLatin1(app_routes::kSplashPath), QString::fromLatin1(app_routes::kSplashName), pages.splash},
      {QString::fromLatin1(app_routes::kAppPath), QString::fromLatin1(app_routes::kAppName), pages.home},
      {QString::fromLatin1(app_routes::kLoginPath), QString::fromLatin1(app_routes::kLoginName), pages.login},
  };
  for (const AppRoute& route : routes) {
    if (auto added = router.addRoute(route); !added) return added;
  }
  router.setRedirect([hasStoredAccount = std::move(pages.hasStoredAccount)](const QString& path) {
    return appRedirect(path, hasStoredAccount());
  });
  return {};
}
