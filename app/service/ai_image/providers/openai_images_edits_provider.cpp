/*
 * Performs one region edit as a multipart POST to the images/edits endpoint and returns the image
 * bytes. editRegion picks the URL for each try and hands it to attempt, which builds a fresh body,
 * posts it and reports either an image or a failure text. That text drives the loop:
 * isTransientFailure decides from its wording whether to wait and go on to the next candidate URL.
 * When the loop gives up, the last failure is logged, turned into a user-facing message and
 * thrown, so callers see an image or an exception.
 */
#include "service/ai_image/providers/openai_images_edits_provider.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QStringList>

#include "service/ai_image/ai_image_api_errors.h"
#include "service/ai_image/ai_image_http_exchange.h"
#include "service/ai_image/ai_image_response_parser.h"
#include "service/ai_image/ai_inpaint_logger.h"
#include "utils/app_clock.h"

namespace {

// Counts the first try too, so at most two retries follow it.
constexpr int kImagesEditsAttempts = 3;
constexpr AiImageHttpTimeouts kImagesEditsTimeouts{120'000, 360'000, 360'000};

QHttpPart textField(const QString& name, const QString& value) {
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
  part.setBody(value.toUtf8());
  return part;
}

QHttpPart fileField(const QString& name, const QString& fileName, const QString& mediaType, const QByteArray& bytes) {
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(name, fileName));
  part.setHeader(QNetworkRequest::ContentTypeHeader, mediaType);
  part.setBody(bytes);
  return part;
}

// The flag alone is not enough: empty mask bytes count as no mask. The log line and the body both
// ask here, so the log agrees with what is uploaded.
bool sendsMask(const AiInpaintRequest& request) { return request.useMask && !request.mask.isEmpty(); }

// An absent value and a blank one both become empty, which leaves the form field out and is logged
// as "auto".
QString trimmedOrEmpty(const std::optional<QString>& value) { return value.value_or(QString()).trimmed(); }

// For the log only, so bytes whose size cannot be read give "unknown" and not a failure.
QString dimensionsText(const QByteArray& image) {
  const std::optional<std::pair<int, int>> size = aiImageDimensionsFromBytes(image);
  if (!size) return QStringLiteral("unknown");
  return QString::number(size->first) + QStringLiteral("×") + QString::number(size->second);
}

}  // namespace

// The caller receives a raw pointer and owns the body. Until the release at the end the unique_ptr
// holds it, so an exception while parts are added does not leak it. An empty size or quality adds
// no field at all.
QHttpMultiPart* buildImagesEditsMultipart(const AiInpaintRequest& request, const QString& size, const QString& quality) {
  auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
  multipart->append(textField(QStringLiteral("model"), aiImageModelPresetModelId(AiImageModelPreset::image2)));
  multipart->append(textField(QStringLiteral("prompt"), request.prompt));
  if (!size.isEmpty()) multipart->append(textField(QStringLiteral("size"), size));
  if (!quality.isEmpty()) multipart->append(textField(QStringLiteral("quality"), quality));
  const QString jpeg = QStringLiteral("image/jpeg");
  // The patch goes first and the references follow under the same repeated field name. With two
  // references the file names are image.jpg, reference_0.jpg and reference_1.jpg.
  multipart->append(fileField(QStringLiteral("image[]"), QStringLiteral("image.jpg"), jpeg, request.patch));
  for (qsizetype i = 0; i < request.references.size(); ++i) {
    multipart->append(fileField(QStringLiteral("image[]"), QStringLiteral("reference_%1.jpg").arg(i), jpeg,
                                request.references[i].bytes));
  }
  if (sendsMask(request)) {
    multipart->append(fileField(QStringLiteral("mask"), QStringLiteral("mask.png"), QStringLiteral("image/png"), request.mask));
  }
  return multipart.release();
}

OpenAiImagesEditsProvider::OpenAiImagesEditsProvider(AiImageProviderContext context) : _context(std::move(context)) {}

