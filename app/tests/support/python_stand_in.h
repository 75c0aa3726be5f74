// A local stand-in service written in Python (tools/*_stand_in.py), run with Debian's python as a child
// process for tests and benchmarks. Its first line names the address it listens on; with --test-control it
// also answers "/__control/..." requests that script its answers and report what it received.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>

class PythonStandIn {
 public:
  // Starts SCRIPT with ARGUMENTS and waits for its first line. Throws when it does not start.
  PythonStandIn(const QString& script, const QStringList& arguments);
  ~PythonStandIn();
  PythonStandIn(const PythonStandIn&) = delete;
  PythonStandIn& operator=(const PythonStandIn&) = delete;

  // "http://127.0.0.1:PORT".
  const QString& origin() const { return _origin; }
  quint16 port() const;

  // Forgets scripted answers and received requests, and lets go of unanswered requests.
  void reset();
  // Every request received since the last reset.
  QJsonArray requests();

 protected:
  // METHOD on "/__control/PATH", answered with JSON.
  QJsonValue control(const QByteArray& method, const QString& path, const QByteArray& body = {});

 private:
  QProcess _process;
  QString _origin;
};
