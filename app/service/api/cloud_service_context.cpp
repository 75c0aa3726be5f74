#include "service/api/cloud_service_context.h"

#include "service/api/cloud_api_host.h"
#include "service/api/qt_cloud_http_transport.h"

CloudServiceContext makeCloudServiceContext(std::shared_ptr<CloudSession> session, std::shared_ptr<AppClock> clock) {
  auto transport = std::make_shared<QtCloudHttpTransport>(clock);
  return CloudServiceContext{cloudApiHost(), std::move(transport), std::move(clock), std::move(session)};
}
