// Telemetry keeps its events as order-preserving JSON: the event's keys go out in a fixed order, and the
// sampling rules of the remote configuration are walked in the order the service listed them, neither of
// which QJsonObject (sorted keys) can hold.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <nlohmann/json.hpp>

#include "app_export.h"

using TrackingJson = nlohmann::ordered_json;

APP_EXPORT TrackingJson toTrackingJson(const QJsonValue& value);
APP_EXPORT TrackingJson toTrackingJson(const QJsonObject& object);
APP_EXPORT QJsonValue toQJsonValue(const TrackingJson& value);

inline TrackingJson toTrackingJson(const QString& text) { return text.toStdString(); }
// The text of a JSON text member, or "" when it is missing or not a text.
APP_EXPORT QString trackingText(const TrackingJson& object, const char* key);
