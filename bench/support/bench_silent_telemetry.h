// A telemetry that records nothing, for benchmarks that drive the app's controllers.
#pragma once

#include "service/tracking/app_telemetry.h"

namespace bench {

class SilentTelemetry final : public AppTelemetry {
 public:
  void track(const QString&, const QString&, const TrackEventFields&) override {}
  QCoro::Task<> flush() override { co_return; }
};

}  // namespace bench
