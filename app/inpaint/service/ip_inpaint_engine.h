// What the inpaint service asks of the engine, the model folders and the model packs, behind interfaces: the
// app goes through the bridge and the model initialisation manager, tests record the calls and script
// answers and failures.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <bridge/records/image_tools.h>
#include <bridge/records/inpaint.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <vector>

#include "app_export.h"
#include "service/ai_model/missing_model_files.h"

class ModelInitManager;

class APP_EXPORT IpInpaintEngine {
 public:
  virtual ~IpInpaintEngine() = default;

  // The files of the model folder still to download, without those the embedded bundle provides.
  virtual QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) = 0;
  // The packed RGBA preview of the repaired photo.
  virtual QCoro::Task<QByteArray> inpaintPreview(QString imagePath, std::vector<bridge::InpaintStroke> strokes) = 0;
  // Repairs at full resolution and writes JPEG data of `quality` to outputPath.
  virtual QCoro::Task<QString> inpaintImage(QString inputPath, std::vector<bridge::InpaintStroke> strokes,
                                            QString outputPath, std::uint32_t quality) = 0;
  virtual QCoro::Task<QString> savePreviewRgba(QByteArray rgba, std::uint32_t width, std::uint32_t height,
                                               QString outputPath, std::uint32_t quality) = 0;
  // The displayed pixel size (EXIF orientation applied).
  virtual QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath) = 0;
};

// The model packs' holds: one hold per ensurePack, given back by releasePack.
class APP_EXPORT IpModelPacks {
 public:
  virtual ~IpModelPacks() = default;
  virtual bool isPackLoaded(const QString& packName) const = 0;
  virtual QCoro::Task<> ensurePack(QString packName) = 0;
  virtual QCoro::Task<> releasePack(QString packName) = 0;
};

class APP_EXPORT IpBridgeInpaintEngine final : public IpInpaintEngine {
 public:
  QCoro::Task<MissingModelFiles> missingModelFiles(QStringList urls, QString folderKey) override;
  QCoro::Task<QByteArray> inpaintPreview(QString imagePath, std::vector<bridge::InpaintStroke> strokes) override;
  QCoro::Task<QString> inpaintImage(QString inputPath, std::vector<bridge::InpaintStroke> strokes, QString outputPath,
                                    std::uint32_t quality) override;
  QCoro::Task<QString> savePreviewRgba(QByteArray rgba, std::uint32_t width, std::uint32_t height,
                                       QString outputPath, std::uint32_t quality) override;
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath) override;
};

class APP_EXPORT IpModelInitPacks final : public IpModelPacks {
 public:
  explicit IpModelInitPacks(ModelInitManager& models) : _models(&models) {}
  bool isPackLoaded(const QString& packName) const override;
  QCoro::Task<> ensurePack(QString packName) override;
  QCoro::Task<> releasePack(QString packName) override;

 private:
  ModelInitManager* _models;
};
