// The invite codes of the signed-in account: the list, and a request for new codes. The service enforces
// its limits; its refusal comes back as the envelope's message.
#pragma once

#include <QJsonObject>
#include <QList>

#include "entity/invite_code_item.h"
#include "service/api/base_service.h"
#include "service/api/result.h"

class APP_EXPORT InviteService : public BaseService {
 public:
  using BaseService::BaseService;

  // The codes, newest first. Throws JsonRecordError when the envelope's "code" is no text.
  QCoro::Task<Result<QList<InviteCodeItem>>> listCodes();
  // The envelope as it came ("code", "message").
  QCoro::Task<QJsonObject> generateCodes();
};
