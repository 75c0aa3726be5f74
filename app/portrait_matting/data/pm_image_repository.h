// The photos of matting projects (pm_images) with their matting settings and preview cache state. The source
// files are referred to in place, never copied or touched.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_matting/data/pm_project.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT PmImageRepository {
 public:
  static constexpr std::size_t kCoverSampleSize = 9;

  explicit PmImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Oldest import first.
  QCoro::Task<std::vector<PmImage>> getProjectImages(std::int64_t projectId);
  // The first nine imports of each project, in one query; a project without photos has no entry. An empty
  // id list answers at once.
  QCoro::Task<std::map<std::int64_t, std::vector<PmImage>>> getProjectsImagesLimit(
      std::vector<std::int64_t> projectIds);
  // The new photo's id; its settings take the column defaults.
  QCoro::Task<std::int64_t> addImage(std::int64_t projectId, QString path, std::optional<std::int64_t> fileSize);
  // The settings and preview state; the project, path, size and import time are never rewritten.
  QCoro::Task<> updateImageSettings(PmImage image);
  QCoro::Task<> updatePreviewCacheState(std::int64_t imageId, bool hasPreview, double previewEdgeAdjust);
  QCoro::Task<> invalidatePreview(std::int64_t imageId);
  // Rows deleted.
  QCoro::Task<std::int64_t> deleteImage(std::int64_t imageId);

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
