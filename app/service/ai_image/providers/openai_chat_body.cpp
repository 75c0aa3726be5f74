#include "service/ai_image/providers/openai_chat_body.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <stdexcept>

#include "service/ai_image/ai_image_data_url.h"

namespace {

struct ChatBodyImage {
  QByteArrayView bytes;
  QByteArrayView mediaType;
};

QList<ChatBodyImage> chatBodyImages(const AiInpaintRequest& request) {
  QList<ChatBodyImage> images{{request.patch, "image/jpeg"}, {request.mask, "image/png"}};
  for (const AiInpaintReferenceInput& reference : request.references) images.append({reference.bytes, "image/jpeg"});
  return images;
}

// The whole body with every image URL left empty; the URLs are spliced in afterwards.
QJsonObject chatBodyShell(const AiInpaintRequest& request, qsizetype imageCount) {
  QJsonArray content{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), request.prompt}}};
  for (qsizetype i = 0; i < imageCount; ++i)
    content.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")},
                               {QStringLiteral("image_url"), QJsonObject{{QStringLiteral("url"), QString()}}}});
  QJsonObject body{{QStringLiteral("model"), aiImageModelPresetModelId(request.config.preset)},
                   {QStringLiteral("messages"),
                    QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), content}}}}};
  const QString imageSize = request.imageSize.value_or(QString()).trimmed();
  const QString aspectRatio = request.aspectRatio.value_or(QString()).trimmed();
  if (!imageSize.isEmpty() || !aspectRatio.isEmpty()) {
    QJsonObject imageConfig;
    if (!imageSize.isEmpty()) imageConfig.insert(QStringLiteral("imageSize"), imageSize);
    if (!aspectRatio.isEmpty()) imageConfig.insert(QStringLiteral("aspectRatio"), aspectRatio);
    body.insert(QStringLiteral("modalities"), QJsonArray{QStringLiteral("image"), QStringLiteral("text")});
    body.insert(QStringLiteral("generationConfig"),
                QJsonObject{{QStringLiteral("responseModalities"), QJsonArray{QStringLiteral("IMAGE"), QStringLiteral("TEXT")}},
                            {QStringLiteral("imageConfig"), imageConfig}});
  }
  return body;
}

bool chatBodyHasWorkerSizedImage(const AiInpaintRequest& request) {
  return std::ranges::any_of(chatBodyImages(request),
                             [](const ChatBodyImage& image) { return image.bytes.size() >= kAiImageBackgroundEncodingBytes; });
}

}  // namespace

QByteArray openAiChatRequestBody(const AiInpaintRequest& request) {
  const QList<ChatBodyImage> images = chatBodyImages(request);
  const QByteArray shell = QJsonDocument(chatBodyShell(request, images.size())).toJson(QJsonDocument::Compact);
  // In compact JSON this run of unescaped quotes can only be an empty "url" member, never text inside a string.
  static constexpr QByteArrayView kEmptyUrl = R"("url":"")";
  qsizetype length = shell.size();
  for (const ChatBodyImage& image : images) length += dataUrlLength(image.bytes.size(), image.mediaType.size());
  QByteArray body(length, Qt::Uninitialized);
  char* out = body.data();
  qsizetype copied = 0;
  for (const ChatBodyImage& image : images) {
    const qsizetype found = shell.indexOf(kEmptyUrl, copied);
    if (found < 0) throw std::logic_error("the chat body has fewer image URLs than images");
    const qsizetype valueAt = found + kEmptyUrl.size() - 1;  // between the empty value's quotes
    out = std::copy(shell.cbegin() + copied, shell.cbegin() + valueAt, out);
    out = writeDataUrl(image.bytes, image.mediaType, out);
    copied = valueAt;
  }
  std::copy(shell.cbegin() + copied, shell.cend(), out);
  return body;
}

QCoro::Task<QByteArray> openAiChatRequestBodyAsync(AiInpaintRequest request, QThreadPool* pool) {
  if (!chatBodyHasWorkerSizedImage(request)) co_return openAiChatRequestBody(request);
  QFuture<QByteArray> building = QtConcurrent::run(pool, [request = std::move(request)] { return openAiChatRequestBody(request); });
  co_return co_await building;
}
