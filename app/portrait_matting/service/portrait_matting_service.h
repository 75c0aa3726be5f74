// The app's one client of the portrait matting engine: the model-file check, the model load and warm-up that
// run once per process however many callers ask at the same time, previews, compositions, the full-size
// matting of a photo, the release of the engine, and the texts of batch outcomes. Every engine error reaches
// the caller unchanged.
#pragma once

#include <QByteArray>
#include <QString>
#include <bridge/records/image_tools.h>
#include <bridge/records/matting.h>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "bridge_client/engine_single_model_api.h"
#include "service/ai_model/model_check_result.h"

class PmMattingEngine;
class SharedCompletion;

// What every service instance of the process shares: whether the model is loaded and the engine warm, and
// the load and warm-up in flight that later callers await.
struct PmMattingServiceState {
  bool modelLoaded = false;
  std::shared_ptr<SharedCompletion> modelLoad;
  bool warmedUp = false;
  std::shared_ptr<SharedCompletion> warmup;
};

class APP_EXPORT PortraitMattingService {
 public:
  static constexpr const char* kModelId = "portrait_matting";
  static constexpr const char* kModelFile = "birefnet_portrait/birefnet_portrait_fp16.onnx";
  static constexpr const char* kModelFolderKey = "birefnet_portrait";
  static constexpr std::uint32_t kJpegQuality = 98;
  static constexpr std::uint32_t kPreviewMaxSide = 2000;

  // Both outlive the service; the state is the process's one.
  PortraitMattingService(std::shared_ptr<PmMattingServiceState> state, PmMattingEngine& engine);

  bool isWarmedUp() const;

  QCoro::Task<ModelCheckResult> checkPortraitMattingModels();
  // Loads once; callers that come while a load runs await it and share its failure, after which the next
  // call tries again.
  QCoro::Task<> ensureModelLoaded();
  // Loads, warms the engine up with one inference and returns freed memory; once, like the load.
  QCoro::Task<> warmupEngine();
  // The preview buffer (u32 width, u32 height little-endian, then RGBA) of the cut-out, without background.
  QCoro::Task<QByteArray> portraitMattingPreview(QString imagePath, double edgeAdjust);
  QCoro::Task<QByteArray> portraitMattingCompositePreviewFromRgba(QByteArray rgba, std::uint32_t width,
                                                                  std::uint32_t height,
                                                                  bridge::MattingBackground background,
                                                                  bridge::SubjectPlacement placement);
  // Writes the matted photo to outputPath, stating `dpi` as its print resolution when given; the engine's
  // completion text.
  QCoro::Task<QString> portraitMattingImage(QString inputPath, QString outputPath, double edgeAdjust,
                                            bridge::CropRect crop, bridge::SubjectPlacement placement,
                                            bridge::MattingBackground background, std::optional<std::uint32_t> dpi);
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath);
  // Writes the print sheet of the photo's ID photo; the engine's completion text.
  QCoro::Task<QString> portraitMattingLayoutExport(QString inputPath, QString outputPath, double edgeAdjust,
                                                   bridge::CropRect crop, bridge::SubjectPlacement placement,
                                                   bridge::MattingBackground background, MattingSheetLayout layout);
  // One ID-photo tile of tileWidth × tileHeight as JPEG bytes, from a matted RGBA buffer.
  QCoro::Task<QByteArray> portraitMattingRenderIdPhotoTileJpegFromRgba(QByteArray rgba, std::uint32_t width,
                                                                       std::uint32_t height, bridge::CropRect crop,
                                                                       bridge::SubjectPlacement placement,
                                                                       bridge::MattingBackground background,
                                                                       std::uint32_t tileWidth,
                                                                       std::uint32_t tileHeight);
  // Afterwards the model counts as not loaded and the engine as cold; a failed release changes nothing.
  QCoro::Task<QString> releaseEngine();

  // O out-of-memory failures, F other failures, S successes.
  static QString buildBatchInfoBarMessage(int outOfMemory, int otherFailures, int successes);
  static QString buildBatchFailureSummary(int outOfMemory, int otherFailures);
  static bool isInsufficientMemoryError(const QString& error);

 private:
  QCoro::Task<> loadModelInternal();
  QCoro::Task<> warmupInternal();

  std::shared_ptr<PmMattingServiceState> _state;
  PmMattingEngine& _engine;
};
