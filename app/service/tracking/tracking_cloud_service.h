// Telemetry's two requests through the app's cloud client (its headers, time-out, retry and reactions to
// the sign-in codes). The configuration's data is read from the answer's own text, so the sampling rules
// keep the order the service listed them in, and integers stay distinct from reals.
#pragma once

#include <functional>

#include "app_export.h"
#include "service/api/cloud_service_context.h"
#include "service/tracking/tracking_cloud.h"

class APP_EXPORT TrackingCloudService final : public TrackingCloud {
 public:
  // `context` gives the context of each fresh service object.
  explicit TrackingCloudService(std::function<CloudServiceContext()> context);

  QCoro::Task<TrackingJson> fetchConfig(QString appVersion, QString platform) override;
  QCoro::Task<TrackingJson> postBatch(QByteArray body) override;

 private:
  std::function<CloudServiceContext()> _context;
};
