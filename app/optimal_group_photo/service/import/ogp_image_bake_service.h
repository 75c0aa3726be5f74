// Records a photo's baked base: detects the faces on the baked JPEG, links them to the photo's original
// faces and stores the baked image with its faces in one transaction; and removes that again.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/service/import/ogp_import_engine.h"
#include "optimal_group_photo/service/import/ogp_progress_callback.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT OgpBakeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class APP_EXPORT OgpImageBakeService {
 public:
  OgpImageBakeService(AppDatabase& database, OgpImportEngine& engine, std::shared_ptr<AppClock> clock = systemAppClock());

  // Throws OgpBakeError ("烘焙图人脸检测失败", "烘焙记录写入失败"), the engine's errors and database errors;
  // a failed write leaves the former baked rows.
  QCoro::Task<> redetectAndPersist(QString bakedPath, bool detectClosedEyes, std::int64_t imageId,
                                   OgpProgressCallback onProgress, std::vector<OgpFaceModel> originalFaces);
  // Deletes the baked files when they exist, then the baked rows.
  QCoro::Task<> removeBakedDataForImage(std::int64_t imageId, QString projectFolder);

 private:
  QCoro::Task<bridge::OgpImportPipelineBatchOutput> detect(QString path, bool detectClosedEyes,
                                                           OgpProgressCallback onProgress);

  AppDatabase* _database;
  OgpImportEngine* _engine;
  std::shared_ptr<AppClock> _clock;
};
