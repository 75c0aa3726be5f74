// An HTTP client for the downloader tests: files served from memory, every request recorded, and chosen
// answers (statuses, missing lengths, short bodies, transport errors). A closed gate holds the first chunk of
// every body until it is opened, so a test can act while a download is in flight.
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <qcoro/qcorosignal.h>

#include <functional>

#include "service/ai_model/model_http_client.h"

namespace model_test {

struct FakeModelFile {
  QByteArray body{};
  int headStatus = 200;
  bool headSendsLength = true;
  std::optional<qint64> headLength{};  // overrides the body's size in the HEAD answer
  QString headTransportError{};      // non-empty: the HEAD gets no answer
  int getStatus = 200;
  qsizetype chunkSize = 4;
  QString bodyTransportError{};      // non-empty: the body breaks after its first chunk
};

class FakeGate : public QObject {
  Q_OBJECT
 public:
  bool open = true;
  void openNow() {
    open = true;
    Q_EMIT opened();
  }
 Q_SIGNALS:
  void opened();
};

class FakeModelHttp final : public ModelHttpClient {
 public:
  QHash<QString, FakeModelFile> files;
  QStringList requests;  // "HEAD <url>" and "GET <url>", in order
  std::function<void(const QString& url)> onGet;
  FakeGate gate;

  QCoro::Task<HttpOutcome<HttpHeadReply>> head(QString url) override;
  QCoro::Task<HttpOutcome<std::unique_ptr<HttpGetReply>>> get(QString url) override;

  int countOf(const QString& request) const { return int(requests.count(request)); }
};

}  // namespace model_test
