// The photos of inpaint projects (ip_images). The source files are referred to in place, never copied or
// touched.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "inpaint/data/ip_project.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT IpImageRepository {
 public:
  static constexpr std::size_t kCoverSampleSize = 9;

  explicit IpImageRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // The new photo's id.
  QCoro::Task<std::int64_t> addImage(std::int64_t projectId, QString path, std::optional<std::int64_t> fileSize);
  // Oldest import first.
  QCoro::Task<std::vector<IpImage>> getProjectImages(std::int64_t projectId);
  // Rows deleted.
  QCoro::Task<std::int64_t> deleteImage(std::int64_t imageId);
  // The first nine imports of each project, in one query; a project without photos has no entry. An empty
  // id list answers at once.
  QCoro::Task<std::map<std::int64_t, std::vector<IpImage>>> getProjectsImagesLimit(
      std::vector<std::int64_t> projectIds);

 private:
  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
