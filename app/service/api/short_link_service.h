// Short links for client-selection share URLs, made by the cloud service and resolved by it under
// "<API host>/s/<short id>".
#pragma once

#include <QString>

#include <optional>

#include "service/api/base_service.h"
#include "service/api/result.h"

class APP_EXPORT ShortLinkService : public BaseService {
 public:
  using BaseService::BaseService;

  // The payload is the short id, or "" when the payload is no object or has no "shortId".
  QCoro::Task<Result<QString>> create(QString longUrl);
  // The API host less one trailing "/", then "/s/", then the id.
  QString urlForShortId(const QString& shortId) const;
};

// The short URL of a share URL, or the long URL itself when none could be made (an empty URL stays empty).
APP_EXPORT QCoro::Task<QString> resolveRemoteShareUrl(CloudServiceContext context, QString longUrl);
// Reuses the previous short URL when the long URL has not changed; else as resolveRemoteShareUrl.
APP_EXPORT QCoro::Task<QString> resolveRemoteShareUrlIfUnchanged(CloudServiceContext context, QString longUrl,
                                                                 QString previousLongUrl,
                                                                 std::optional<QString> previousShortUrl);
