// Storing a scene split: the engine's labels decide which photos go together and the order of the groups;
// the names are numbered in that order without gaps, whatever numbers the engine used.
#include <QDebug>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "data/app_database.h"
#include "face_cluster/data/fc_scene_names.h"
#include "face_cluster/data/fc_scene_repository.h"
#include "face_cluster/data/fc_sql.h"

namespace {

constexpr int kNoScene = -1;

// The distinct labels ascending, the photos that fit no scene last.
std::vector<int> groupOrder(const std::vector<int>& labels) {
  std::vector<int> order = labels;
  std::sort(order.begin(), order.end(), [](int a, int b) {
    if ((a == kNoScene) != (b == kNoScene)) return b == kNoScene;
    return a < b;
  });
  order.erase(std::unique(order.begin(), order.end()), order.end());
  return order;
}

void clearProjectScenes(SqliteConnection& db, std::int64_t projectId) {
  db.prepare("DELETE FROM fc_image_scenes WHERE image_id IN (SELECT id FROM fc_images WHERE project_id = ?)")
      .bind(1, projectId)
      .run();
  db.prepare("DELETE FROM fc_scene_clusters WHERE project_id = ?").bind(1, projectId).run();
}

// One group per label in `order`; the group id of each label.
std::map<int, std::int64_t> insertGroups(SqliteConnection& db, const std::vector<int>& order,
                                         const std::vector<int>& labels, std::int64_t projectId, std::int64_t now) {
  SqliteStatement insert = db.prepare(
      "INSERT INTO fc_scene_clusters (project_id, name, sort_order, created_at, updated_at) VALUES (?, ?, ?, ?, ?)");
  std::map<int, std::int64_t> groupOfLabel;
  std::int64_t numbered = 0;
  for (std::size_t position = 0; position < order.size(); ++position) {
    const int label = order[position];
    const QString name = label == kNoScene ? QStringLiteral("其他") : fcSceneDefaultName(++numbered);
    insert.reset();
    insert.bind(1, projectId).bind(2, name).bind(3, static_cast<std::int64_t>(position)).bind(4, now).bind(5, now).run();
    groupOfLabel[label] = db.lastInsertRowId();
    qDebug().noquote() << "[fc_scene_split] group label" << label << "id" << groupOfLabel[label] << name << "photos"
                       << std::count(labels.begin(), labels.end(), label);
  }
  return groupOfLabel;
}

}  // namespace

QCoro::Task<> FcSceneRepository::replaceProjectScenes(Ids imageIds, std::vector<int> labels, std::int64_t projectId) {
  if (imageIds.size() != labels.size()) throw std::invalid_argument("imageIds 与 labels 长度不一致");
  const std::int64_t now = fc_sql::nowMs(*_clock);
  const std::vector<int> order = groupOrder(labels);
  if (order.empty()) co_return;
  auto task = _database.runWrite(
      [imageIds = std::move(imageIds), labels = std::move(labels), order, projectId, now](SqliteConnection& db) {
        SqliteTransaction transaction(db);
        clearProjectScenes(db, projectId);
        const std::map<int, std::int64_t> groupOfLabel = insertGroups(db, order, labels, projectId, now);
        SqliteStatement link = db.prepare("INSERT INTO fc_image_scenes (image_id, scene_cluster_id) VALUES (?, ?)");
        for (std::size_t i = 0; i < imageIds.size(); ++i) {
          link.reset();
          link.bind(1, imageIds[i]).bind(2, groupOfLabel.at(labels[i])).run();
        }
        db.prepare("UPDATE fc_projects SET is_scene_split = 1, updated_at = ? WHERE id = ?")
            .bind(1, now)
            .bind(2, projectId)
            .run();
        transaction.commit();
      });
  co_await task;
}
