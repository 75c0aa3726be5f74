// The signed-in user as the cloud client sees it: the identity comes from the stored account, read afresh
// for every request; the sign-out goes to the home frame while one is registered, and the no-permission
// warning to the sign-in page's controller while one is registered.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

#include "app_export.h"
#include "service/api/cloud_session.h"

class APP_EXPORT AccountCloudSession final : public CloudSession {
 public:
  CloudIdentity storedIdentity() override;
  void logout() override;
  void showNoPermissionTips() override;

  // The home frame's sign-out; an empty function while no home frame is open.
  void setSignOutHandler(std::function<void()> handler) { _signOut = std::move(handler); }
  // The sign-in page registers its controller while it is shown; a deleted controller counts as none.
  // Any QObject with showNoPermissionTips() will do: the session lies beneath the sign-in page's code.
  template <class Controller>
  void setSignInController(Controller* controller) {
    _signInController = controller;
    _showNoPermissionTips = [controller] { controller->showNoPermissionTips(); };
  }

 private:
  std::function<void()> _signOut;
  QPointer<QObject> _signInController;
  std::function<void()> _showNoPermissionTips;
};

// The one session of the app's cloud clients (telemetry, start-up configuration, help documents, the
// shell's services), so that a sign-out answer to any of them reaches the home frame's handler.
APP_EXPORT std::shared_ptr<AccountCloudSession> appCloudSession();
