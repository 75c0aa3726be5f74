#include "service/ai_image/ai_image_data_url.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

QString dataUrlFromBytes(const QByteArray& bytes, const QString& mediaType) {
  QString text;
  const QByteArray encoded = bytes.toBase64();
  text.reserve(mediaType.size() + encoded.size() + 13);
  text += QStringLiteral("data:") + mediaType + QStringLiteral(";base64,") + QLatin1String(encoded);
  return text;
}

QCoro::Task<QString> dataUrlFromBytesAsync(QByteArray bytes, QString mediaType, QThreadPool* pool) {
  if (bytes.size() < kAiImageBackgroundEncodingBytes) co_return dataUrlFromBytes(bytes, mediaType);
  QFuture<QString> encoding = QtConcurrent::run(pool, [bytes, mediaType] { return dataUrlFromBytes(bytes, mediaType); });
  co_return co_await encoding;
}
