// The photos of retouch projects (pr_images). Empty id lists answer at once without a query.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_project.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT PrImageRepository {
 public:
  static constexpr std::size_t kCoverSampleSize = 9;

  explicit PrImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Oldest import first.
  QCoro::Task<std::vector<PrImage>> getProjectImages(std::int64_t projectId);
  // The first nine imports of each project, in one query; a project without photos has no entry.
  QCoro::Task<std::map<std::int64_t, std::vector<PrImage>>> getProjectsImagesLimit(
      std::vector<std::int64_t> projectIds);
  // The new photo's id.
  QCoro::Task<std::int64_t> addImage(std::int64_t projectId, QString path, std::int64_t fileSize);
  QCoro::Task<> updateShootTimeMs(std::int64_t imageId, std::int64_t shootTimeMs);
  // Rows deleted.
  QCoro::Task<std::int64_t> deleteImage(std::int64_t imageId);
  QCoro::Task<std::int64_t> deleteImages(std::vector<std::int64_t> imageIds);

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