// Looks for known words anywhere in the lowercased text, so a new entry in the list must itself be
// lower case to match.
bool OpenAiImagesEditsProvider::isTransientFailure(const QString& text) {
  const QString lowered = text.toLower();
  for (const char* word : {"bad_decrypt", "decryption_failed", "bad_record_mac", "connection closed", "connection reset",
                           "socketexception", "clientexception", "handshake", "timeout"}) {
    if (lowered.contains(QLatin1String(word))) return true;
  }
  return false;
}

// The configured URL is always the first candidate. A second one exists only when the URL contains
// the main host, and it differs just in that first occurrence; path and scheme stay.
QStringList OpenAiImagesEditsProvider::endpointCandidates(const QString& baseUrl) const {
  QStringList candidates{baseUrl};
  const QString& mainHost = _context.hosts.apiyiMainHost;
  // An empty host needs its own case because indexOf finds an empty string at position 0, which
  // would put the alternative host in front of any URL.
  const qsizetype at = mainHost.isEmpty() ? -1 : baseUrl.indexOf(mainHost);
  if (at >= 0) candidates.append(QString(baseUrl).replace(at, mainHost.size(), _context.hosts.apiyiAlternativeHost));
  return candidates;
}

QCoro::Task<QByteArray> OpenAiImagesEditsProvider::editRegion(AiInpaintRequest request) {
  const QString baseUrl = request.config.normalizedBaseUrl();
  // Thrown before any request or log entry, since no candidate URL can be built from an empty
  // base.
  if (baseUrl.isEmpty()) throw AiImageApiException(QStringLiteral("Base URL 未配置"));
  const std::optional<AiImageApiProvider> provider =
      AiImageApiProviderExt::resolve(AiImageModelPreset::image2, baseUrl, *_context.remoteConfig, _context.hosts);
  const QStringList candidates = endpointCandidates(baseUrl);
  QString failure;
  for (int n = 1; n <= kImagesEditsAttempts; ++n) {
    // With two candidates, attempts 1, 2 and 3 take indexes 0, 1 and 0; with one candidate the
    // index stays 0.
    const QString url = candidates[(n - 1) % candidates.size()] + QStringLiteral("/images/edits");
    AiInpaintLog::step(QStringLiteral("HTTP 请求"),
                       QStringLiteral("POST %1 attempt=%2/%3 model=%4 size=%5 quality=%6 patch=%7 mask=%8 promptLen=%9")
                           .arg(url)
                           .arg(n)
                           .arg(kImagesEditsAttempts)
                           .arg(aiImageModelPresetModelId(AiImageModelPreset::image2))
                           .arg(trimmedOrEmpty(request.size).isEmpty() ? QStringLiteral("auto") : trimmedOrEmpty(request.size))
                           .arg(trimmedOrEmpty(request.quality).isEmpty() ? QStringLiteral("auto")
                                                                            : trimmedOrEmpty(request.quality))
                           .arg(AiInpaintLog::sizeOf(request.patch.size()))
                           .arg(sendsMask(request) ? AiInpaintLog::sizeOf(request.mask.size()) : QStringLiteral("off"))
                           .arg(request.prompt.size()));
    // Monotonic time, so a change of the system clock during the request does not distort the
    // logged duration.
    const qint64 startedMs = _context.clock->monotonicMs();
    QCoro::Task<AttemptOutcome> trying = attempt(request, url, provider);
    const AttemptOutcome outcome = co_await trying;
    if (outcome.image) co_return *outcome.image;
    failure = outcome.failure;
    AiInpaintLog::step(QStringLiteral("HTTP 失败"), failure, _context.clock->monotonicMs() - startedMs);
    // The last attempt never waits, and a failure that is not transient leaves the loop at once
    // through the break below. The delay grows with n: 3000 ms after the first attempt, 6000 ms
    // after the second.
    if (n < kImagesEditsAttempts && isTransientFailure(failure)) {
      AiInpaintLog::step(QStringLiteral("HTTP 重试"), QStringLiteral("连接中断，%1s 后重试").arg(3 * n));
      co_await _context.clock->sleepFor(3000LL * n);
      continue;
    }
    break;
  }
  AiInpaintLog::error(QStringLiteral("HTTP"), failure, QStringLiteral("OpenAiImagesEditsProvider::editRegion"));
  throw AiImageApiException(friendlyAiImageApiError(failure, provider));
}

