/*
 * Carries the exports' requests to the engine, the desktop and telemetry. Each engine call is a
 * coroutine that gets the client through one checked accessor, starts the request and waits for it
 * before finishing, so its wrapper objects live as long as the request. Engine errors are not
 * caught here: they travel through the task to whoever awaits it, and reporting them is a separate
 * call.
 */
#include "face_cluster/service/fc_export_backend.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

#include <stdexcept>
#include <utility>

#include "bridge_client/engine_image_tools_api.h"
#include "service/native/ai_engine_error_tracker.h"
#include "service/native/face_avatar_batch.h"

namespace {

constexpr char kTelemetryModule[] = "face_cluster";

}  // namespace

FcExportBackend::FcExportBackend(EngineApiClient* client, AiEngineErrorTracker* engineErrors)
    : _engineClient(client), _engineErrors(engineErrors) {}

FcExportBackend::~FcExportBackend() = default;

// Called within the coroutine bodies, so its exception is kept in the returned task and surfaces
// when the caller awaits it.
EngineApiClient& FcExportBackend::_client() const {
  if (_engineClient == nullptr) throw std::logic_error("FcExportBackend: no engine client was given");
  return *_engineClient;
}

QCoro::Task<QByteArray> FcExportBackend::resizeImage(QString imagePath, std::uint32_t maxLongSide,
                                                     std::uint8_t quality) {
  // Lives in this coroutine's frame until the await below ends; handing the inner task straight
  // back would destroy it while the request may still run.
  EngineImageToolsApi api(_client());
  auto resizing = api.resizeImage(imagePath, maxLongSide, quality);
  co_return co_await std::move(resizing);
}

QCoro::Task<bridge::ImageDimensions> FcExportBackend::getImageDimensions(QString imagePath) {
  EngineImageToolsApi api(_client());
  auto reading = api.getImageDimensions(imagePath);
  co_return co_await std::move(reading);
}

QCoro::Task<QByteArray> FcExportBackend::extractFaceAvatar(QString imagePath, bridge::FaceBox box,
                                                           FaceAvatarLandmarks landmarks) {
  EngineFaceClusterApi api(_client());
  auto cutting = api.extractFaceAvatar(imagePath, box, landmarks);
  co_return co_await std::move(cutting);
}

QCoro::Task<QList<QByteArray>> FcExportBackend::extractFaceAvatarsBatch(std::vector<bridge::FaceAvatarBatchItem> items,
                                                                        BatchProgress onProgress) {
  FaceAvatarBatchOptions options;
  options.onProgress = std::move(onProgress);
  options.client = &_client();
  // The leading :: reaches the free function; without it the name would find this member.
  auto cutting = ::extractFaceAvatarsBatch(std::move(items), true, std::move(options));
  co_return co_await std::move(cutting);
}

void FcExportBackend::openFolder(const QString& path) {
  // fromLocalFile keeps characters such as # or % in a folder name from being read as URL syntax.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    qDebug().noquote() << QStringLiteral("打开文件夹失败:") << path;
  }
}

void FcExportBackend::trackEngineError(const std::exception& error) {
  // Without a tracker the error is dropped silently.
  if (_engineErrors != nullptr) _engineErrors->trackAiEngineError(error, QString::fromLatin1(kTelemetryModule));
}
