#include "server/http/http_listener.h"

#include <QDebug>

#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <limits>
#include <optional>
#include <unistd.h>

#include "server/http/beast_listener.h"
#include "server/http/http_byte_range.h"
#include "server/http/http_target.h"
#include "server/http/quiet_sendfile.h"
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

// What every session of a listener shares.
struct HttpSetup {
  HttpHandler handler;
  HttpPacing pacing;
};

class HttpSession final : public beast_listener::Session {
 public:
  HttpSession(std::shared_ptr<beast_listener::Core> core, tcp::socket socket, std::shared_ptr<const HttpSetup> setup)
      : Session(std::move(core), std::move(socket)), _setup(std::move(setup)) {}

  void start() override { readHead(); }

  // Waiting for a head or for the handler, or lingering: the time is up. Answering: the whole answer's
  // time is up, or a window ended with too little sent; an answer that kept up but outlasted a window is
  // slow, and gives way to a newcomer from a lighter source from then on.
  void onDeadline() override {
    if (!_answering) return close();
    const HttpPacing& pacing = _setup->pacing;
    const std::int64_t now = core().nowMs();
    if (now >= _answerEndMs || _windowBytes < pacing.minSendBytesPerWindow) return close();
    setYield(Yield::lagging);
    startWindow(now);
  }

 private:
  struct FileSend {
    FileHandle file;
    http::response<http::buffer_body> response;
    std::optional<http::response_serializer<http::buffer_body>> serializer;
    off_t offset = 0;        // the next byte of the window to send
    std::uint64_t left = 0;  // bytes of the window not yet sent
  };

  std::shared_ptr<HttpSession> self() { return std::static_pointer_cast<HttpSession>(shared_from_this()); }

  void readHead() {
    _parser.emplace();
    _parser->header_limit(static_cast<std::uint32_t>(kHeadMaxBytes));
    // A body is never read; lifting the limit lets any announced length reach the refusal below.
    _parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    setDeadlineIn(_served == 0 ? kHeadTimeoutMs : kIdleTimeoutMs);
    setYield(Yield::waiting);
    http::async_read_header(socket(), _buffer, *_parser,
                            [self = self()](error_code error, std::size_t) { self->onHead(error); });
  }

  void onHead(error_code error) {
    setYield(Yield::never);
    if (error == http::error::end_of_stream || error == boost::asio::error::eof ||
        error == boost::asio::error::operation_aborted || error == boost::asio::error::connection_reset)
      return close();
    _keepAlive = false;
    _headOnly = false;
    _rangeAsk = {};
    if (error == http::error::header_limit || error == http::error::buffer_overflow) return refuse(431);
    if (error) return refuse(400);
    const auto& request = _parser->get();
    _version = request.version();
    if (static_cast<std::size_t>(std::distance(request.begin(), request.end())) + 1 > kHeadMaxLines)
      return refuse(431);
    const bool get = request.method() == http::verb::get;
    const auto length = _parser->content_length();
    if ((length && *length > 0) || request.count(http::field::transfer_encoding) > 0)
      return get ? refuse(400) : send(HttpAnswer::text(403, "method"), kRefusalTimeoutMs);
    const std::optional<QByteArray> origin = originForm(bytes(request.target()));
    if (!origin) return refuse(400);
    const HttpTarget target = HttpTarget::parse(*origin);
    if (target.hasControlCharacters) return refuse(400);
    ++_served;
    _keepAlive = _version == 11 && request.keep_alive() && _served < kRequestsPerConnection;
    HttpRequestView view = requestView(request, *origin, target);
    _headOnly = view.method == "HEAD";
    _rangeAsk = HttpRangeAsk::of(view);
    dispatch(std::move(view));
  }

  // The target in origin form; an absolute form only when it names the address and port reached.
  std::optional<QByteArray> originForm(const QByteArray& target) {
    if (target.startsWith('/')) return target;
    const std::optional<Reached> reached = this->reached();
    if (!reached) return std::nullopt;
    return HttpTarget::originForm(target, reached->address, reached->port);
  }

