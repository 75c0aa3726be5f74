/*
 * Serves the downloader's HEAD and GET requests from the files map instead of the network. Both
 * log the request before looking anything up, so unknown urls are recorded too. The reply to a GET
 * owns a copy of its file entry but refers to the client's gate, so the client must outlive it.
 */
#include "models/fake_model_http.h"

namespace model_test {
namespace {

class FakeGetReply final : public HttpGetReply {
 public:
  FakeGetReply(FakeModelFile file, FakeGate& gate) : _file(std::move(file)), _gate(gate) {}

  int status() const override { return _file.getStatus; }
  std::optional<qint64> contentLength() const override { return _file.body.size(); }

  QCoro::Task<HttpOutcome<HttpBodyChunk>> nextChunk() override {
    if (!_gate.open) co_await qCoro(&_gate, &FakeGate::opened);
    // A body of 10 bytes with chunks of 4 gives 4, 4 and 2, then an empty closing chunk. With an
    // error set, the first 4 arrive and the next call fails.
    if (_offset > 0 && !_file.bodyTransportError.isEmpty()) co_return HttpOutcome<HttpBodyChunk>::failure(_file.bodyTransportError);
    if (_offset >= _file.body.size()) co_return HttpOutcome<HttpBodyChunk>{HttpBodyChunk{{}, true}, {}};
    QByteArray chunk = _file.body.mid(_offset, _file.chunkSize);
    _offset += chunk.size();
    co_return HttpOutcome<HttpBodyChunk>{HttpBodyChunk{std::move(chunk)}, {}};
  }

 private:
  FakeModelFile _file;
  FakeGate& _gate;
  qsizetype _offset = 0;
};

}  // namespace

QCoro::Task<HttpOutcome<HttpHeadReply>> FakeModelHttp::head(QString url) {
  requests.append(QStringLiteral("HEAD ") + url);
  const auto found = files.constFind(url);
  // An unknown url is an answered 404, not a transport error.
  if (found == files.constEnd()) co_return HttpOutcome<HttpHeadReply>{HttpHeadReply{404, 0}, {}};
  if (!found->headTransportError.isEmpty()) co_return HttpOutcome<HttpHeadReply>::failure(found->headTransportError);
  std::optional<qint64> length;
  if (found->headSendsLength) length = found->headLength.value_or(found->body.size());
  co_return HttpOutcome<HttpHeadReply>{HttpHeadReply{found->headStatus, length}, {}};
}

QCoro::Task<HttpOutcome<std::unique_ptr<HttpGetReply>>> FakeModelHttp::get(QString url) {
  requests.append(QStringLiteral("GET ") + url);
  // Runs before the lookup, so the hook can still change the file served.
  if (onGet) onGet(url);
  FakeModelFile file = files.value(url, FakeModelFile{.getStatus = 404});
  co_return HttpOutcome<std::unique_ptr<HttpGetReply>>{std::make_unique<FakeGetReply>(std::move(file), gate), {}};
}

}  // namespace model_test
