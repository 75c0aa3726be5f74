// Photos of best-group projects (ogp_images). Photos are never deleted as rows: removal marks them, and
// every read leaves marked rows out.
#pragma once

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_image_model.h"
#include "utils/app_clock.h"

class AppDatabase;
class SqliteConnection;

// One photo to add: the working file, the RAW original behind it, and what the import measured.
struct APP_EXPORT OgpImageEntry {
  QString path;
  std::optional<QString> sourcePath;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::int64_t> fileSize;
};

class APP_EXPORT OgpImageRepository {
 public:
  static constexpr std::size_t kCoverPhotos = 9;

  explicit OgpImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // In photo order (compareOgpProjectImages).
  QCoro::Task<std::vector<OgpImageModel>> getProjectImages(std::int64_t projectId);
  QCoro::Task<std::optional<OgpImageModel>> getImageById(std::int64_t imageId, std::int64_t projectId);
  // The first photos of each project in photo order; projects without photos have no entry.
  QCoro::Task<std::map<std::int64_t, std::vector<OgpImageModel>>> getProjectsImagesLimit(std::vector<std::int64_t> projectIds);
  // Every normalised working path and RAW original of the project's photos: the import skips these.
  QCoro::Task<QSet<QString>> getExistingUserImagePathKeys(std::int64_t projectId);
  // In one transaction of its own; the new ids in entry order.
  QCoro::Task<std::vector<std::int64_t>> batchInsertImages(std::vector<OgpImageEntry> entries, std::int64_t projectId);
  // Marks the photos deleted; the number of rows changed.
  QCoro::Task<std::int64_t> deleteImages(std::vector<std::int64_t> imageIds);
  QCoro::Task<> updateImageStarRating(std::int64_t imageId, int rating);

  // The same on a caller's connection (inside its transaction).
  static std::vector<OgpImageModel> getProjectImages(SqliteConnection& db, std::int64_t projectId);
  static std::vector<std::int64_t> batchInsertImages(SqliteConnection& db, const std::vector<OgpImageEntry>& entries,
                                                     std::int64_t projectId, std::int64_t nowMs);

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
