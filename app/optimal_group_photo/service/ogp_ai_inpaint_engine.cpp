/*
 * Passes the steps of an AI repaint to the engine's compose API through the borrowed client. Each
 * method builds its own short-lived API object and awaits the reply, so the calls share nothing
 * but the client.
 */
#include "optimal_group_photo/service/ogp_ai_inpaint_engine.h"

#include "bridge_client/engine_group_photo_compose_api.h"

OgpAiInpaintEngine::~OgpAiInpaintEngine() = default;

// Takes height before width, while the API wants width before height, for the photo and the
// preview alike. The types match, so a mix-up would still compile.
QCoro::Task<bridge::OgpInpaintFusionRoiResult> OgpAiInpaintEngineClient::prepareFusionRoi(
    QString basePath, std::uint32_t height, std::uint32_t width, std::vector<bridge::OgpReplaceOp> ops,
    QString secondPath, float previewHeight, float previewWidth, std::vector<bridge::OgpCloneStampStroke> strokes,
    OgpRectD region) {
  // Lives in the coroutine frame until the awaited reply is in; returning the API's task without
  // awaiting it would destroy this object too early.
  EngineGroupPhotoComposeApi api(*_client);
  co_return co_await api.optimalGroupPhotoPrepareInpaintFusionRoi(
      basePath, secondPath, width, height, previewWidth, previewHeight,
      OgpRectF{region.x, region.y, region.width, region.height}, ops, strokes);
}

QCoro::Task<QByteArray> OgpAiInpaintEngineClient::applyPriorEdits(QByteArray packed,
                                                                  std::vector<bridge::OgpAiInpaintPriorEdit> prior,
                                                                  std::uint32_t width, std::uint32_t height) {
  // Arguments are held by value in this frame, so they stay valid while the call is suspended.
  EngineGroupPhotoComposeApi api(*_client);
  co_return co_await api.optimalGroupPhotoApplyPriorAiEditsOnPacked(packed, prior, width, height);
}

QCoro::Task<bridge::OgpAiInpaintUploadResult> OgpAiInpaintEngineClient::prepareUpload(QByteArray packed,
                                                                                      OgpRectD region,
                                                                                      std::uint32_t longSide,
                                                                                      bool image2) {
  // The region is handed over as four separate numbers, in the order x, y, width, height.
  EngineGroupPhotoComposeApi api(*_client);
  co_return co_await api.optimalGroupPhotoPrepareAiInpaintUpload(packed, region.x, region.y, region.width,
                                                                 region.height, longSide, image2);
}

QCoro::Task<QByteArray> OgpAiInpaintEngineClient::prepareReference(QByteArray bytes, bool image2,
                                                                   std::uint32_t longSide) {
  EngineGroupPhotoComposeApi api(*_client);
  co_return co_await api.optimalGroupPhotoPrepareAiInpaintReference(bytes, image2, longSide);
}
