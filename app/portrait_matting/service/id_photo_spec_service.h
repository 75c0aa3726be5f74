// The cloud call that lists the ID-photo specifications, and the store that keeps the first usable answer for
// the rest of the process. Failures are printed and give none; nothing is kept after one.
#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "app_export.h"
#include "portrait_matting/service/id_photo_specs_config.h"
#include "service/api/base_service.h"

class APP_EXPORT IdPhotoSpecService : public BaseService {
 public:
  using BaseService::BaseService;

  // None for an error code, no data, or data without a selectable specification. Malformed data throws
  // JsonRecordError.
  QCoro::Task<std::optional<IdPhotoSpecsConfig>> fetchConfig();
};

class APP_EXPORT PmIdPhotoSpecsStore {
 public:
  using Fetch = std::function<QCoro::Task<std::optional<IdPhotoSpecsConfig>>()>;
  using Log = std::function<void(const QString&)>;

  // Fetches through `context` (the app's: the maker's API host); `log` prints (none: the debug log).
  explicit PmIdPhotoSpecsStore(CloudServiceContext context, Log log = {});
  PmIdPhotoSpecsStore(Fetch fetch, Log log);

  // The kept configuration, else a fresh fetch that is kept when it holds a selectable specification.
  QCoro::Task<std::optional<IdPhotoSpecsConfig>> load();

 private:
  Fetch _fetch;
  Log _log;
  std::optional<IdPhotoSpecsConfig> _cached;
};
