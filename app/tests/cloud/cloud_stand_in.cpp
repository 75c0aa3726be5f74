/*
 * Controls the local Python process that plays the cloud service: it queues scripted answers
 * through the process's control requests and picks out of its recorded requests those sent to one
 * path.
 */
#include "cloud_stand_in.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "shared_stand_in.h"
#include "vexilo_test_paths.h"

CloudStandIn& CloudStandIn::shared() { return sharedStandIn<CloudStandIn>(); }

// Port 0 lets the system choose a free port, so test programs running side by side do not collide.
CloudStandIn::CloudStandIn()
    : PythonStandIn(QString::fromStdString(vexilo::test_path("VEXILO_CLOUD_STAND_IN")),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--test-control"),
                     QStringLiteral("--model-host"), QStringLiteral("http://127.0.0.1:9/models/")}) {}

void CloudStandIn::script(const QString& path, const QJsonArray& answers) {
  const QJsonObject script{{QStringLiteral("path"), path}, {QStringLiteral("answers"), answers}};
  control("POST", QStringLiteral("script"), QJsonDocument(script).toJson(QJsonDocument::Compact));
}

QJsonArray CloudStandIn::requestsTo(const QString& path) {
  QJsonArray matching;
  for (const QJsonValue& request : requests()) {
    // The whole path has to match; the query is a separate member and plays no part.
    if (request[QLatin1String("path")].toString() == path) matching.append(request);
  }
  return matching;
}
