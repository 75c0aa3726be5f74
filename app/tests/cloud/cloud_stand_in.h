// The local stand-in of the cloud service (tools/cloud_stand_in.py), one process per test program with
// its test control on. Tests script its next answers per path and read the requests it received.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <memory>

class CloudStandIn {
 public:
  // The program's one stand-in, started on first use on a free port; stopped when the tests end.
  static CloudStandIn& shared();

  CloudStandIn();
  ~CloudStandIn();

  QString baseUrl() const { return _baseUrl; }
  // Forgets scripted answers and received requests, and lets go of unanswered requests.
  void reset();
  // The next requests to the path get these answers in order: {"status", "json"}, {"status", "raw"},
  // {"drop": true} (connection closed without status) or {"hang": true} (never answered).
  void script(const QString& path, const QJsonArray& answers);
  // Every request received since the last reset: method, path, query, headers (lower-case), contentType,
  // body.
  QJsonArray requests();
  QJsonArray requestsTo(const QString& path);

 private:
  QJsonValue control(const QByteArray& method, const QString& path, const QByteArray& body = {});

  std::unique_ptr<QProcess> _process;
  QString _baseUrl;
};
