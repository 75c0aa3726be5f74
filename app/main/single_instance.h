// One running instance per user: the first instance listens on the Unix-domain socket file "socket" in the
// user's documents folder; a later one hands its arguments over (one JSON array and a line break) and quits.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <memory>

#include "app_export.h"

inline constexpr char kSingleInstanceSocketName[] = "socket";
inline constexpr char kSocketCreateError[] = "Socket create error";

class APP_EXPORT SingleInstanceLock : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { Acquired, HandedOver };

  // The socket file in the documents folder, which is created when missing; empty when the system names
  // no documents folder or it cannot be created.
  static QString defaultSocketPath();

  explicit SingleInstanceLock(QString socketPath, QObject* parent = nullptr);
  ~SingleInstanceLock() override;

  // HandedOver: a running instance took the arguments, this process should exit with status 0. Acquired:
  // this process listens now (a stale file left by a crash is deleted first). The error begins with
  // "Socket create error" when the socket cannot be bound.
  std::expected<Outcome, QString> acquire(const QStringList& arguments);
  // Stops listening and deletes the socket file (a restart hands the lock to the new process).
  void release();
  // Listens again after a release.
  std::expected<void, QString> retake();

  bool isListening() const { return _server != nullptr && _server->isListening(); }
  const QString& socketPath() const { return _socketPath; }

 Q_SIGNALS:
  // A later instance started with these arguments.
  void activationRequested(const QStringList& arguments);

 private:
  bool handOver(const QStringList& arguments);
  std::expected<void, QString> listen();
  void acceptConnections();

  QString _socketPath;
  std::unique_ptr<QLocalServer> _server;
};
