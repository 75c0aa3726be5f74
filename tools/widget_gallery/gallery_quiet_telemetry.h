// Telemetry that drops every event: the gallery's scenes record nothing.
#pragma once

#include "service/tracking/app_telemetry.h"

class QuietTelemetry final : public AppTelemetry {
 public:
  void track(const QString&, const QString&, const TrackEventFields&) override {}
  QCoro::Task<> flush() override { co_return; }
};
