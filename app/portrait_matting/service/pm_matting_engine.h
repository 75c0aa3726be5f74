// What the matting service asks of the engine and of the model folders, behind an interface: the app goes
// through the bridge, tests record the calls and script answers and failures.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <bridge/records/matting.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "service/ai_model/missing_model_files.h"

class APP_EXPORT PmMattingEngine {
 public:
  virtual ~PmMattingEngine() = default;

  // The files of the model folder still to download, without those the embedded bundle provides.
  virtual QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) = 0;
  // The installed copy of a relative model path, else its downloaded path.
  virtual QCoro::Task<QString> resolveModelFile(QString relativePath) = 0;

  virtual QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) = 0;
  virtual QCoro::Task<> warmupPortraitMatting() = 0;
  virtual QCoro::Task<> trimMemory() = 0;
  virtual QCoro::Task<QByteArray> portraitMattingPreview(QString imagePath, std::uint32_t quality,
                                                         std::optional<std::uint32_t> maxSide,
                                                         bridge::MattingBackground background,
                                                         std::optional<float> edgeAdjust) = 0;
  virtual QCoro::Task<QByteArray> portraitMattingCompositePreviewFromRgba(QByteArray rgba, std::uint32_t width,
                                                                          std::uint32_t height,
                                                                          bridge::MattingBackground background,
                                                                          bridge::SubjectPlacement placement) = 0;
  virtual QCoro::Task<QString> portraitMattingImage(QString inputPath, QString outputPath, std::uint32_t quality,
                                                    bridge::MattingBackground background,
                                                    std::optional<float> edgeAdjust,
                                                    bridge::SubjectPlacement placement, bridge::CropRect crop) = 0;
  virtual QCoro::Task<QString> releasePortraitMatting() = 0;
};

// The same calls on the process-wide bridge client and the app's model folders.
class APP_EXPORT PmBridgeMattingEngine final : public PmMattingEngine {
 public:
  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) override;
  QCoro::Task<QString> resolveModelFile(QString relativePath) override;
  QCoro::Task<> loadModel(QString modelId, QString modelPath, QString relativePath) override;
  QCoro::Task<> warmupPortraitMatting() override;
  QCoro::Task<> trimMemory() override;
  QCoro::Task<QByteArray> portraitMattingPreview(QString imagePath, std::uint32_t quality,
                                                 std::optional<std::uint32_t> maxSide,
                                                 bridge::MattingBackground background,
                                                 std::optional<float> edgeAdjust) override;
  QCoro::Task<QByteArray> portraitMattingCompositePreviewFromRgba(QByteArray rgba, std::uint32_t width,
                                                                  std::uint32_t height,
                                                                  bridge::MattingBackground background,
                                                                  bridge::SubjectPlacement placement) override;
  QCoro::Task<QString> portraitMattingImage(QString inputPath, QString outputPath, std::uint32_t quality,
                                            bridge::MattingBackground background, std::optional<float> edgeAdjust,
                                            bridge::SubjectPlacement placement, bridge::CropRect crop) override;
  QCoro::Task<QString> releasePortraitMatting() override;
};
