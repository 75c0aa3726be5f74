/*
 * Gathers the photo, project, thumbnail edge and settings in a single database task.
 */
#include "pick_photo/data/pp_pick_thumb_rows.h"

#include "data/app_database.h"
#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"

QCoro::Task<PpPickThumbRows> ppReadPickThumbRows(AppDatabase& database, std::int64_t projectId, std::int64_t imageId) {
  // All reads share one closure and connection, so the caller waits once; the photo is looked up
  // by its id alone, without comparing its project.
  auto task = database.run([projectId, imageId](SqliteConnection& db) {
    return PpPickThumbRows{PpImageRepository::imageById(db, imageId), PpProjectRepository::projectById(db, projectId),
                           PpProjectRepository::remotePickThumbMaxEdge(db, projectId),
                           PpSettingsRepository::projectSettings(db, projectId)};
  });
  co_return co_await task;
}
