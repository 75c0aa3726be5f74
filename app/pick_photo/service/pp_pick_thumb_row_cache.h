// What the thumbnail route reads for a photo of a pick project, kept between requests: the rows of
// pp_pick_thumb_rows.h and, while the project's watermark is on, its watermark folder. They are read again
// once the database has changed anything since they were read (AppDatabase::changeGeneration), so a
// replaced photo, a changed watermark or limit is seen by the next request, and a warm request costs no
// call to the database thread. Photos are kept under their project: one project's entry never answers for
// another's. Files are not looked at here: the route checks them on every request. UI thread only.
#pragma once

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include "app_export.h"
#include "pick_photo/data/pp_pick_thumb_rows.h"

class AppDatabase;

struct APP_EXPORT PpPickThumbFacts {
  PpPickThumbRows rows;
  // The project's watermark folder, resolved only while its watermark is on.
  std::optional<QString> watermarkFolder;
};

class APP_EXPORT PpPickThumbRowCache {
 public:
  // Photo rows kept per project before its photos are dropped (ids a guest guessed included).
  static constexpr std::size_t kDefaultPhotoBound = 4096;

  explicit PpPickThumbRowCache(AppDatabase& database, std::size_t photoBound = kDefaultPhotoBound)
      : _database(database), _photoBound(photoBound) {}

  QCoro::Task<PpPickThumbFacts> read(std::int64_t projectId, std::int64_t imageId);

 private:
  struct Project {
    PpPickThumbRows rows;  // without the photo
    std::optional<QString> watermarkFolder;
    std::unordered_map<std::int64_t, std::optional<PpImage>> photos;
  };

  void keep(std::int64_t projectId, std::int64_t imageId, const PpPickThumbFacts& facts);

  AppDatabase& _database;
  std::size_t _photoBound;
  std::uint64_t _generation = 0;  // what every entry was read under
  std::map<std::int64_t, Project> _projects;
};
