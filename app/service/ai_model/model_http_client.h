// The HTTP the model downloads need: a HEAD for a file's size and a GET read chunk by chunk. The app's
// HTTP layer implements it (qt_model_http_client.h); tests use a local model host or a fake.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"

// The value of an HTTP step, or the transport's error text. (A struct of our own: GCC 12 cannot carry
// std::expected through a QCoro task.)
template <class T>
struct HttpOutcome {
  std::optional<T> value;
  QString error;

  static HttpOutcome failure(QString text) { return {std::nullopt, std::move(text)}; }
  explicit operator bool() const { return value.has_value(); }
  T& operator*() { return *value; }
  T* operator->() { return &*value; }
};

// A piece of a body; atEnd marks the end, with no bytes.
struct HttpBodyChunk {
  QByteArray bytes;
  bool atEnd = false;
};

struct HttpHeadReply {
  int status = 0;
  std::optional<qint64> contentLength;  // none when the header is missing
};

// An open GET response. Destroying it aborts the transfer.
class APP_EXPORT HttpGetReply {
 public:
  virtual ~HttpGetReply();

  virtual int status() const = 0;
  virtual std::optional<qint64> contentLength() const = 0;
  // The next piece of the body, its end, or the transfer's error text.
  virtual QCoro::Task<HttpOutcome<HttpBodyChunk>> nextChunk() = 0;
};

class APP_EXPORT ModelHttpClient {
 public:
  virtual ~ModelHttpClient();

  // The error is the transport's own text (no answer at all).
  virtual QCoro::Task<HttpOutcome<HttpHeadReply>> head(QString url) = 0;
  // Returns once the status and headers are in; the error is the transport's own text.
  virtual QCoro::Task<HttpOutcome<std::unique_ptr<HttpGetReply>>> get(QString url) = 0;
};
