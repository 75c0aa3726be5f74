// The local stand-in of the cloud service (tools/cloud_stand_in.py), one process per test program with
// its test control on. Tests script its next answers per path and read the requests it received.
#pragma once

#include <QJsonArray>
#include <QString>

#include "python_stand_in.h"

class CloudStandIn : public PythonStandIn {
 public:
  // The program's one stand-in, started on first use on a free port; stopped when the tests end.
  static CloudStandIn& shared();

  CloudStandIn();

  const QString& baseUrl() const { return origin(); }
  // The next requests to the path get these answers in order: {"status", "json"}, {"status", "raw"},
  // {"drop": true} (connection closed without status) or {"hang": true} (never answered).
  void script(const QString& path, const QJsonArray& answers);
  // The requests received since the last reset (method, path, query, headers in lower case, contentType,
  // body) that went to PATH.
  QJsonArray requestsTo(const QString& path);
};