// Reports transport errors, bad statuses and unusable answers as a failure text instead of
// throwing, so that editRegion can choose between retry and giving up. request and url are
// references used across suspensions; they stay valid because editRegion awaits the task before
// its loop turn ends.
QCoro::Task<OpenAiImagesEditsProvider::AttemptOutcome> OpenAiImagesEditsProvider::attempt(
    const AiInpaintRequest& request, const QString& url, std::optional<AiImageApiProvider> provider) {
  // A client of its own per attempt, closing its connection: a retry never reuses a broken one.
  const std::unique_ptr<QNetworkAccessManager> client = _context.createHttpClient();
  QNetworkRequest networkRequest{QUrl(url)};
  networkRequest.setRawHeader("Authorization", "Bearer " + request.config.apiKey.trimmed().toUtf8());
  networkRequest.setRawHeader("Connection", "close");
  const qint64 startedMs = _context.clock->monotonicMs();
  // Built again for each attempt with trimmed values, so " 1024x1024 " is sent as "1024x1024" and
  // blanks are dropped.
  QHttpMultiPart* multipart =
      buildImagesEditsMultipart(request, trimmedOrEmpty(request.size), trimmedOrEmpty(request.quality));
  QCoro::Task<AiImageHttpAnswer> posting =
      postAiImageRequest(*client, networkRequest, multipart, *_context.clock, kImagesEditsTimeouts);
  const AiImageHttpAnswer answer = co_await posting;
  const qint64 elapsedMs = _context.clock->monotonicMs() - startedMs;
  // Without a status no HTTP answer arrived. The transport's own text is passed on unchanged,
  // because isTransientFailure searches it.
  if (!answer.status) co_return AttemptOutcome{std::nullopt, answer.failure};
  const int status = *answer.status;
  // Only 200 to 299 goes on to the parser. Other statuses log a preview of the body and combine
  // the status, the provider and the message found in the body into the failure text.
  if (status < 200 || status > 299) {
    const QString preview = answer.body.isEmpty() ? QStringLiteral("(empty)") : aiImageBodyPreview(QString::fromUtf8(answer.body));
    AiInpaintLog::step(QStringLiteral("HTTP 响应"), QStringLiteral("status=%1 body=%2").arg(status).arg(preview), elapsedMs);
    co_return AttemptOutcome{std::nullopt, friendlyAiImageApiError(QStringLiteral("HTTP %1").arg(status), provider, status,
                                                      extractApiErrorMessage(aiImageErrorBodyOf(answer.body)))};
  }
  std::optional<QByteArray> image;
  try {
    // Only malformed base64 becomes a failure text here; another exception from the parser would
    // leave editRegion without a retry.
    image = parseAiImageResponse(aiImageAnswerBody(answer.body));
  } catch (const AiImageBase64Error& malformed) {
    co_return AttemptOutcome{std::nullopt, QString::fromUtf8(malformed.what())};
  }
  // A parsed answer without an image and one with zero bytes are the same failure, so an outcome
  // that holds an image is never empty.
  if (!image || image->isEmpty()) co_return AttemptOutcome{std::nullopt, QStringLiteral("API 未返回图片数据")};
  AiInpaintLog::step(QStringLiteral("HTTP 响应"),
                     QStringLiteral("status=%1 image=%2 dim=%3").arg(status).arg(AiInpaintLog::sizeOf(image->size()), dimensionsText(*image)),
                     elapsedMs);
  co_return AttemptOutcome{*image, {}};
}
