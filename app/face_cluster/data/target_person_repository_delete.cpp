// Deleting one target person of a project.
#include "data/app_database.h"
#include "face_cluster/data/fc_sql.h"
#include "face_cluster/data/target_person_repository.h"

QCoro::Task<> TargetPersonRepository::deleteTargetPerson(std::int64_t targetPersonId) {
  auto task = _database.runWrite([targetPersonId](SqliteConnection& db) {
    const std::optional<std::int64_t> imageId = fc_sql::scalar(
        db, "SELECT target_person_image_id FROM fc_target_person_faces WHERE target_person_id = ?", targetPersonId);
    if (imageId) {
      SqliteStatement sharing = db.prepare(
          "SELECT 1 FROM fc_target_person_faces WHERE target_person_image_id = ? AND target_person_id != ? LIMIT 1");
      sharing.bind(1, *imageId).bind(2, targetPersonId);
      if (!sharing.step()) db.prepare("DELETE FROM fc_target_person_images WHERE id = ?").bind(1, *imageId).run();
    }
    db.prepare("DELETE FROM fc_target_persons WHERE id = ?").bind(1, targetPersonId).run();
  });
  co_await task;
}
