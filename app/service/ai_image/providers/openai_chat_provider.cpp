#include "service/ai_image/providers/openai_chat_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <exception>

#include "service/ai_image/ai_image_api_errors.h"
#include "service/ai_image/ai_image_http_exchange.h"
#include "service/ai_image/ai_inpaint_logger.h"
#include "service/ai_image/providers/openai_chat_body.h"
#include "utils/app_clock.h"

namespace {

constexpr AiImageHttpTimeouts kChatTimeouts{120'000, 0, 0};

QString chatBodyPreview(const AiImageResponseBody& body) {
  if (const auto* text = std::get_if<QString>(&body)) return aiImageBodyPreview(*text);
  if (const auto* json = std::get_if<QJsonValue>(&body)) {
    const QJsonDocument document = json->isObject() ? QJsonDocument(json->toObject()) : QJsonDocument(json->toArray());
    return aiImageBodyPreview(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
  }
  return QStringLiteral("(null)");
}

}  // namespace

// Named, not anonymous: the coroutine's frame holds it (GCC's -Wsubobject-linkage in unity batches).
namespace ai_image_chat_detail {

// The image of a successful answer, found on a worker: the answer of a large image is tens of megabytes of
// JSON. A Base64 failure is carried back to be raised on the caller's thread.
struct ChatAnswerImage {
  AiImageResponseBody body;
  std::optional<QByteArray> image;
  std::exception_ptr failure;
};

ChatAnswerImage readChatAnswer(const QByteArray& bytes) {
  ChatAnswerImage answer{aiImageAnswerBody(bytes), std::nullopt, nullptr};
  try {
    answer.image = parseAiImageResponse(answer.body);
  } catch (const AiImageBase64Error&) {
    answer.failure = std::current_exception();
  }
  return answer;
}

}  // namespace ai_image_chat_detail

OpenAiChatProvider::OpenAiChatProvider(AiImageProviderContext context) : _context(std::move(context)) {}

OpenAiChatProvider::~OpenAiChatProvider() = default;

QCoro::Task<QByteArray> OpenAiChatProvider::editRegion(AiInpaintRequest request) {
  const QString baseUrl = request.config.normalizedBaseUrl();
  if (baseUrl.isEmpty()) throw AiImageApiException(QStringLiteral("Base URL 未配置"));
  const QString url = baseUrl + QStringLiteral("/chat/completions");
  AiInpaintLog::step(QStringLiteral("HTTP 请求"),
                     QStringLiteral("POST %1 model=%2 patch=%3 mask=%4 imageSize=%5 aspect=%6 promptLen=%7")
                         .arg(url, aiImageModelPresetModelId(request.config.preset), AiInpaintLog::sizeOf(request.patch.size()),
                              AiInpaintLog::sizeOf(request.mask.size()), request.imageSize.value_or(QStringLiteral("default")),
                              request.aspectRatio.value_or(QStringLiteral("auto")))
                         .arg(request.prompt.size()));
  const qint64 startedMs = _context.clock->monotonicMs();
  // The body holds the images' data URLs: built as bytes on a worker, the interface never touches them.
  QCoro::Task<QByteArray> building = openAiChatRequestBodyAsync(request, _context.encodingPool);
  const QByteArray payload = co_await building;
  QNetworkRequest networkRequest{QUrl(url)};
  networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  networkRequest.setRawHeader("Authorization", "Bearer " + request.config.apiKey.trimmed().toUtf8());
  if (!_client) _client = _context.createHttpClient();
  QCoro::Task<AiImageHttpAnswer> posting = postAiImageRequest(*_client, networkRequest, payload, *_context.clock, kChatTimeouts);
  const AiImageHttpAnswer answer = co_await posting;
  const qint64 elapsedMs = _context.clock->monotonicMs() - startedMs;
  const QByteArray answerBytes = answer.status ? answer.body : QByteArray();
  QFuture<ai_image_chat_detail::ChatAnswerImage> reading =
      QtConcurrent::run(_context.encodingPool, [answerBytes] { return ai_image_chat_detail::readChatAnswer(answerBytes); });
  const ai_image_chat_detail::ChatAnswerImage read = co_await reading;
  const AiImageResponseBody decoded = answer.status ? read.body : AiImageResponseBody(std::monostate{});
  const std::optional<AiImageApiProvider> provider =
      AiImageApiProviderExt::resolve(request.config.preset, baseUrl, *_context.remoteConfig, _context.hosts);
  const QString status = answer.status ? QString::number(*answer.status) : QString();
  if (answer.status && *answer.status >= 200 && *answer.status <= 299) {
    // A malformed Base64 image reaches the caller as the decoder's error.
    if (read.failure) std::rethrow_exception(read.failure);
    const std::optional<QByteArray> image = read.image;
    if (image && !image->isEmpty()) {
      AiInpaintLog::step(QStringLiteral("HTTP 响应"), QStringLiteral("status=%1 image=%2").arg(status, AiInpaintLog::sizeOf(image->size())),
                         elapsedMs);
      co_return *image;
    }
    AiInpaintLog::step(QStringLiteral("HTTP 响应"), QStringLiteral("无图片数据 body=") + chatBodyPreview(decoded));
    throw AiImageApiException(QStringLiteral("API 未返回图片数据，请检查模型是否支持图像编辑"));
  }
  AiInpaintLog::step(QStringLiteral("HTTP 响应"), QStringLiteral("status=%1 body=%2").arg(status, chatBodyPreview(decoded)), elapsedMs);
  // Without a status the transport's own text tells the user what happened.
  if (!answer.status) throw AiImageApiException(friendlyAiImageApiError(answer.failure, provider));
  throw AiImageApiException(friendlyAiImageApiError(QStringLiteral("HTTP ") + status, provider, *answer.status,
                                                    extractApiErrorMessage(aiImageErrorBodyOf(answer.body))));
}
