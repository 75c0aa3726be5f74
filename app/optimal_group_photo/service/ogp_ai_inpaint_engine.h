// What an AI repaint asks of the engine: the region of the photo composed with its edits, earlier patches
// placed on it, the upload prepared from it and the references re-encoded. A test gives a double.
#pragma once

#include <QByteArray>
#include <QString>
#include <bridge/records/group_photo_edit.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/service/ogp_inpaint_rect_geometry.h"

class EngineApiClient;

class APP_EXPORT OgpAiInpaintEngine {
 public:
  virtual ~OgpAiInpaintEngine();

  // The region of the base (full-resolution pixels) with the replacements and strokes composed in, packed.
  virtual QCoro::Task<bridge::OgpInpaintFusionRoiResult> prepareFusionRoi(
      QString basePath, std::uint32_t height, std::uint32_t width, std::vector<bridge::OgpReplaceOp> ops,
      QString secondPath, float previewHeight, float previewWidth, std::vector<bridge::OgpCloneStampStroke> strokes,
      OgpRectD region) = 0;
  virtual QCoro::Task<QByteArray> applyPriorEdits(QByteArray packed, std::vector<bridge::OgpAiInpaintPriorEdit> prior,
                                                  std::uint32_t width, std::uint32_t height) = 0;
  virtual QCoro::Task<bridge::OgpAiInpaintUploadResult> prepareUpload(QByteArray packed, OgpRectD region,
                                                                      std::uint32_t longSide, bool image2) = 0;
  virtual QCoro::Task<QByteArray> prepareReference(QByteArray bytes, bool image2, std::uint32_t longSide) = 0;
};

class APP_EXPORT OgpAiInpaintEngineClient final : public OgpAiInpaintEngine {
 public:
  // The client must outlive this object.
  explicit OgpAiInpaintEngineClient(EngineApiClient& client) : _client(&client) {}

  QCoro::Task<bridge::OgpInpaintFusionRoiResult> prepareFusionRoi(QString basePath, std::uint32_t height,
                                                                  std::uint32_t width,
                                                                  std::vector<bridge::OgpReplaceOp> ops,
                                                                  QString secondPath, float previewHeight,
                                                                  float previewWidth,
                                                                  std::vector<bridge::OgpCloneStampStroke> strokes,
                                                                  OgpRectD region) override;
  QCoro::Task<QByteArray> applyPriorEdits(QByteArray packed, std::vector<bridge::OgpAiInpaintPriorEdit> prior,
                                          std::uint32_t width, std::uint32_t height) override;
  QCoro::Task<bridge::OgpAiInpaintUploadResult> prepareUpload(QByteArray packed, OgpRectD region,
                                                              std::uint32_t longSide, bool image2) override;
  QCoro::Task<QByteArray> prepareReference(QByteArray bytes, bool image2, std::uint32_t longSide) override;

 private:
  EngineApiClient* _client;
};
