#include "jigsaw/controller/jigsaw_system_deps.h"

#include <QImageReader>

#include "bridge_client/engine_image_tools_api.h"
#include "jigsaw/service/jigsaw_memory.h"
#include "jigsaw/service/jigsaw_svg_fetch.h"
#include "jigsaw/service/svg_template_service.h"
#include "service/api/cloud_service_context.h"
#include "service/tracking/tracking_service.h"
#include "utils/app_clock.h"

std::expected<QImage, QString> decodeJigsawPhoto(QString path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) return std::unexpected(QStringLiteral("无法读取图片 %1: %2").arg(path, reader.errorString()));
  return image;
}

JigsawToolDeps jigsawSystemDeps(std::shared_ptr<CloudSession> session, FilePickers pickers) {
  JigsawToolDeps deps;
  deps.readImageSize = [](QString path) { return EngineImageTools::getImageDimensions(path); };
  deps.fetchSvgTemplateList = [session]() -> QCoro::Task<QJsonObject> {
    // A fresh service object for each load, on the cloud's API host.
    SvgTemplateService service(makeCloudServiceContext(session));
    co_return co_await service.listEnvelope();
  };
  deps.fetchSvgText = [](QString url) { return fetchJigsawSvgText(std::move(url)); };
  deps.pickSavePath = [pickers = withSystemFilePickers(std::move(pickers))](QString suggested) {
    // No type filter: the suggested name carries the suffix.
    return pickers.pickSavePath(std::move(suggested), FilePickerTypeGroup{});
  };
  deps.decodeFullImage = decodeJigsawPhoto;
  deps.availableMemoryBytes = jigsawAvailableMemoryBytes;
  deps.telemetry = &TrackingService::instance();
  deps.clock = systemAppClock();
  return deps;
}
