// Pick photos (pp_images). Every write passes the application's write lock, so desktop and browser edits
// of one project are applied one after the other.
#pragma once

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_image.h"

class AppDatabase;
class SqliteConnection;

class APP_EXPORT PpImageRepository {
 public:
  static constexpr int kCoverCount = 9;

  explicit PpImageRepository(AppDatabase& database) : _database(database) {}

  // By order_num, then name in the database's text order.
  QCoro::Task<std::vector<PpImage>> getProjectImages(std::int64_t projectId);
  QCoro::Task<std::optional<PpImage>> getImageById(std::int64_t imageId);
  // The same read on the database thread's connection, for a read that joins others in one turn.
  static std::optional<PpImage> imageById(SqliteConnection& db, std::int64_t imageId);
  // Each project's first nine photos by creation time: the covers of the project cards.
  QCoro::Task<QHash<std::int64_t, std::vector<PpImage>>> getProjectsImagesLimit(std::vector<std::int64_t> projectIds);
  // The new id; the image's own id and retouched path are not written.
  QCoro::Task<std::int64_t> insertImage(PpImage image);
  // All rows in one transaction.
  QCoro::Task<> insertImages(std::vector<PpImage> images);
  QCoro::Task<> deleteImage(std::int64_t imageId);
  // The values are stored as given.
  QCoro::Task<> updateImageStatus(std::int64_t imageId, std::int64_t status);
  // The same status for every photo, in one transaction.
  QCoro::Task<> updateImagesStatus(std::vector<std::int64_t> imageIds, std::int64_t status);
  QCoro::Task<> updateImageStars(std::int64_t imageId, std::int64_t stars);
  QCoro::Task<> updateImageFlag(std::int64_t imageId, std::int64_t flag);
  QCoro::Task<> updateImageRecommended(std::int64_t imageId, std::int64_t recommended);
  QCoro::Task<> updateImageTagsAndRemark(std::int64_t imageId, std::optional<QString> tags, std::optional<QString> remark);
  QCoro::Task<> updateImageRetouchedPath(std::int64_t imageId, std::optional<QString> retouchedPath);

 private:
  QCoro::Task<> updateColumns(std::int64_t imageId, PpRowValues values);

  AppDatabase& _database;
};
