#include "service/tracking/tracking_json.h"

#include <QJsonArray>

#include <cmath>

TrackingJson toTrackingJson(const QJsonObject& object) {
  TrackingJson result = TrackingJson::object();
  for (auto it = object.begin(); it != object.end(); ++it) result[it.key().toStdString()] = toTrackingJson(it.value());
  return result;
}

TrackingJson toTrackingJson(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool:
      return value.toBool();
    case QJsonValue::Double: {
      // QJsonValue keeps every number as a double; whole numbers in the integer range go out as integers.
      const double number = value.toDouble();
      if (std::trunc(number) == number && std::abs(number) < 9.007199254740992e15)
        return static_cast<std::int64_t>(number);
      return number;
    }
    case QJsonValue::String:
      return value.toString().toStdString();
    case QJsonValue::Array: {
      TrackingJson array = TrackingJson::array();
      for (const QJsonValue& item : value.toArray()) array.push_back(toTrackingJson(item));
      return array;
    }
    case QJsonValue::Object:
      return toTrackingJson(value.toObject());
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      break;
  }
  return nullptr;
}

QJsonValue toQJsonValue(const TrackingJson& value) {
  switch (value.type()) {
    case TrackingJson::value_t::boolean:
      return value.get<bool>();
    case TrackingJson::value_t::number_integer:
      return static_cast<qint64>(value.get<std::int64_t>());
    case TrackingJson::value_t::number_unsigned:
      return static_cast<double>(value.get<std::uint64_t>());
    case TrackingJson::value_t::number_float:
      return value.get<double>();
    case TrackingJson::value_t::string:
      return QString::fromStdString(value.get<std::string>());
    case TrackingJson::value_t::array: {
      QJsonArray array;
      for (const auto& item : value) array.append(toQJsonValue(item));
      return array;
    }
    case TrackingJson::value_t::object: {
      QJsonObject object;
      for (const auto& [key, item] : value.items()) object.insert(QString::fromStdString(key), toQJsonValue(item));
      return object;
    }
    default:
      return QJsonValue::Null;
  }
}

QString trackingText(const TrackingJson& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get<std::string>());
}
