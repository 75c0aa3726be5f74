// The typed view of an envelope that the service classes return: code, message and the payload read by
// the caller's reader.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <concepts>
#include <optional>
#include <utility>

#include "entity/json_record_reader.h"
#include "service/api/cloud_result_codes.h"

template <class T>
struct Result {
  QString code;
  QString message;
  std::optional<T> data;

  bool isSuccess() const { return code == QLatin1String(cloud_result_codes::kSuccess); }

  // "code" must be text (else JsonRecordError); "message" defaults to "未知错误"; "data" missing or null
  // gives no payload, else the reader's result. A failure of the reader reaches the caller.
  template <class Reader>
    requires std::invocable<Reader&, const QJsonValue&>
  static Result fromJson(const QJsonObject& envelope, Reader&& readPayload) {
    const QJsonValue code = envelope.value(QLatin1String("code"));
    if (!code.isString()) throw JsonRecordError(QStringLiteral("云服务应答的 code 不是文本"));
    Result result;
    result.code = code.toString();
    const QJsonValue message = envelope.value(QLatin1String("message"));
    result.message = message.isUndefined() || message.isNull() ? QStringLiteral("未知错误") : jsonValueText(message);
    const QJsonValue data = envelope.value(QLatin1String("data"));
    if (!data.isUndefined() && !data.isNull()) result.data.emplace(readPayload(data));
    return result;
  }
};

// A call whose payload nobody reads ("data" is ignored).
struct NoPayload {};

inline Result<NoPayload> resultWithoutPayload(const QJsonObject& envelope) {
  Result<NoPayload> result = Result<NoPayload>::fromJson(envelope, [](const QJsonValue&) { return NoPayload{}; });
  result.data.reset();
  return result;
}
