#include "pick_photo/service/pp_pick_thumb_row_cache.h"

#include "data/app_database.h"
#include "pick_photo/data/pp_project_folders.h"

QCoro::Task<PpPickThumbFacts> PpPickThumbRowCache::read(std::int64_t projectId, std::int64_t imageId) {
  const std::uint64_t generation = _database.changeGeneration();
  if (generation != _generation) {
    _projects.clear();
    _generation = generation;
  }
  if (const auto project = _projects.find(projectId); project != _projects.end()) {
    if (const auto photo = project->second.photos.find(imageId); photo != project->second.photos.end()) {
      PpPickThumbFacts facts{project->second.rows, project->second.watermarkFolder};
      facts.rows.image = photo->second;
      co_return facts;
    }
  }
  // Each awaited in a statement of its own: GCC 12 mishandles an await inside an initializer list.
  auto reading = ppReadPickThumbRows(_database, projectId, imageId);
  PpPickThumbFacts facts;
  facts.rows = co_await reading;
  const PpPickThumbRows& rows = facts.rows;
  if (rows.project && rows.settings && rows.settings->wmEnabled > 0) {
    auto resolving = pp_folders::projectWatermarkDir(rows.project->id, rows.project->name);
    facts.watermarkFolder = co_await resolving;
  }
  // Read under a generation that has moved on, they may be older than the database: used once, not kept.
  if (_database.changeGeneration() == generation && _generation == generation) keep(projectId, imageId, facts);
  co_return facts;
}

void PpPickThumbRowCache::keep(std::int64_t projectId, std::int64_t imageId, const PpPickThumbFacts& facts) {
  Project& project = _projects[projectId];
  if (project.photos.size() >= _photoBound) project.photos.clear();
  project.rows = facts.rows;
  project.rows.image.reset();
  project.watermarkFolder = facts.watermarkFolder;
  project.photos.insert_or_assign(imageId, facts.rows.image);
}
