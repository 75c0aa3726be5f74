#include "service/tracking/tracking_event.h"

TrackingJson makeTrackEvent(const QString& eventName, const QString& moduleCode, const TrackEventFields& fields) {
  TrackingJson event = TrackingJson::object();
  event["event_name"] = toTrackingJson(eventName);
  event["module_code"] = toTrackingJson(moduleCode);
  if (fields.taskId) event["task_id"] = toTrackingJson(*fields.taskId);
  if (fields.result) event["result"] = *fields.result;
  if (fields.durationMs) event["duration_ms"] = *fields.durationMs;
  if (fields.errorMsg) event["error_msg"] = toTrackingJson(*fields.errorMsg);
  if (fields.eventProps) event["event_props"] = toTrackingJson(*fields.eventProps);
  return event;
}
