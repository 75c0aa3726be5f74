// The sign-in calls of the cloud service. The default calling code "86" is never sent: a body carries
// "mobileNumPrefix" only for another code. A payload that does not read throws JsonRecordError.
#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "entity/mobile_num_prefix.h"
#include "entity/photog.h"
#include "entity/photog_simple.h"
#include "service/api/base_service.h"
#include "service/api/result.h"

inline constexpr char kDefaultMobileNumPrefix[] = "86";

class APP_EXPORT LoginService : public BaseService {
 public:
  using BaseService::BaseService;

  // An empty list when "data" is missing or null.
  QCoro::Task<Result<QList<MobileNumPrefix>>> getMobileNumPrefixList();
  QCoro::Task<Result<NoPayload>> getCode(QString mobileNum, QString prefix);
  QCoro::Task<Result<NoPayload>> getStaffCode(QString mobileNum, QString prefix);
  QCoro::Task<Result<Photog>> loginByCode(QString mobileNum, QString code, QString prefix);
  // The accounts the staff member works for, in the service's order.
  QCoro::Task<Result<QList<PhotogSimple>>> getPhotogByStaff(QString mobileNum, QString code, QString prefix);
  QCoro::Task<Result<Photog>> loginStaffByCode(qint64 photogId, QString mobileNum, QString code, QString prefix);
};
