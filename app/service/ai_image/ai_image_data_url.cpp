#include "service/ai_image/ai_image_data_url.h"

#include <QThreadPool>

#include <algorithm>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

// One pass straight into the text: a 20 MB image would otherwise pass through three buffers of 27 MB and
// more (the Base64 bytes, their text form, the joined text).
QString dataUrlFromBytes(const QByteArray& bytes, const QString& mediaType) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const QString prefix = QStringLiteral("data:") + mediaType + QStringLiteral(";base64,");
  const qsizetype length = bytes.size();
  QString text(prefix.size() + (length + 2) / 3 * 4, Qt::Uninitialized);
  QChar* out = text.data();
  out = std::copy(prefix.cbegin(), prefix.cend(), out);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
  qsizetype i = 0;
  for (; i + 3 <= length; i += 3, out += 4) {
    const unsigned group = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
    out[0] = QLatin1Char(kAlphabet[group >> 18]);
    out[1] = QLatin1Char(kAlphabet[(group >> 12) & 63]);
    out[2] = QLatin1Char(kAlphabet[(group >> 6) & 63]);
    out[3] = QLatin1Char(kAlphabet[group & 63]);
  }
  if (i < length) {
    const bool two = i + 1 < length;
    const unsigned group = (unsigned(in[i]) << 16) | (two ? unsigned(in[i + 1]) << 8 : 0u);
    out[0] = QLatin1Char(kAlphabet[group >> 18]);
    out[1] = QLatin1Char(kAlphabet[(group >> 12) & 63]);
    out[2] = two ? QLatin1Char(kAlphabet[(group >> 6) & 63]) : QLatin1Char('=');
    out[3] = QLatin1Char('=');
  }
  return text;
}

QCoro::Task<QString> dataUrlFromBytesAsync(QByteArray bytes, QString mediaType, QThreadPool* pool) {
  if (bytes.size() < kAiImageBackgroundEncodingBytes) co_return dataUrlFromBytes(bytes, mediaType);
  QFuture<QString> encoding = QtConcurrent::run(pool, [bytes, mediaType] { return dataUrlFromBytes(bytes, mediaType); });
  co_return co_await encoding;
}
