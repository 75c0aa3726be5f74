#include "pick_photo/service/pp_pick_thumb_route.h"

#include <QDebug>
#include <QFileInfo>

#include <exception>

#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_folders.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/service/pp_query_values.h"
#include "pick_photo/service/pp_route_answers.h"
#include "pick_photo/service/pp_thumb_watermark_record.h"
#include "pick_photo/service/pp_work_gate.h"

QCoro::Task<HttpAnswer> PpPickThumbRoute::answer(HttpRequestView request) {
  const std::optional<std::int64_t> projectId = ppQueryInteger(request.query, QStringLiteral("projectId"));
  const std::optional<std::int64_t> imageId = ppQueryInteger(request.query, QStringLiteral("id"));
  if (!projectId || !imageId) co_return HttpAnswer::text(400, "bad query");
  const QString token = request.query.value(QStringLiteral("t"));
  if (!co_await _seams.validateToken(*projectId, token)) co_return HttpAnswer::text(403, "bad token");

  const std::optional<PpImage> image = co_await PpImageRepository(_database).getImageById(*imageId);
  if (!image || image->projectId != *projectId) co_return HttpAnswer::text(404, "image");
  // A pre-retouched copy that is gone is not replaced by the photo itself.
  const bool hasCopy = image->retouchedPath && !image->retouchedPath->isEmpty();
  const QString source = hasCopy ? *image->retouchedPath : image->path;
  if (!QFileInfo(source).isFile()) co_return HttpAnswer::text(404, "file");

  const std::int64_t maxEdge = co_await PpProjectRepository(_database).getRemotePickThumbMaxEdge(*projectId);
  std::optional<QString> record = co_await watermarkRecord(*projectId);
  co_return co_await thumbnail(source, static_cast<std::uint32_t>(maxEdge), std::move(record));
}

QCoro::Task<std::optional<QString>> PpPickThumbRoute::watermarkRecord(std::int64_t projectId) {
  const std::optional<PpProject> project = co_await PpProjectRepository(_database).getProject(projectId);
  if (!project) co_return std::nullopt;
  const std::optional<PpProjectSettings> settings = co_await PpSettingsRepository(_database).getProjectSettings(projectId);
  if (!settings || settings->wmEnabled <= 0) co_return std::nullopt;
  const QString folder = co_await pp_folders::projectWatermarkDir(projectId, project->name);
  co_return pp_thumb_watermark::recordJson(*settings, folder);
}

QCoro::Task<HttpAnswer> PpPickThumbRoute::thumbnail(QString sourcePath, std::uint32_t maxEdge,
                                                    std::optional<QString> record) {
  std::optional<PpWorkGate::Slot> slot = co_await _engineCalls.enter();
  if (!slot) co_return ppEngineBusyAnswer();
  const bool watermarked = record.has_value();
  QByteArray jpeg;
  try {
    jpeg = co_await _seams.makeThumbnail(sourcePath, maxEdge, std::move(record));
  } catch (const std::exception& error) {
    qWarning().noquote() << "[PickServer] 缩略图生成失败:" << error.what();
    co_return HttpAnswer::text(500, "resize");
  }
  HttpAnswer answer;
  answer.body = std::move(jpeg);
  answer.setHeader("Content-Type", "image/jpeg");
  answer.setHeader("Cache-Control", watermarked ? kCacheWatermarked : kCachePlain);
  co_return answer;
}
