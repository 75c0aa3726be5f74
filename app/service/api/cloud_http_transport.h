// The seam between the cloud client and the platform's HTTP client: one request in, one answer out. The
// answer never raises for transport failures; a request that failed before a status arrived has no status
// and a description of the failure instead. Tests put a scripted transport here.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

#include "app_export.h"

// The rows of the connection-failure texts, earliest row first (see cloud_failure_messages.h).
enum class CloudConnectionFailureKind {
  Timeout,
  SecureConnection,
  HostNotFound,
  ConnectionRefused,
  NetworkUnreachable,
  ConnectionReset,
  Proxy,
  Blocked,
  Other,
};

using CloudHttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct CloudHttpRequest {
  QByteArray method;  // "GET" or "POST"
  QUrl url;           // full URL, query included
  CloudHttpHeaders headers;
  QByteArray contentType;  // empty: no body
  QByteArray body;
  qint64 timeoutMs = 0;  // 0: no time-out
};

struct CloudHttpAnswer {
  // None when the request failed before a status arrived (time-out, name lookup, refused or reset
  // connection, TLS or proxy failure).
  std::optional<int> status;
  // The reason phrase, or without a status the failure's description.
  QString statusText;
  // Without a status: the failure as the platform classified it; none leaves it to the description.
  std::optional<CloudConnectionFailureKind> failureKind;
  QByteArray body;
};

class APP_EXPORT CloudHttpTransport {
 public:
  virtual ~CloudHttpTransport();
  virtual QCoro::Task<CloudHttpAnswer> send(CloudHttpRequest request) = 0;
};
