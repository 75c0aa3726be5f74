// The reachability test of the client-selection server over IPv6: the service tries to reach the given
// public address on the server's port.
#pragma once

#include "entity/ipv6_ping_data.h"
#include "service/api/base_service.h"
#include "service/api/result.h"

class APP_EXPORT NetworkService : public BaseService {
 public:
  static constexpr int kClientSelectionPort = 9876;

  using BaseService::BaseService;

  // Throws JsonRecordError when the answer's payload does not read.
  QCoro::Task<Result<Ipv6PingData>> pingIpv6(QString address);
};
