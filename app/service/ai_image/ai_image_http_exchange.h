// One HTTP exchange of the AI image clients on a network client of their own. The time-outs run on the app
// clock in phases: until the upload starts, for the upload, and from its end to the whole answer; with no
// upload phase the first time-out covers the whole exchange. Failures without a status become texts that
// carry the words the error texts look for ("connection reset", "failed host lookup", "timeout", ...).
#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

#include "app_export.h"
#include "service/ai_image/ai_image_api_errors.h"
#include "service/ai_image/ai_image_response_parser.h"

class AppClock;
class QHttpMultiPart;
class QNetworkAccessManager;

struct AiImageHttpTimeouts {
  qint64 beforeUploadMs = 0;  // until upload progress starts, or the whole exchange without phases
  qint64 uploadMs = 0;        // 0: no phases
  qint64 answerMs = 0;
};

struct AiImageHttpAnswer {
  std::optional<int> status;
  QByteArray body;
  QString failure;  // the transport's failure when there is no status
};

// The failure text of a transport error without status.
APP_EXPORT QString aiImageTransportFailureText(int networkError, const QString& description);

// Sends a POST with either a body or a multipart (which the reply comes to own).
APP_EXPORT QCoro::Task<AiImageHttpAnswer> postAiImageRequest(QNetworkAccessManager& manager, QNetworkRequest request,
                                                             std::variant<QByteArray, QHttpMultiPart*> body,
                                                             AppClock& clock, AiImageHttpTimeouts timeouts);

// The first 160 characters of a body for the log, "…" when longer.
APP_EXPORT QString aiImageBodyPreview(const QString& text);

// An answer body decoded as JSON when it is JSON, else its text.
APP_EXPORT AiImageResponseBody aiImageAnswerBody(const QByteArray& body);
APP_EXPORT AiImageErrorBody aiImageErrorBodyOf(const QByteArray& body);
