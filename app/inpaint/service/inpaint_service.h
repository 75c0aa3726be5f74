// The inpaint feature's one door to the engine: the model-file check, the hold on the model pack "inpaint"
// (one per process, whichever service instance took it), previews and full-resolution repairs, and the
// preview image written as a JPEG. Engine errors reach the caller unchanged.
#pragma once

#include <QByteArray>
#include <QString>
#include <bridge/records/image_tools.h>
#include <bridge/records/inpaint.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app_export.h"
#include "service/ai_model/model_check_result.h"

class IpInpaintEngine;
class IpModelPacks;

// Shared by every service of the process: whether a service holds a reference to the pack.
struct InpaintServiceState {
  bool modelLoaded = false;
};

class APP_EXPORT InpaintService {
 public:
  static constexpr const char* kPackName = "inpaint";
  static constexpr const char* kModelFolderKey = "lama";
  static constexpr std::uint32_t kJpegQuality = 98;

  // All three outlive the service; the state is the process's one.
  InpaintService(std::shared_ptr<InpaintServiceState> state, IpInpaintEngine& engine, IpModelPacks& packs);

  QCoro::Task<ModelCheckResult> checkInpaintModels();
  // Takes a hold on the pack unless this process's services already hold it and it is still loaded.
  QCoro::Task<> ensureModelLoaded();
  // "已释放涂抹消除模型", or "涂抹消除模型未加载" when no hold was taken.
  QCoro::Task<QString> releaseEngine();

  QCoro::Task<QByteArray> inpaintPreview(QString imagePath, std::vector<bridge::InpaintStroke> strokes);
  QCoro::Task<QString> inpaintImage(QString imagePath, QString outputPath, std::vector<bridge::InpaintStroke> strokes);
  QCoro::Task<QString> savePreviewRgba(QByteArray rgba, int width, int height, QString outputPath);
  QCoro::Task<bridge::ImageDimensions> getImageDimensions(QString imagePath);

 private:
  std::shared_ptr<InpaintServiceState> _state;
  IpInpaintEngine& _engine;
  IpModelPacks& _packs;
};
