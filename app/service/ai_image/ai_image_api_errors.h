// The user's texts for failures of the AI image services: the service's own message out of an error body,
// one Chinese sentence for any failure (key, network, gateway, quota, refusal, size), and the size codes
// the upload preparation raises ("OGP_AI_SIZE:<code>[:<value>]").
#pragma once

#include <QJsonValue>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <variant>

#include "app_export.h"
#include "service/ai_image/ai_image_api_provider.h"

// The one failure of the AI image clients: its message is the finished user text.
class APP_EXPORT AiImageApiException : public std::runtime_error {
 public:
  explicit AiImageApiException(const QString& userText);
  QString text() const { return QString::fromUtf8(what()); }
};

// A failure as the texts see it: an exception, or a text.
using AiImageFailure = std::variant<QString, std::exception_ptr>;

// An error body: none, a JSON value, or a text.
using AiImageErrorBody = std::variant<std::monostate, QJsonValue, QString>;

APP_EXPORT std::optional<QString> extractApiErrorMessage(const AiImageErrorBody& body);

// The failure's own text: the message of our failures and of engine calls, else the text form without the
// runtime's "StateError: " and "Exception: " prefixes.
APP_EXPORT QString aiImageFailureText(const AiImageFailure& failure);

APP_EXPORT QString friendlyAiImageApiError(const AiImageFailure& failure, std::optional<AiImageApiProvider> provider,
                                           std::optional<int> statusCode = {},
                                           const std::optional<QString>& apiMessage = {});

APP_EXPORT bool isAiImageSizeConstraintError(const AiImageFailure& failure);
// The first size code in the failure's text, with its value, or none.
APP_EXPORT std::optional<QString> extractOgpAiSizeErrorCode(const AiImageFailure& failure);
// The user's text for a size failure (the error text given).
APP_EXPORT QString aiImageSizeConstraintText(const QString& errorText);
