#include "server/http/http_listener.h"

#include <QDebug>

#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <vector>

#include "server/http/beast_listener.h"
#include "server/http/http_byte_range.h"
#include "server/http/http_target.h"
#include "server/http/server_limits.h"

namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
using beast_listener::tcp;
using boost::system::error_code;
using namespace server_limits;

// After the last answer of a connection the peer gets this long to stop sending before the socket closes,
// so that a peer still sending (a body it announced) reads the answer rather than a reset.
constexpr std::int64_t kLingerMs = 2000;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

beast::string_view view(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }
QByteArray bytes(beast::string_view text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

class HttpSession final : public beast_listener::Session {
 public:
  HttpSession(std::shared_ptr<beast_listener::Core> core, tcp::socket socket, std::shared_ptr<const HttpHandler> handler)
      : Session(std::move(core), std::move(socket)), _handler(std::move(handler)) {}

  void start() override { readHead(); }

 private:
  struct FileSend {
    FileHandle file;
    http::response<http::buffer_body> response;
    std::optional<http::response_serializer<http::buffer_body>> serializer;
    std::vector<char> chunk;
    std::uint64_t left = 0;  // bytes of the window not yet read
  };

  std::shared_ptr<HttpSession> self() { return std::static_pointer_cast<HttpSession>(shared_from_this()); }

  void readHead() {
    _parser.emplace();
    _parser->header_limit(static_cast<std::uint32_t>(kHeadMaxBytes));
    // A body is never read; lifting the limit lets any announced length reach the refusal below.
    _parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    setDeadlineIn(_served == 0 ? kHeadTimeoutMs : kIdleTimeoutMs);
    setYielding(true);
    http::async_read_header(socket(), _buffer, *_parser,
                            [self = self()](error_code error, std::size_t) { self->onHead(error); });
  }

  void onHead(error_code error) {
    setYielding(false);
    if (error == http::error::end_of_stream || error == boost::asio::error::eof ||
        error == boost::asio::error::operation_aborted || error == boost::asio::error::connection_reset)
      return close();
    _keepAlive = false;
    _headOnly = false;
    _rangeAsk = {};
    if (error == http::error::header_limit || error == http::error::buffer_overflow)
      return send(HttpAnswer::empty(431));
    if (error) return send(HttpAnswer::empty(400));
    const auto& request = _parser->get();
    _version = request.version();
    if (static_cast<std::size_t>(std::distance(request.begin(), request.end())) + 1 > kHeadMaxLines)
      return send(HttpAnswer::empty(431));
    const bool get = request.method() == http::verb::get;
    const auto length = _parser->content_length();
    if ((length && *length > 0) || request.count(http::field::transfer_encoding) > 0)
      return send(get ? HttpAnswer::empty(400) : HttpAnswer::text(403, "method"));
    const std::optional<QByteArray> origin = originForm(bytes(request.target()));
    if (!origin) return send(HttpAnswer::empty(400));
    const HttpTarget target = HttpTarget::parse(*origin);
    if (target.hasControlCharacters) return send(HttpAnswer::empty(400));
    ++_served;
    _keepAlive = _version == 11 && request.keep_alive() && _served < kRequestsPerConnection;
    HttpRequestView view = requestView(request, *origin, target);
    _headOnly = view.method == "HEAD";
    _rangeAsk = HttpRangeAsk::of(view);
    dispatch(std::move(view));
  }

  // The target in origin form; an absolute form only when it names the address and port reached.
  std::optional<QByteArray> originForm(const QByteArray& target) {
    error_code error;
    const tcp::endpoint local = socket().local_endpoint(error);
    if (error) return target.startsWith('/') ? std::optional(target) : std::nullopt;
    return HttpTarget::originForm(target, QHostAddress(QString::fromStdString(local.address().to_string())), local.port());
  }

  HttpRequestView requestView(const http::request<http::empty_body>& request, const QByteArray& origin,
                              const HttpTarget& target) {
    HttpRequestView view;
    view.method = bytes(request.method_string());
    view.target = origin;
    view.path = target.path;
    view.query = target.query;
    for (const auto& field : request) view.headers.append({bytes(field.name_string()), bytes(field.value())});
    view.peer = peer();
    return view;
  }

  void dispatch(HttpRequestView request) {
    setDeadlineIn(kStalledAnswerTimeoutMs);
    auto answered = std::make_shared<std::atomic_bool>(false);
    HttpRespond respond = [answered, defer = deferrer()](HttpAnswer answer) {
      if (answered->exchange(true)) return;
      defer([answer = std::move(answer)](Session& session) mutable {
        static_cast<HttpSession&>(session).send(std::move(answer));
      });
    };
    try {
      (*_handler)(std::move(request), respond);
    } catch (const std::exception& error) {
      qWarning().noquote() << "[Server] 请求处理失败:" << error.what();
      respond(HttpAnswer::empty(500));
    }
  }

  void send(HttpAnswer answer) {
    answer.setHeader("X-Content-Type-Options", "nosniff");
    answer.setHeader("Referrer-Policy", "no-referrer");
    setDeadlineIn(kStalledAnswerTimeoutMs);
    if (answer.filePath || answer.openFile) {
      FileHandle file = bodyFile(answer);
      if (file) {
        const HttpBodyWindow window = applyByteRange(_rangeAsk, answer, fileSize(file.get()));
        if (answer.filePath || answer.openFile) return sendFile(answer, std::move(file), window);
        return sendBytes(answer);
      }
      answer = HttpAnswer::empty(404);
      answer.setHeader("X-Content-Type-Options", "nosniff");
      answer.setHeader("Referrer-Policy", "no-referrer");
    }
    applyByteRange(_rangeAsk, answer, static_cast<std::uint64_t>(answer.body.size()));
    sendBytes(answer);
  }

  static std::uint64_t fileSize(std::FILE* file) {
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return static_cast<std::uint64_t>(std::max(size, 0L));
  }

  static FileHandle bodyFile(const HttpAnswer& answer) {
    if (!answer.openFile) return FileHandle(std::fopen(answer.filePath->toLocal8Bit().constData(), "rb"));
    // A duplicate for the stream to own; the answer's descriptor closes with the answer.
    const int fd = ::fcntl(answer.openFile->get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    FileHandle file(::fdopen(fd, "rb"));
    if (!file) ::close(fd);
    return file;
  }

  template <class Response>
  void fillHead(Response& response, const HttpAnswer& answer) {
    response.result(static_cast<unsigned>(answer.status));
    response.version(_version);
    for (const auto& [name, value] : answer.headers) response.set(view(name), view(value));
    response.keep_alive(_keepAlive);
  }

  // The body is written from the answer's own buffer (shared, not copied: a cached thumbnail stays one
  // buffer however many connections send it).
  struct BytesSend {
    QByteArray body;
    http::response<http::span_body<const char>> response;
  };

  // 1xx, 204 and 304 answers end with their head.
  static bool hasBody(int status) { return status >= 200 && status != 204 && status != 304; }

  // The answer to a HEAD names the length of the body it leaves out.
  void sendBytes(const HttpAnswer& answer, std::optional<std::uint64_t> headLength = std::nullopt) {
    _bytes = std::make_unique<BytesSend>();
    fillHead(_bytes->response, answer);
    if (!hasBody(answer.status)) {
      // Neither a body nor a length: a 304 names none, so a cache keeps the length of what it holds.
    } else if (_headOnly) {
      _bytes->response.content_length(headLength.value_or(static_cast<std::uint64_t>(answer.body.size())));
    } else {
      _bytes->body = answer.body;
      _bytes->response.body() = {_bytes->body.constData(), static_cast<std::size_t>(_bytes->body.size())};
      _bytes->response.prepare_payload();
    }
    http::async_write(socket(), _bytes->response, [self = self()](error_code error, std::size_t) {
      self->_bytes.reset();
      if (error) return self->close();
      self->afterAnswer();
    });
  }

  void sendFile(const HttpAnswer& answer, FileHandle file, HttpBodyWindow window) {
    if (_headOnly) return sendBytes(answer, window.length);
    std::fseek(file.get(), static_cast<long>(window.first), SEEK_SET);
    _file = std::make_unique<FileSend>();
    _file->file = std::move(file);
    _file->left = window.length;
    _file->chunk.resize(std::clamp<std::size_t>(static_cast<std::size_t>(std::max<std::uint64_t>(window.length, 1)), 1,
                                                kFileChunkBytes));
    fillHead(_file->response, answer);
    _file->response.content_length(window.length);
    _file->response.body().data = nullptr;
    _file->response.body().more = true;
    _file->serializer.emplace(_file->response);
    http::async_write_header(socket(), *_file->serializer, [self = self()](error_code error, std::size_t) {
      if (error) return self->close();
      self->writeChunk();
    });
  }

  // One chunk at a time: the next is read when the last has left, so at most a chunk waits unsent.
  void writeChunk() {
    auto& body = _file->response.body();
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(_file->chunk.size(), _file->left));
    const std::size_t got = wanted == 0 ? 0 : std::fread(_file->chunk.data(), 1, wanted, _file->file.get());
    _file->left -= got;
    body.data = got > 0 ? _file->chunk.data() : nullptr;
    body.size = got;
    body.more = got > 0;
    setDeadlineIn(kStalledAnswerTimeoutMs);
    http::async_write(socket(), *_file->serializer, [self = self()](error_code error, std::size_t) {
      if (error == http::error::need_buffer) error = {};
      if (error) return self->close();
      if (!self->_file->serializer->is_done()) return self->writeChunk();
      self->_file.reset();
      self->afterAnswer();
    });
  }

  void afterAnswer() {
    if (_keepAlive) return readHead();
    error_code ignored;
    socket().shutdown(tcp::socket::shutdown_send, ignored);
    setDeadlineIn(kLingerMs);
    setYielding(true);
    drain();
  }

  void drain() {
    socket().async_read_some(boost::asio::buffer(_scratch), [self = self()](error_code error, std::size_t) {
      if (error) return self->close();
      self->drain();
    });
  }

  std::shared_ptr<const HttpHandler> _handler;
  beast::flat_buffer _buffer{4 * kHeadMaxBytes};
  std::optional<http::request_parser<http::empty_body>> _parser;
  unsigned _version = 11;
  bool _keepAlive = false;
  bool _headOnly = false;
  HttpRangeAsk _rangeAsk;
  int _served = 0;
  std::unique_ptr<BytesSend> _bytes;
  std::unique_ptr<FileSend> _file;
  std::array<char, 4096> _scratch{};
};

}  // namespace

std::expected<std::unique_ptr<HttpListener>, QString> HttpListener::bind(const QHostAddress& address, quint16 port,
                                                                        HttpHandler handler,
                                                                        std::shared_ptr<const ServerClock> clock,
                                                                        ConnectionLimits limits) {
  auto listener = beast_listener::bindSessions<HttpSession>(address, port, limits, std::move(clock),
                                                            std::make_shared<const HttpHandler>(std::move(handler)));
  if (!listener) return std::unexpected(listener.error());
  return std::unique_ptr<HttpListener>(new HttpListener(address, std::move(*listener)));
}

HttpListener::HttpListener(QHostAddress address, std::unique_ptr<beast_listener::Listener> listener)
    : _address(std::move(address)), _listener(std::move(listener)) {}

HttpListener::~HttpListener() = default;

quint16 HttpListener::port() const { return _listener->port(); }
std::size_t HttpListener::connectionCount() { return _listener->connectionCount(); }
void HttpListener::sweepNow() { _listener->sweepNow(); }
void HttpListener::close() { _listener->stop(); }
