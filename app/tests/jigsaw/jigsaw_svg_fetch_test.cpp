// SVG downloads: only http and https, a body cap, strict UTF-8, and the body read whatever the status. A local
// server stands in for the template host.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "jigsaw/service/jigsaw_svg_fetch.h"
#include "run_until_done.h"

namespace {

using test_support::runUntilDone;

// Answers every request with one fixed response.
class OneAnswerServer {
 public:
  // listen is given no port, so the system picks a free one and url() has a usable address only
  // after this constructor. Requests are answered from the event loop, so the test must keep that
  // loop running while it waits for the fetch.
  explicit OneAnswerServer(QByteArray response) : _response(std::move(response)) {
    _server.listen(QHostAddress::LocalHost);
    QObject::connect(&_server, &QTcpServer::newConnection, [this] {
      QTcpSocket* socket = _server.nextPendingConnection();
      // The socket is also the context object, so the connection ends with the socket.
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        socket->readAll();
        socket->write(_response);
        // disconnectFromHost closes after the pending bytes are written, so the response is not
        // cut off.
        socket->disconnectFromHost();
      });
    });
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/t.svg").arg(_server.serverPort()); }

 private:
  QByteArray _response;
  QTcpServer _server;
};

// Content-Length counts the bytes of the encoded body and not its characters: 春 counts as 3.
QByteArray response(const QByteArray& status, const QByteArray& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: image/svg+xml\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(JigsawSvgFetch, OnlyHttpAndHttpsAddressesWithAHostAreUsed) {
  for (const char* refused : {"file:///etc/passwd", "ftp://h/a.svg", "data:image/svg+xml,<svg/>", "", "/local/a.svg",
                              "http://", "javascript:alert(1)"}) {
    EXPECT_FALSE(jigsawSvgAddress(refused).has_value()) << refused;
    EXPECT_FALSE(runUntilDone(fetchJigsawSvgText(refused)).has_value()) << refused;
  }
  // The scheme is matched whatever its case, and a port or query is accepted. Just the address is
  // examined here, so nothing is requested.
  for (const char* used : {"http://h/a.svg", "HTTPS://h.example:8443/a.svg?x=1"})
    EXPECT_TRUE(jigsawSvgAddress(used).has_value()) << used;
}

TEST(JigsawSvgFetch, BodiesAreDecodedStrictlyAndCappedWhateverTheStatus) {
  struct Case {
    const char* name;
    QByteArray status, body;
    std::optional<QString> text;
  };
  // In the malformed body, C3 opens a two-byte character but 28 cannot continue one, and the text
  // is refused instead of getting a replacement character. The last body has 5000 bytes against
  // the cap of 4096 passed below.
  const QList<Case> cases = {
      {"a template", "200 OK", "<svg>春</svg>", QStringLiteral("<svg>春</svg>")},
      {"an error status keeps its body", "404 Not Found", "<svg/>", QStringLiteral("<svg/>")},
      {"malformed UTF-8", "200 OK", QByteArray("<svg>\xC3\x28</svg>"), std::nullopt},
      {"a body over the cap", "200 OK", QByteArray(5000, 'a'), std::nullopt},
  };
  for (const Case& c : cases) {
    OneAnswerServer server(response(c.status, c.body));
    const auto fetched = runUntilDone(fetchJigsawSvgText(server.url(), 4096));
    EXPECT_EQ(fetched.has_value(), c.text.has_value()) << c.name;
    if (fetched && c.text) {
      EXPECT_EQ(*fetched, *c.text) << c.name;
    }
  }
}

}  // namespace
