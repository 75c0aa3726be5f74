#include "ai_image/ai_image_stand_in.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrl>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include <stdexcept>

#include "run_until_done.h"
#include "vexilo_test_paths.h"

namespace {

// Owned by GoogleTest, so the process ends inside the test run, while the application object lives.
class AiImageStandInEnvironment final : public testing::Environment {
 public:
  AiImageStandIn& standIn() {
    if (!_standIn) _standIn = std::make_unique<AiImageStandIn>();
    return *_standIn;
  }
  void TearDown() override { _standIn.reset(); }

 private:
  std::unique_ptr<AiImageStandIn> _standIn;
};

AiImageStandInEnvironment* const aiImageStandInEnvironment =
    static_cast<AiImageStandInEnvironment*>(testing::AddGlobalTestEnvironment(new AiImageStandInEnvironment));

QCoro::Task<QByteArray> controlExchange(QNetworkAccessManager& manager, QByteArray method, QUrl url, QByteArray body) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
  if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
  if (reply->error() != QNetworkReply::NoError) throw std::runtime_error(reply->errorString().toStdString());
  co_return reply->readAll();
}

}  // namespace

AiImageStandIn& AiImageStandIn::shared() { return aiImageStandInEnvironment->standIn(); }

QString startPythonStandIn(QProcess& process, const QString& script, const QStringList& arguments) {
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QStringLiteral(VEXILO_PYTHON3), QStringList{script} + arguments);
  // The first line names the address; waiting for it is waiting for the process, not for time.
  while (!process.canReadLine()) {
    if (!process.waitForReadyRead(-1)) throw std::runtime_error("the stand-in did not start: " + script.toStdString());
  }
  const QString line = QString::fromUtf8(process.readLine()).trimmed();
  const QString origin = line.section(u' ', -1);
  if (!origin.startsWith(QLatin1String("http://"))) throw std::runtime_error("unexpected stand-in output: " + line.toStdString());
  return origin;
}

AiImageStandIn::AiImageStandIn() : _process(std::make_unique<QProcess>()) {
  _origin = startPythonStandIn(*_process, QString::fromStdString(vexilo::test_path("VEXILO_AI_IMAGE_STAND_IN")),
                               {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--test-control")});
}

AiImageStandIn::~AiImageStandIn() {
  _process->terminate();
  _process->waitForFinished(-1);
}

quint16 AiImageStandIn::port() const { return static_cast<quint16>(QUrl(_origin).port()); }

QJsonValue AiImageStandIn::control(const QByteArray& method, const QString& path, const QByteArray& body) {
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  const QByteArray answer = test_support::runUntilDone(
      controlExchange(manager, method, QUrl(_origin + QStringLiteral("/__control/") + path), body));
  const QJsonDocument document = QJsonDocument::fromJson(answer);
  return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

void AiImageStandIn::reset() { control("POST", QStringLiteral("reset")); }

void AiImageStandIn::script(const QString& endpoint, const QJsonArray& answers) {
  const QJsonObject script{{QStringLiteral("endpoint"), endpoint}, {QStringLiteral("answers"), answers}};
  control("POST", QStringLiteral("script"), QJsonDocument(script).toJson(QJsonDocument::Compact));
}

QJsonArray AiImageStandIn::requests() { return control("GET", QStringLiteral("requests")).toArray(); }
