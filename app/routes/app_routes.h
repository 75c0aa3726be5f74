// The app's three top-level routes and the redirect that keeps a signed-out user on the sign-in page.
#pragma once

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"

class AppRouter;
class QWidget;

namespace app_routes {
inline constexpr char kSplashPath[] = "/splash";
inline constexpr char kSplashName[] = "splash";
inline constexpr char kAppPath[] = "/";
inline constexpr char kAppName[] = "app";
inline constexpr char kLoginPath[] = "/login";
inline constexpr char kLoginName[] = "login";
}  // namespace app_routes

// Every target but the splash goes to the sign-in page while no account is stored.
APP_EXPORT std::optional<QString> appRedirect(const QString& path, bool hasStoredAccount);

// Where the router starts: the splash when the platform's default route is "/", else that route.
APP_EXPORT QString appInitialLocation(const QString& platformDefaultRoute);

struct AppPageFactories {
  std::function<std::unique_ptr<QWidget>()> splash;
  std::function<std::unique_ptr<QWidget>()> home;
  std::function<std::unique_ptr<QWidget>()> login;
  // Whether an account is stored (Photog::getFromLocal in the app); read on every navigation.
  std::function<bool()> hasStoredAccount;
};

// Adds the three routes and the redirect; fails when a factory is missing.
APP_EXPORT std::expected<void, QString> installAppRoutes(AppRouter& router, AppPageFactories pages);
