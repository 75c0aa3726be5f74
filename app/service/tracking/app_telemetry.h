// The one way features report telemetry. The remote tracking service implements it; features and tests
// take it by reference, so a test can record what a feature reports.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"

// The optional fields of an event; a field left empty is left out of the event.
struct TrackEventFields {
  std::optional<QJsonValue> taskId;
  std::optional<int> result;  // 1 success, 0 failure
  std::optional<qint64> durationMs;
  std::optional<QString> errorMsg;
  std::optional<QJsonObject> eventProps;
};

class APP_EXPORT AppTelemetry {
 public:
  virtual ~AppTelemetry();

  // Records one event and returns at once.
  virtual void track(const QString& eventName, const QString& moduleCode, const TrackEventFields& fields = {}) = 0;
  // Stores every pending event and uploads the whole queue; awaited before the app exits.
  virtual QCoro::Task<> flush() = 0;
};
