#include "pick_photo/service/pp_pick_thumb_route.h"

#include <QDebug>

#include <exception>

#include "pick_photo/service/pp_query_values.h"
#include "pick_photo/service/pp_route_answers.h"
#include "pick_photo/service/pp_thumb_watermark_record.h"
#include "pick_photo/service/pp_work_gate.h"

namespace {

// Browsers keep a thumbnail for its lifetime, then confirm it by its tag.
HttpAnswer thumbAnswer(HttpAnswer answer, const QByteArray& version, bool watermarked) {
  answer.setHeader("ETag", ppThumbEntityTag(version));
  answer.setHeader("Cache-Control", watermarked ? PpPickThumbRoute::kCacheWatermarked : PpPickThumbRoute::kCachePlain);
  return answer;
}

HttpAnswer cachedAnswer(PpCachedThumb cached) {
  if (!cached.file) return HttpAnswer::text(200, cached.jpeg, "image/jpeg");
  HttpAnswer answer = HttpAnswer::empty(200);
  answer.openFile = std::move(cached.file);
  answer.setHeader("Content-Type", "image/jpeg");
  return answer;
}

}  // namespace

QCoro::Task<HttpAnswer> PpPickThumbRoute::answer(HttpRequestView request) {
  const std::optional<std::int64_t> projectId = ppQueryInteger(request.query, QStringLiteral("projectId"));
  const std::optional<std::int64_t> imageId = ppQueryInteger(request.query, QStringLiteral("id"));
  if (!projectId || !imageId) co_return HttpAnswer::text(400, "bad query");
  const QString token = request.query.value(QStringLiteral("t"));
  if (!co_await _seams.validateToken(*projectId, token)) co_return HttpAnswer::text(403, "bad token");

  const PpPickThumbFacts facts = co_await _rows.read(*projectId, *imageId);
  const PpPickThumbRows& rows = facts.rows;
  const std::optional<PpImage>& image = rows.image;
  if (!image || image->projectId != *projectId) co_return HttpAnswer::text(404, "image");
  // A pre-retouched copy that is gone is not replaced by the photo itself.
  const bool hasCopy = image->retouchedPath && !image->retouchedPath->isEmpty();
  const QString source = hasCopy ? *image->retouchedPath : image->path;
  const std::optional<PpFileIdentity> sourceFile = ppRegularFileIdentity(source);
  if (!sourceFile) co_return HttpAnswer::text(404, "file");

  Watermark mark = watermark(facts);
  PpThumbInputs inputs{source, *sourceFile, static_cast<std::uint32_t>(rows.thumbMaxEdge), std::move(mark.record),
                       mark.picture ? ppRegularFileIdentity(*mark.picture) : std::nullopt};
  QByteArray version = ppThumbVersion(inputs);
  if (ppEntityTagMatches(request.header("If-None-Match"), ppThumbEntityTag(version))) {
    co_return thumbAnswer(HttpAnswer::empty(304), version, inputs.watermarkRecord.has_value());
  }
  co_return co_await thumbnail(*imageId, std::move(inputs), std::move(version));
}

PpPickThumbRoute::Watermark PpPickThumbRoute::watermark(const PpPickThumbFacts& facts) {
  if (!facts.rows.settings || !facts.watermarkFolder) return Watermark{};
  const QString& folder = *facts.watermarkFolder;
  return Watermark{pp_thumb_watermark::recordJson(*facts.rows.settings, folder),
                   pp_thumb_watermark::existingImagePath(*facts.rows.settings, folder)};
}

QCoro::Task<HttpAnswer> PpPickThumbRoute::thumbnail(std::int64_t imageId, PpThumbInputs inputs, QByteArray version) {
  const bool watermarked = inputs.watermarkRecord.has_value();
  if (std::optional<PpCachedThumb> cached = _cache.find(imageId, version)) {
    co_return thumbAnswer(cachedAnswer(std::move(*cached)), version, watermarked);
  }
  const QByteArray key = version;
  std::function<QCoro::Task<HttpAnswer>()> making = [this, imageId, &inputs, &version] {
    return make(imageId, std::move(inputs), std::move(version));
  };
  co_return co_await _makings.once(imageId, key, std::move(making));
}

QCoro::Task<HttpAnswer> PpPickThumbRoute::make(std::int64_t imageId, PpThumbInputs inputs, QByteArray version) {
  const bool watermarked = inputs.watermarkRecord.has_value();
  std::optional<PpWorkGate::Slot> slot = co_await _engineCalls.enter();
  if (!slot) co_return ppEngineBusyAnswer();
  QByteArray jpeg;
  try {
    jpeg = co_await _seams.makeThumbnail(inputs.sourcePath, inputs.maxEdge, std::move(inputs.watermarkRecord));
  } catch (const std::exception& error) {
    qWarning().noquote() << "[PickServer] 缩略图生成失败:" << error.what();
    co_return HttpAnswer::text(500, "resize");
  }
  _cache.store(imageId, version, jpeg);
  co_return thumbAnswer(HttpAnswer::text(200, jpeg, "image/jpeg"), version, watermarked);
}
