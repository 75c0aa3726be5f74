// The guest links of a project: "http://" + the server's preferred address (in brackets when it holds a
// ":") + ":9876" + "/pick/" or "/deliver/" + the project id + "?t=" + the token. Building a link makes a
// token when none is usable; without an address there is no link and no token is made.
#pragma once

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>

#include "app_export.h"
#include "pick_photo/service/pp_remote_tokens.h"
#include "server/server.h"

// Guest links always name the public port, whatever port a test binds.
inline constexpr int kPpGuestLinkPort = 9876;

APP_EXPORT QString ppGuestUrl(const QString& address, PpLinkKind kind, std::int64_t projectId, const QString& token);

class APP_EXPORT PpGuestLinks {
 public:
  // No server: no links.
  PpGuestLinks(PpRemoteTokens& tokens, QPointer<Server> server) : _tokens(tokens), _server(std::move(server)) {}

  QCoro::Task<QString> pickGuestUrlForProject(std::int64_t projectId) { return guestUrl(projectId, PpLinkKind::Pick); }
  QCoro::Task<QString> deliveryGuestUrlForProject(std::int64_t projectId) {
    return guestUrl(projectId, PpLinkKind::Delivery);
  }

 private:
  QCoro::Task<QString> guestUrl(std::int64_t projectId, PpLinkKind kind);

  PpRemoteTokens& _tokens;
  QPointer<Server> _server;
};
