// Telemetry that keeps every event in memory for a test to inspect.
#pragma once

#include <QList>

#include "service/tracking/app_telemetry.h"

struct RecordedTrackEvent {
  QString eventName;
  QString moduleCode;
  TrackEventFields fields;
};

class RecordingTelemetry final : public AppTelemetry {
 public:
  void track(const QString& eventName, const QString& moduleCode, const TrackEventFields& fields = {}) override {
    events.append({eventName, moduleCode, fields});
  }
  // The co_return makes this a coroutine that finishes without waiting. The recorded events stay
  // in place, so a test can still read them after a flush.
  QCoro::Task<> flush() override {
    ++flushCount;
    co_return;
  }

  // Returns copies in the order they were tracked, or an empty list.
  QList<RecordedTrackEvent> named(const QString& eventName) const {
    QList<RecordedTrackEvent> matching;
    for (const auto& event : events)
      if (event.eventName == eventName) matching.append(event);
    return matching;
  }

  QList<RecordedTrackEvent> events;
  int flushCount = 0;
};
