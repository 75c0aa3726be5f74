/*
 * Starts a script as a child process, learns its address from the first line it prints and then
 * talks to it over HTTP. The constructor returns only once the address is stored, because the port
 * and the control requests are derived from it.
 */
#include "python_stand_in.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrl>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

#include "run_until_done.h"

namespace {

// Method, URL and body are taken by value so that they live in the coroutine across the wait; the
// manager is a reference and must outlive the task.
QCoro::Task<QByteArray> controlExchange(QNetworkAccessManager& manager, QByteArray method, QUrl url, QByteArray body) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
  // A reply that has already finished does not emit the signal again, so waiting for it would
  // never end.
  if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
  if (reply->error() != QNetworkReply::NoError) throw std::runtime_error(reply->errorString().toStdString());
  co_return reply->readAll();
}

}  // namespace

PythonStandIn::PythonStandIn(const QString& script, const QStringList& arguments) {
  _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  _process.start(QStringLiteral(VEXILO_PYTHON3), QStringList{script} + arguments);
  // Waiting for the first line is waiting for the process, not for time.
  while (!_process.canReadLine()) {
    // A false return means that the process ended or never ran, and leaves the loop that would
    // otherwise spin.
    if (!_process.waitForReadyRead(-1)) throw std::runtime_error("the stand-in did not start: " + script.toStdString());
  }
  const QString line = QString::fromUtf8(_process.readLine()).trimmed();
  _origin = line.section(u' ', -1);
  if (!_origin.startsWith(QLatin1String("http://")))
    throw std::runtime_error("unexpected stand-in output: " + line.toStdString());
}

PythonStandIn::~PythonStandIn() {
  _process.terminate();
  _process.waitForFinished(-1);
}

quint16 PythonStandIn::port() const { return static_cast<quint16>(QUrl(_origin).port()); }

QJsonValue PythonStandIn::control(const QByteArray& method, const QString& path, const QByteArray& body) {
  QNetworkAccessManager manager;
  manager.setProxy(QNetworkProxy::NoProxy);
  const QByteArray answer = test_support::runUntilDone(
      controlExchange(manager, method, QUrl(_origin + QStringLiteral("/__control/") + path), body));
  const QJsonDocument document = QJsonDocument::fromJson(answer);
  // An answer that is empty or not JSON comes back as an empty object.
  return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

void PythonStandIn::reset() { control("POST", QStringLiteral("reset")); }

QJsonArray PythonStandIn::requests() { return control("GET", QStringLiteral("requests")).toArray(); }
