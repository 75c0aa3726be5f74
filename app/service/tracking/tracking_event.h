// The event's own members as a track call gives them, before the common fields are added.
#pragma once

#include <QString>

#include "app_export.h"
#include "service/tracking/app_telemetry.h"
#include "service/tracking/tracking_json.h"

// "event_name", "module_code", then "task_id", "result", "duration_ms", "error_msg" and "event_props",
// each only when given.
APP_EXPORT TrackingJson makeTrackEvent(const QString& eventName, const QString& moduleCode,
                                       const TrackEventFields& fields);
