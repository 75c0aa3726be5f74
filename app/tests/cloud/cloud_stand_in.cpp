#include "cloud_stand_in.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include <stdexcept>

#include "run_until_done.h"
#include "vexilo_test_paths.h"

namespace {

// Owned by GoogleTest, so the process ends inside the test run, while the application object lives.
class StandInEnvironment final : public testing::Environment {
 public:
  CloudStandIn& standIn() {
    if (!_standIn) _standIn = std::make_unique<CloudStandIn>();
    return *_standIn;
  }
  void TearDown() override { _standIn.reset(); }

 private:
  std::unique_ptr<CloudStandIn> _standIn;
};

StandInEnvironment* const environment =
    static_cast<StandInEnvironment*>(testing::AddGlobalTestEnvironment(new StandInEnvironment));

QCoro::Task<QByteArray> exchange(QNetworkAccessManager& manager, QByteArray method, QUrl url, QByteArray body) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
  if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
  if (reply->error() != QNetworkReply::NoError) throw std::runtime_error(reply->errorString().toStdString());
  co_return reply->readAll();
}

}  // namespace

CloudStandIn& CloudStandIn::shared() { return environment->standIn(); }

CloudStandIn::CloudStandIn() : _process(std::make_unique<QProcess>()) {
  _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  _process->start(QStringLiteral(VEXILO_PYTHON3),
                  {QString::fromStdString(vexilo::test_path("VEXILO_CLOUD_STAND_IN")), QStringLiteral("--port"), QStringLiteral("0"),
                   QStringLiteral("--test-control"), QStringLiteral("--model-host"), QStringLiteral("http://127.0.0.1:9/models/")});
  // The first line names the address; waiting for it is waiting for the process, not for time.
  while (!_process->canReadLine()) {
    if (!_process->waitForReadyRead(-1)) throw std::runtime_error("the cloud stand-in did not start");
  }
  const QString line = QString::fromUtf8(_process->readLine()).trimmed();
  _baseUrl = line.section(u' ', -1);
  if (!_baseUrl.startsWith(QLatin1String("http://"))) throw std::runtime_error("unexpected stand-in output: " + line.toStdString());
}

CloudStandIn::~CloudStandIn() {
  _process->terminate();
  _process->waitForFinished(-1);
}

QJsonValue CloudStandIn::control(const QByteArray& method, const QString& path, const QByteArray& body) {
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  const QByteArray answer =
      test_support::runUntilDone(exchange(manager, method, QUrl(_baseUrl + QStringLiteral("/__control/") + path), body));
  const QJsonDocument document = QJsonDocument::fromJson(answer);
  return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

void CloudStandIn::reset() { control("POST", QStringLiteral("reset")); }

void CloudStandIn::script(const QString& path, const QJsonArray& answers) {
  const QJsonObject script{{QStringLiteral("path"), path}, {QStringLiteral("answers"), answers}};
  control("POST", QStringLiteral("script"), QJsonDocument(script).toJson(QJsonDocument::Compact));
}

QJsonArray CloudStandIn::requests() { return control("GET", QStringLiteral("requests")).toArray(); }

QJsonArray CloudStandIn::requestsTo(const QString& path) {
  QJsonArray matching;
  for (const QJsonValue& request : requests()) {
    if (request[QLatin1String("path")].toString() == path) matching.append(request);
  }
  return matching;
}
