// What the cloud client asks of the rest of the app about the signed-in user: the identity it sends with
// every request, and the reactions to the service's sign-in codes. The account store and the sign-in
// plug in here; the client knows nothing of either.
#pragma once

#include <QString>

#include "app_export.h"

// The identity headers of one request; empty texts when no account is stored.
struct CloudIdentity {
  QString gid;           // the stored account's id in decimal
  QString sid;           // its staff member's id in decimal; empty without a staff member
  QString sessionToken;  // the stored account's session token
};

class APP_EXPORT CloudSession {
 public:
  virtual ~CloudSession();

  // Read afresh for every request (and for its retry), so a sign-in or sign-out takes effect with the
  // next request.
  virtual CloudIdentity storedIdentity() = 0;
  // "0001", and "9992" on a GET: starts signing the user out through the home frame; does nothing while no
  // home frame is open. Must return without waiting for the sign-out.
  virtual void logout() = 0;
  // "9992" on a GET, 300 ms later: the sign-in page's warning, when a sign-in page is shown; else nothing.
  virtual void showNoPermissionTips() = 0;
};

// No account, no home frame, no sign-in page: every request goes out without identity.
class APP_EXPORT AnonymousCloudSession final : public CloudSession {
 public:
  CloudIdentity storedIdentity() override { return {}; }
  void logout() override {}
  void showNoPermissionTips() override {}
};
