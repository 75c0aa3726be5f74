/*
 * Fills the jigsaw controller's dependency struct with the running app's implementations. Engine
 * and cloud calls have their own functions, which jigsawSystemDeps applies to a fresh struct
 * before adding dialogs, photo decoding, the PSD folder, memory figure, telemetry and clock. The
 * stored functions run later, so they own copies of the session and pickers they need.
 */
#include "jigsaw/controller/jigsaw_system_deps.h"

#include <QDir>
#include <QImageReader>

#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "utils/available_memory.h"
#include "jigsaw/service/jigsaw_svg_fetch.h"
#include "jigsaw/service/svg_template_service.h"
#include "service/api/cloud_service_context.h"
#include "service/tracking/tracking_service.h"
#include "utils/app_clock.h"
#include "utils/app_documents_path.h"

namespace {

QCoro::Task<QString> psdTemplateFolder() {
  const QString folder = QDir(co_await getAppDocumentsPath()).filePath(QStringLiteral("%1/jigsaw/psd").arg(kAppDataFolderName));
  co_await ensureAppDirectory(folder);
  co_return folder;
}

// Request and callback are taken by value so that they survive the waits between items. The loop
// ends when the stream yields no item, or early when onProgress returns false, which cancels the
// stream.
QCoro::Task<> streamLongJigsaw(JigsawLongExportRequest request, JigsawLongProgress onProgress) {
  EngineStream<bridge::ClusterProgress> stream = EngineImageToolsApi(engineClient()).exportLongJigsawJpegWithProgress(
      request.items, request.direction, request.border, request.spacing, request.shadow, request.backgroundArgb,
      request.baseSize, request.quality, request.chromaSubsampling);
  while (const std::optional<bridge::ClusterProgress> item = co_await stream.next()) {
    if (!onProgress(*item)) co_return stream.cancel();
  }
}

}  // namespace

std::expected<QImage, QString> decodeJigsawPhoto(QString path) {
  QImageReader reader(path);
  // Must come before read(): QImageReader leaves the EXIF orientation unapplied by default, and a
  // sideways photo would come out with width and height exchanged.
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) return std::unexpected(QStringLiteral("无法读取图片 %1: %2").arg(path, reader.errorString()));
  return image;
}

void withJigsawEngineCalls(JigsawToolDeps& deps) {
  deps.readImageSize = [](QString path) { return EngineImageTools::getImageDimensions(path); };
  deps.psdStore.parsePsd = [](QString path) { return EngineImageTools::parsePsdTemplate(path); };
  // Width and height must not be negative, as the conversion to uint32_t would turn -1 into
  // 4294967295.
  deps.exportPsdPng = [](QString templatePath, std::vector<bridge::PsdJigsawPhotoItem> photos, int width, int height) {
    return EngineImageTools::exportPsdJigsawPng(templatePath, photos, uint32_t(width), uint32_t(height));
  };
  deps.streamLongJigsaw = streamLongJigsaw;
  deps.takeLongJigsawResult = [] { return EngineImageTools::takeLongJigsawExportResult(); };
}

void withJigsawCloudCalls(JigsawToolDeps& deps, std::shared_ptr<CloudSession> session) {
  // The captured shared pointer keeps the session alive as long as this function is stored. The
  // service is a local of the coroutine, so it lasts until the list has arrived.
  deps.fetchSvgTemplateList = [session]() -> QCoro::Task<QJsonObject> {
    // A fresh service object for each load, on the cloud's API host.
    SvgTemplateService service(makeCloudServiceContext(session));
    co_return co_await service.listEnvelope();
  };
  deps.fetchSvgText = [](QString url) { return fetchJigsawSvgText(std::move(url)); };
}

JigsawToolDeps jigsawSystemDeps(std::shared_ptr<CloudSession> session, FilePickers pickers) {
  JigsawToolDeps deps;
  withJigsawEngineCalls(deps);
  withJigsawCloudCalls(deps, std::move(session));
  // Has to precede the two lambdas below, since each copies pickers at the moment it is created.
  pickers = withSystemFilePickers(std::move(pickers));
  deps.pickSavePath = [pickers](QString suggested) {
    // No type filter: the suggested name carries the suffix.
    return pickers.pickSavePath(std::move(suggested), FilePickerTypeGroup{});
  };
  deps.decodeFullImage = decodeJigsawPhoto;
  deps.psdStore.templateFolder = psdTemplateFolder;
  deps.psdStore.pickPsdFile = [pickers]() {
    return pickers.pickOpenFile(FilePickerTypeGroup{QStringLiteral("PSD 模板"), {QStringLiteral("psd")}});
  };

  deps.availableMemoryBytes = availableMemoryBytes;
  // A plain pointer to the singleton; the deps do not own it.
  deps.telemetry = &TrackingService::instance();
  deps.clock = systemAppClock();
  return deps;
}
