// What a listener hands its owner and what the owner answers, free of the network library: the request's
// method, target in origin form, path (dot segments removed, escapes as received), decoded query and
// headers; the answer's status, headers and bytes or a file that the listener streams.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app_export.h"
#include "utils/unique_fd.h"

struct APP_EXPORT HttpRequestView {
  QByteArray method;
  QByteArray target;  // as received; an absolute form naming this server without its scheme and host
  QString path;
  QMap<QString, QString> query;  // a key without a value maps to ""; a repeated key keeps one value
  QList<std::pair<QByteArray, QByteArray>> headers;
  QHostAddress peer;

  QByteArray header(const QByteArray& name) const;
};

struct APP_EXPORT HttpAnswer {
  int status = 200;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // When set, the body is this file, streamed; a file that cannot be opened is answered 404.
  std::optional<QString> filePath;
  // When set instead, the body is this open file from its start, streamed: a file checked through its
  // descriptor is the one sent, whatever happens to its path meanwhile.
  std::shared_ptr<const UniqueFd> openFile;

  static HttpAnswer text(int status, const QByteArray& body, const QByteArray& contentType = "text/plain; charset=utf-8");
  static HttpAnswer empty(int status) { return HttpAnswer{status, {}, {}, std::nullopt, nullptr}; }
  void setHeader(const QByteArray& name, const QByteArray& value);
  QByteArray header(const QByteArray& name) const;
};

// Called once with the answer, from any thread.
using HttpRespond = std::function<void(HttpAnswer)>;
// Called on the listener's network thread; work that needs another thread hops there and responds from it.
// An exception thrown here is answered 500.
using HttpHandler = std::function<void(HttpRequestView, HttpRespond)>;
