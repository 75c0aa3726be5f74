// The AI repaint round trip of a best-group photo: the region composed by the engine with earlier patches
// re-applied, the upload prepared at the size, aspect and quality the preset asks for, the references, the
// instruction text, the image service's answer and its alignment.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <bridge/records/group_photo_edit.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit.h"
#include "optimal_group_photo/service/ai_inpaint_crop_context.h"
#include "optimal_group_photo/service/ogp_ai_inpaint_engine.h"
#include "optimal_group_photo/service/ai_inpaint_settings.h"
#include "service/ai_image/ai_image_provider.h"

class EngineApiClient;

struct APP_EXPORT OgpAiInpaintUpload {
  std::int64_t canvasPadX = 0;
  std::int64_t canvasPadY = 0;
  AiInpaintCropContext ctx;
  QByteArray maskPng;
  QByteArray patchJpeg;
  QByteArray sourcePackedRgba;
};

struct APP_EXPORT OgpAiInpaintPatchResult {
  std::int64_t apiOutputHeight = 0;
  std::int64_t apiOutputWidth = 0;
  std::int64_t canvasPadX = 0;
  std::int64_t canvasPadY = 0;
  AiInpaintCropContext ctx;
  QByteArray patchJpeg;  // the service's answer as it came
  QByteArray sourcePackedRgba;
};

// The state error of the round trip (a missing or refused reference, an unusable answer).
class APP_EXPORT OgpAiInpaintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The instruction for the chat-style presets; the images-edits preset uses buildGptImageEditsPrompt.
APP_EXPORT QString buildAiInpaintPrompt(const QString& prompt, int referenceCount);

class APP_EXPORT OgpAiInpaintService {
 public:
  using ContextFactory = std::function<AiImageProviderContext()>;

  // The providers are made with the factory's context (the app's standard one by default).
  explicit OgpAiInpaintService(EngineApiClient& client, ContextFactory providerContext = {});
  // The engine must outlive the service.
  explicit OgpAiInpaintService(OgpAiInpaintEngine& engine, ContextFactory providerContext = {});

  // Earlier patches that still have their file, placed on the cut-out at (originX, originY); the buffer
  // itself when there is none and it already is width × height.
  QCoro::Task<QByteArray> applyPriorEditsOnPacked(std::vector<OgpAiInpaintEdit> edits, QByteArray packed,
                                                  QString projectFolder, std::int64_t height, std::int64_t width,
                                                  double originX, double originY);
  QCoro::Task<OgpAiInpaintUpload> prepareUploadFromPacked(bool image2, std::uint32_t longSide, QByteArray packed,
                                                          OgpRectD region);
  // The selection is relative to the buffer. Throws OgpAiInpaintError "AI 返回图片尺寸异常，请重试" for an
  // answer whose header states more than 40 million pixels.
  QCoro::Task<OgpAiInpaintPatchResult> runInpaintPatchOnPacked(AiImageApiConfig config, AiInpaintGptQuality quality,
                                                               AiInpaintOutputTier tier, QByteArray packed,
                                                               QStringList referencePaths, OgpRectD selection,
                                                               QString prompt);
  QCoro::Task<QByteArray> callApi(AiImageApiConfig config, std::optional<QString> aspect,
                                  std::optional<QString> tierText, QByteArray mask, std::optional<QString> quality,
                                  std::optional<QString> size, QByteArray image, std::uint32_t referenceLongSide,
                                  QStringList referencePaths, QString prompt);
  QCoro::Task<QList<AiInpaintReferenceInput>> referencesFromPaths(QStringList paths, std::uint32_t longSide,
                                                                  AiImageModelPreset preset);

 private:
  std::unique_ptr<OgpAiInpaintEngine> _ownEngine;
  OgpAiInpaintEngine* _engine;
  ContextFactory _providerContext;
};

// The region of a photo with its current replacements and strokes composed in, from the engine.
class APP_EXPORT OgpAiInpaintFusionSource {
 public:
  explicit OgpAiInpaintFusionSource(EngineApiClient& client);
  QCoro::Task<bridge::OgpInpaintFusionRoiResult> prepareRoi(QString basePath, std::uint32_t height,
                                                            std::uint32_t width, std::vector<bridge::OgpReplaceOp> ops,
                                                            QString secondPath, float previewHeight,
                                                            float previewWidth,
                                                            std::vector<bridge::OgpCloneStampStroke> strokes,
                                                            OgpRectD region);

 private:
  std::unique_ptr<OgpAiInpaintEngine> _engine;
};
