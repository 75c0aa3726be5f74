// The photos of face-clustering projects (fc_images). Photos are never deleted row by row: removal marks
// them, and every list here skips marked photos. Database failures reach the caller as exceptions.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face/image_model.h"
#include "utils/app_clock.h"

class AppDatabase;

// One photo of an import.
struct APP_EXPORT FcImageInsertEntry {
  QString path;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::int64_t> fileSize;
};

class APP_EXPORT ImageRepository {
 public:
  static constexpr std::size_t kPreviewLimit = 9;

  explicit ImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Newest import first.
  QCoro::Task<std::vector<ImageModel>> getProjectImages(std::int64_t projectId);
  // The newest photos of each project, at most kPreviewLimit; projects without photos have no entry.
  QCoro::Task<std::map<std::int64_t, std::vector<ImageModel>>> getProjectsImagesLimit(std::vector<std::int64_t> projectIds);
  QCoro::Task<std::vector<ImageModel>> getImagesWithoutDimensions(std::int64_t projectId);
  QCoro::Task<> updateImageDimensions(std::int64_t imageId, std::int64_t width, std::int64_t height);
  // All rows of one import share one time; all or none are stored. The same path twice gives two rows.
  QCoro::Task<> batchInsertImages(std::vector<FcImageInsertEntry> entries, std::int64_t projectId);
  // Marks the photos deleted; the number of rows changed.
  QCoro::Task<std::int64_t> deleteImages(std::vector<std::int64_t> imageIds);

 private:
  QCoro::Task<std::vector<ImageModel>> queryImages(const char* sql, std::int64_t projectId);

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
