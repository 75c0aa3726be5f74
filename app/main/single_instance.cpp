/*
 * Keeps one instance per socket path and carries a later start's arguments to the first. acquire()
 * tries the hand-over first and listens only when nobody answers; on the listening side a
 * connection's bytes are collected until the sender disconnects, then parsed and emitted as
 * activationRequested. release() and retake() let the holder give up the path and claim it again.
 */
#include "main/single_instance.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// Connecting to a listening local socket completes in the kernel; the bound only guards a hung peer.
constexpr int kHandOverWaitMs = 2000;

void deliverMessage(SingleInstanceLock& lock, const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(bytes).trimmed().toUtf8(), &error);
  // Input that isn't a JSON array is logged and dropped, so no activation is signalled; an empty
  // array still signals, with an empty list.
  if (error.error != QJsonParseError::NoError || !document.isArray()) {
    qWarning().noquote() << "单实例消息无法解析:" << QString::fromUtf8(bytes);
    return;
  }
  QStringList arguments;
  for (const QJsonValue& value : document.array()) arguments.append(value.toVariant().toString());
  Q_EMIT lock.activationRequested(arguments);
}

}  // namespace

QString SingleInstanceLock::defaultSocketPath() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty() || !QDir().mkpath(documents)) return {};
  return QDir(documents).filePath(QString::fromLatin1(kSingleInstanceSocketName));
}

SingleInstanceLock::SingleInstanceLock(QString socketPath, QObject* parent)
    : QObject(parent), _socketPath(std::move(socketPath)) {}

SingleInstanceLock::~SingleInstanceLock() = default;

std::expected<SingleInstanceLock::Outcome, QString> SingleInstanceLock::acquire(const QStringList& arguments) {
  // An existing file alone doesn't prove a running instance, so a connection decides. A dead one's
  // file must go before listen(), which on Unix fails while the path is taken.
  if (QFile::exists(_socketPath)) {
    if (handOver(arguments)) return Outcome::HandedOver;
    QFile::remove(_socketPath);  // left by an instance that died
  }
  auto listening = listen();
  if (!listening) return std::unexpected(listening.error());
  return Outcome::Acquired;
}

bool SingleInstanceLock::handOver(const QStringList& arguments) {
  QLocalSocket socket;
  socket.connectToServer(_socketPath);
  if (!socket.waitForConnected(kHandOverWaitMs)) return false;
  QByteArray message = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
  message.append('\n');
  socket.write(message);
  socket.flush();
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kHandOverWaitMs)) {
  }
  socket.disconnectFromServer();
  return true;
}

std::expected<void, QString> SingleInstanceLock::listen() {
  if (_socketPath.isEmpty()) return std::unexpected(QStringLiteral("%1: no documents folder").arg(kSocketCreateError));
  auto server = std::make_unique<QLocalServer>();
  if (!server->listen(_socketPath))
    return std::unexpected(QStringLiteral("%1: %2").arg(kSocketCreateError, server->errorString()));
  // Kept only after listening succeeded, so a failed attempt leaves isListening() as it was.
  _server = std::move(server);
  connect(_server.get(), &QLocalServer::newConnection, this, &SingleInstanceLock::acceptConnections);
  return {};
}

void SingleInstanceLock::acceptConnections() {
  while (QLocalSocket* socket = _server->nextPendingConnection()) {
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [socket, received] { received->append(socket->readAll()); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, received] {
      // Disconnecting marks the end of the message, not the line break, which is trimmed before
      // parsing.
      received->append(socket->readAll());
      deliverMessage(*this, *received);
      socket->deleteLater();
    });
  }
}

// Removes the file even when no server is held, so it is for the process that owns the path.
void SingleInstanceLock::release() {
  if (_server) _server->close();
  _server.reset();
  QFile::remove(_socketPath);
}

// Doesn't look for a running instance as acquire() does: if another process has bound the path
// meanwhile, the listen error comes back.
std::expected<void, QString> SingleInstanceLock::retake() {
  if (isListening()) return {};
  return listen();
}
