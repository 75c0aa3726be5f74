// The advert of the title bar.
#pragma once

#include <optional>

#include "entity/advertisement.h"
#include "service/api/base_service.h"

class APP_EXPORT AdvertisementService : public BaseService {
 public:
  using BaseService::BaseService;

  // The advert when the service answers "0000" with an object that has an image; else none. Never fails
  // for the answer's content.
  QCoro::Task<std::optional<Advertisement>> getLatest();
};
