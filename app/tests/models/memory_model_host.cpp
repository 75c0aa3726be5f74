/*
 * Answers model requests from the files map, without a network. Both head and get log the request
 * before they look up the URL, so a miss is recorded too, and it comes back as an ordinary reply
 * with status 404. get puts the bytes it found into a MemoryGetReply, which then hands them out
 * piece by piece.
 */
#include "memory_model_host.h"

namespace model_init_test {
namespace {

class MemoryGetReply final : public HttpGetReply {
 public:
  MemoryGetReply(int status, QByteArray body, qsizetype chunkSize)
      : _status(status), _body(std::move(body)), _chunkSize(chunkSize) {}

  int status() const override { return _status; }
  std::optional<qint64> contentLength() const override { return _body.size(); }
  QCoro::Task<HttpOutcome<HttpBodyChunk>> nextChunk() override {
    // The end is a separate, empty chunk: 5 bytes in pieces of 2 give 2, 2, 1 and then the end.
    if (_offset >= _body.size()) co_return HttpOutcome<HttpBodyChunk>{HttpBodyChunk{{}, true}, {}};
    const QByteArray chunk = _body.mid(_offset, _chunkSize);
    _offset += chunk.size();
    co_return HttpOutcome<HttpBodyChunk>{HttpBodyChunk{chunk, false}, {}};
  }

 private:
  int _status;
  QByteArray _body;
  // Must not be 0: _offset would never advance and the end never come.
  qsizetype _chunkSize;
  qsizetype _offset = 0;
};

}  // namespace

QCoro::Task<HttpOutcome<HttpHeadReply>> MemoryModelHost::head(QString url) {
  requests.append(QStringLiteral("HEAD ") + url);
  const auto found = files.constFind(url);
  if (found == files.constEnd()) co_return HttpOutcome<HttpHeadReply>{HttpHeadReply{404, std::nullopt}, {}};
  co_return HttpOutcome<HttpHeadReply>{HttpHeadReply{200, found->size()}, {}};
}

QCoro::Task<HttpOutcome<std::unique_ptr<HttpGetReply>>> MemoryModelHost::get(QString url) {
  requests.append(QStringLiteral("GET ") + url);
  const auto found = files.constFind(url);
  const bool present = found != files.constEnd();
  HttpOutcome<std::unique_ptr<HttpGetReply>> reply;
  reply.value = std::make_unique<MemoryGetReply>(present ? 200 : 404, present ? *found : QByteArray(), chunkSize);
  co_return reply;
}

}  // namespace model_init_test
