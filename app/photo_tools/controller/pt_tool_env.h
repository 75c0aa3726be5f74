// What the photo tools' controllers reach outside themselves: feedback, telemetry, time, choosers and the
// file manager. The dialogs pass the app's own; tests pass doubles.
#pragma once

#include <QJsonObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "service/tracking/app_telemetry.h"
#include "utils/app_clock.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

// A run's finish event: its result, duration and properties.
inline TrackEventFields ptFinishFields(int result, qint64 durationMs, std::optional<QJsonObject> props = std::nullopt) {
  TrackEventFields fields;
  fields.result = result;
  fields.durationMs = durationMs;
  fields.eventProps = std::move(props);
  return fields;
}

inline TrackEventFields ptPropsFields(QJsonObject props) {
  TrackEventFields fields;
  fields.eventProps = std::move(props);
  return fields;
}

struct PtToolEnv {
  ViewUtil* viewUtil = nullptr;
  AppTelemetry* telemetry = nullptr;
  std::shared_ptr<AppClock> clock;
  FilePickers pickers;
  // Opens the folder in the file manager; never fails towards the caller.
  std::function<QCoro::Task<>(QString folder)> openFolder;

  void infoBar(InfoBarSeverity severity, const QString& title, const QString& content = {}) const {
    InfoBarOptions options;
    options.content = content;
    options.title = title;
    options.severity = severity;
    viewUtil->showInfoBar(options);
  }
};
