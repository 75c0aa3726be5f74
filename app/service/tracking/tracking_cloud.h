// The two requests telemetry sends to the cloud service. Both complete with the service's envelope
// {"code", "message", "data"}, transport and HTTP failures included (as the client's local codes); tests
// put a scripted cloud here.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "service/tracking/tracking_json.h"

class APP_EXPORT TrackingCloud {
 public:
  virtual ~TrackingCloud();

  // GET "/logs/config" with the query "app_version" and "platform".
  virtual QCoro::Task<TrackingJson> fetchConfig(QString appVersion, QString platform) = 0;
  // POST JSON "/logs/batch" with the body as given (JSON text, key order kept).
  virtual QCoro::Task<TrackingJson> postBatch(QByteArray body) = 0;
};
