// The process-wide service behind the guest links: for now the pick and delivery tokens of each project.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "pick_photo/service/pp_remote_tokens.h"

class APP_EXPORT PickServerService {
 public:
  PickServerService(AppDatabase& database, std::function<AppKeyValueStore&()> store, std::shared_ptr<AppClock> clock)
      : _tokens(database, std::move(store), std::move(clock)) {}

  QCoro::Task<QString> ensureProjectToken(std::int64_t projectId) { return _tokens.ensureToken(projectId, PpLinkKind::Pick); }
  QCoro::Task<QString> ensureDeliveryToken(std::int64_t projectId) {
    return _tokens.ensureToken(projectId, PpLinkKind::Delivery);
  }
  QCoro::Task<bool> validateProjectToken(std::int64_t projectId, QString token) {
    return _tokens.validate(projectId, PpLinkKind::Pick, std::move(token));
  }
  QCoro::Task<bool> validateDeliveryToken(std::int64_t projectId, QString token) {
    return _tokens.validate(projectId, PpLinkKind::Delivery, std::move(token));
  }

  PpRemoteTokens& tokens() { return _tokens; }

 private:
  PpRemoteTokens _tokens;
};
