/*
 * Checks the address, downloads the body with a size limit and decodes it as text; the first step
 * that fails ends the chain with its message. The limit is watched while data arrives and checked
 * again on the finished body.
 */
#include "jigsaw/service/jigsaw_svg_fetch.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <qcoro/qcoronetworkreply.h>

#include <memory>

#include "utils/vexilo_http_overrides.h"

std::expected<QUrl, QString> jigsawSvgAddress(const QString& url) {
  // Strict mode rejects malformed addresses instead of repairing them.
  const QUrl address(url.trimmed(), QUrl::StrictMode);
  const QString scheme = address.scheme().toLower();
  if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      address.host().isEmpty())
    return std::unexpected(QStringLiteral("SVG 模板地址不可用: %1").arg(url));
  return address;
}

// A plain QString::fromUtf8 would put replacement characters in place of bad bytes; the decoder's
// error flag lets the text be refused.
std::expected<QString, QString> decodeStrictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder(bytes);
  if (decoder.hasError()) return std::unexpected(QStringLiteral("SVG 模板不是有效的 UTF-8"));
  return text;
}

// The URL is taken by value because a coroutine may outlive the caller's string.
QCoro::Task<std::expected<QString, QString>> fetchJigsawSvgText(QString url, qint64 maxBytes, int timeoutMs) {
  const auto address = jigsawSvgAddress(url);
  if (!address) co_return std::unexpected(address.error());
  // Declared before the reply so that it is destroyed after it: the manager is the reply's parent
  // and would otherwise delete it first.
  const std::unique_ptr<QNetworkAccessManager> client = VexiloHttpOverrides::createHttpClient();
  QNetworkRequest request(*address);
  request.setTransferTimeout(timeoutMs);
  // A redirect may not leave http and https either.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  const std::unique_ptr<QNetworkReply> reply(client->get(request));
  bool tooLarge = false;
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                   [&tooLarge, maxBytes, raw = reply.get()](qint64 received, qint64 total) {
                     // The announced total can stop the download at once. It is -1 when the server
                     // gives no length, and then the received count decides.
                     if (received > maxBytes || total > maxBytes) {
                       tooLarge = true;
                       raw->abort();
                     }
                   });
  co_await qCoro(reply.get()).waitForFinished();
  // Tested before the network error, because abort also sets one and its text would hide the real
  // reason.
  if (tooLarge) co_return std::unexpected(QStringLiteral("SVG 模板超过 %1 字节").arg(maxBytes));
  // A status error still carries the body the server sent; transport and protocol errors carry none.
  const int error = reply->error();
  // A 404 is ContentNotFoundError, which lies between the two ranges, so its body goes on to be
  // decoded. A timeout is OperationCanceledError and ends here.
  if ((error > 0 && error < QNetworkReply::ContentAccessDenied) ||
      (error >= QNetworkReply::ProtocolUnknownError && error < QNetworkReply::InternalServerError))
    co_return std::unexpected(reply->errorString());
  const QByteArray body = reply->readAll();
  // This check does not depend on the progress signals. A body of exactly maxBytes passes.
  if (body.size() > maxBytes) co_return std::unexpected(QStringLiteral("SVG 模板超过 %1 字节").arg(maxBytes));
  co_return decodeStrictUtf8(body);
}
