// The local stand-in of an image service (tools/ai_image_stand_in.py), one process per test program with
// its test control on. Tests script the next answers of an endpoint and read the requests it received.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <memory>

// Starts a stand-in script with Debian's python and returns the origin it prints as the last word of its
// first line. Throws when it does not start.
QString startPythonStandIn(QProcess& process, const QString& script, const QStringList& arguments);

class AiImageStandIn {
 public:
  // The program's one stand-in, started on first use on a free port; stopped when the tests end.
  static AiImageStandIn& shared();

  AiImageStandIn();
  ~AiImageStandIn();

  // "http://127.0.0.1:PORT".
  QString origin() const { return _origin; }
  quint16 port() const;
  void reset();
  // The next requests to "images/edits" or "chat/completions" get these answers in order.
  void script(const QString& endpoint, const QJsonArray& answers);
  QJsonArray requests();

 private:
  QJsonValue control(const QByteArray& method, const QString& path, const QByteArray& body = {});

  std::unique_ptr<QProcess> _process;
  QString _origin;
};