  // The address and port the peer reached, asked of the socket once: they stay for the connection's life.
  struct Reached {
    QHostAddress address;
    quint16 port = 0;
  };
  const std::optional<Reached>& reached() {
    if (_reached) return _reached;
    error_code error;
    const tcp::endpoint local = socket().local_endpoint(error);
    if (!error) _reached = Reached{QHostAddress(QString::fromStdString(local.address().to_string())), local.port()};
    return _reached;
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
      _setup->handler(std::move(request), respond);
    } catch (const std::exception& error) {
      qWarning().noquote() << "[Server] 请求处理失败:" << error.what();
      respond(HttpAnswer::empty(500));
    }
  }

  void refuse(int status) { send(HttpAnswer::empty(status), kRefusalTimeoutMs); }

  void send(HttpAnswer answer, std::optional<std::int64_t> timeoutMs = std::nullopt) {
    answer.setHeader("X-Content-Type-Options", "nosniff");
    answer.setHeader("Referrer-Policy", "no-referrer");
    startAnswer(timeoutMs.value_or(_setup->pacing.answerTimeoutMs));
    if (answer.filePath || answer.openFile) {
      FileHandle file = bodyFile(answer);
      if (file) {
        const HttpBodyWindow window = applyByteRange(_rangeAsk, answer, fileSize(file.get()));
        if (!answer.filePath && !answer.openFile) return sendBytes(answer);
        if (_headOnly || window.length > kFileReadWholeBytes) return sendFile(answer, std::move(file), window);
        return sendFileRead(std::move(answer), file.get(), window);
      }
      answer = HttpAnswer::empty(404);
      answer.setHeader("X-Content-Type-Options", "nosniff");
      answer.setHeader("Referrer-Policy", "no-referrer");
    }
    applyByteRange(_rangeAsk, answer, static_cast<std::uint64_t>(answer.body.size()));
    sendBytes(answer);
  }

  // The answer's clock starts; a request queued behind it unread makes it one of a run of pipelined ones,
  // which gives way to a newcomer from a lighter source and, past the bound, is the connection's last.
  void startAnswer(std::int64_t timeoutMs) {
    error_code ignored;
    const bool queuedBehind = _buffer.size() > 0 || socket().available(ignored) > 0;
    _pipelined = queuedBehind ? _pipelined + 1 : 0;
    if (_pipelined >= _setup->pacing.pipelinedRequestsMax) _keepAlive = false;
    setYield(queuedBehind ? Yield::lagging : Yield::never);
    const std::int64_t now = core().nowMs();
    _answering = true;
    _answerEndMs = now + timeoutMs;
    startWindow(now);
  }

  void startWindow(std::int64_t now) {
    _windowBytes = 0;
    setDeadlineAt(std::min(_answerEndMs, now + _setup->pacing.sendRateWindowMs));
  }

  // Writes what the serializer holds a piece at a time, each piece counting toward the window; `then` runs
  // once it is done or wants the next buffer.
  template <class Serializer>
  void writeSome(Serializer& serializer, std::function<void()> then) {
    http::async_write_some(socket(), serializer,
                           [self = self(), &serializer, then = std::move(then)](error_code error, std::size_t written) mutable {
                             self->_windowBytes += written;
                             if (error == http::error::need_buffer || (!error && serializer.is_done())) return then();
                             if (error) return self->close();
                             self->writeSome(serializer, std::move(then));
                           });
  }

  // By the descriptor, not its offset: duplicates of one open file share the offset.
  static std::uint64_t fileSize(std::FILE* file) {
    struct stat status {};
    if (::fstat(::fileno(file), &status) != 0) return 0;
    return static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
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
    std::optional<http::response_serializer<http::span_body<const char>>> serializer;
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
    _bytes->serializer.emplace(_bytes->response);
    writeSome(*_bytes->serializer, [this] {
      _bytes.reset();
      afterAnswer();
    });
  }

  // A small body is read first and sent as bytes, with its head in the same write. The file ending before
  // the window did closes the connection, as it does when streamed.
  void sendFileRead(HttpAnswer answer, std::FILE* file, HttpBodyWindow window) {
    std::optional<QByteArray> body = readWindow(::fileno(file), window);
    if (!body) return close();
    answer.filePath.reset();
    answer.openFile.reset();
    answer.body = std::move(*body);
    sendBytes(answer);
  }

  // At the window's offset, not the descriptor's: duplicates of one open file share theirs.
  static std::optional<QByteArray> readWindow(int fd, HttpBodyWindow window) {
    QByteArray body(static_cast<qsizetype>(window.length), Qt::Uninitialized);
    std::uint64_t done = 0;
    while (done < window.length) {
      const ssize_t got = ::pread(fd, body.data() + done, window.length - done, static_cast<off_t>(window.first + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return std::nullopt;
      done += static_cast<std::uint64_t>(got);
    }
    return body;
  }

  void sendFile(const HttpAnswer& answer, FileHandle file, HttpBodyWindow window) {
    if (_headOnly) return sendBytes(answer, window.length);
    _file = std::make_unique<FileSend>();
    _file->file = std::move(file);
    _file->offset = static_cast<off_t>(window.first);
    _file->left = window.length;
    fillHead(_file->response, answer);
    _file->response.content_length(window.length);
    _file->response.body().data = nullptr;
    _file->response.body().more = false;
    _file->serializer.emplace(_file->response);
    http::async_write_header(socket(), *_file->serializer, [self = self()](error_code error, std::size_t written) {
      if (error) return self->close();
      self->_windowBytes += written;
      self->writeFileBody();
    });
  }

  // The body goes from the file to the socket in the kernel (sendfile), at most a chunk a turn, so that
  // a fast reader of a large file leaves the other connections their turns; at an explicit offset, since
  // duplicates of one open file share theirs. The file ending before the window did closes the connection.
  void writeFileBody() {
    if (_file->left == 0) {
      _file.reset();
      return afterAnswer();
    }
    if (!socket().native_non_blocking()) {
      error_code error;
      socket().native_non_blocking(true, error);
      if (error) return close();
    }
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(_file->left, kFileChunkBytes));
    const ssize_t sent = quietSendfile(socket().native_handle(), ::fileno(_file->file.get()), &_file->offset, wanted);
    if (sent > 0) {
      _file->left -= static_cast<std::uint64_t>(sent);
      _windowBytes += static_cast<std::uint64_t>(sent);
      if (_file->left == 0) return writeFileBody();
    } else if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      return close();
    }
    socket().async_wait(tcp::socket::wait_write, [self = self()](error_code waited) {
      if (waited) return self->close();
      self->writeFileBody();
    });
  }

  void afterAnswer() {
    _answering = false;
    if (_keepAlive) return readHead();
    error_code ignored;
    socket().shutdown(tcp::socket::shutdown_send, ignored);
    setDeadlineIn(kLingerMs);
    finish();
    drain();
  }

  void drain() {
    socket().async_read_some(boost::asio::buffer(_scratch), [self = self()](error_code error, std::size_t) {
      if (error) return self->close();
      self->drain();
    });
  }

  std::shared_ptr<const HttpSetup> _setup;
  beast::flat_buffer _buffer{4 * kHeadMaxBytes};
  std::optional<http::request_parser<http::empty_body>> _parser;
  unsigned _version = 11;
  bool _keepAlive = false;
  bool _headOnly = false;
  HttpRangeAsk _rangeAsk;
  int _served = 0;
  int _pipelined = 0;  // answers in a row with a request queued behind them
  bool _answering = false;
  std::int64_t _answerEndMs = 0;
  std::uint64_t _windowBytes = 0;  // sent in the current window
  std::unique_ptr<BytesSend> _bytes;
  std::unique_ptr<FileSend> _file;
  std::array<char, 4096> _scratch{};
  std::optional<Reached> _reached;
};

}  // namespace

std::expected<std::unique_ptr<HttpListener>, QString> HttpListener::bind(const QHostAddress& address, quint16 port,
                                                                        HttpHandler handler,
                                                                        std::shared_ptr<const ServerClock> clock,
                                                                        ConnectionLimits limits, HttpPacing pacing) {
  auto listener = beast_listener::bindSessions<HttpSession>(
      address, port, limits, std::move(clock), std::make_shared<const HttpSetup>(HttpSetup{std::move(handler), pacing}));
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
