// Everything a cloud service object needs from outside: the API host, the HTTP client, the clock of its
// timed rules and the signed-in user's session. Copied into every fresh service object; the transport and
// session are shared by the copies.
#pragma once

#include <QString>

#include <memory>

#include "app_export.h"
#include "service/api/cloud_http_transport.h"
#include "service/api/cloud_session.h"
#include "utils/app_clock.h"

struct CloudServiceContext {
  QString baseUrl;  // an origin without a trailing "/"
  std::shared_ptr<CloudHttpTransport> transport;
  std::shared_ptr<AppClock> clock;
  std::shared_ptr<CloudSession> session;
};

// The app's context: cloudApiHost(), the Qt network transport on the clock, and the given session.
APP_EXPORT CloudServiceContext makeCloudServiceContext(std::shared_ptr<CloudSession> session,
                                                        std::shared_ptr<AppClock> clock = systemAppClock());
