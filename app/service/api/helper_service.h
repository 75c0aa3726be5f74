// The links of the help documents.
#pragma once

#include <QList>

#include "entity/helper_doc_item.h"
#include "service/api/base_service.h"

class APP_EXPORT HelperService : public BaseService {
 public:
  using BaseService::BaseService;

  // The documents in the service's order, null elements skipped; empty when the answer has no payload.
  // Throws JsonRecordError when the payload is no list or an element does not read.
  QCoro::Task<QList<HelperDocItem>> getDocs();
};
