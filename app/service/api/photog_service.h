// The signed-in account as the service knows it now.
#pragma once

#include <optional>

#include "entity/photog.h"
#include "service/api/base_service.h"

class APP_EXPORT PhotogService : public BaseService {
 public:
  using BaseService::BaseService;

  // The account when the service answers "0000" with one; none for every other outcome. The stored copy
  // is not changed. Throws JsonRecordError when the account does not read.
  QCoro::Task<std::optional<Photog>> getInfo();
};
