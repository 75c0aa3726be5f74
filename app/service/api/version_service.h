// The latest published version and its release notes.
#pragma once

#include <QList>

#include <optional>

#include "entity/version.h"
#include "entity/version_detail.h"
#include "service/api/base_service.h"

class APP_EXPORT VersionService : public BaseService {
 public:
  using BaseService::BaseService;

  // The answer's payload as a Version, or none when it has none. Throws JsonRecordError when it does not
  // read.
  QCoro::Task<std::optional<Version>> getLastVersion();
  // The release notes of the version; empty when the answer has no payload. Throws JsonRecordError.
  QCoro::Task<QList<VersionDetail>> getVersionDetail(qint64 versionId);
};
