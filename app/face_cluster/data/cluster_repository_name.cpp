// The single name read that the photo sidebar needs for persons it does not find in the person list.
#include "data/app_database.h"
#include "face_cluster/data/cluster_repository.h"

QCoro::Task<std::optional<QString>> ClusterRepository::getClusterName(std::int64_t clusterId) {
  auto task = _database.run([clusterId](SqliteConnection& db) -> std::optional<QString> {
    SqliteStatement statement = db.prepare("SELECT name FROM fc_clusters WHERE id = ?");
    statement.bind(1, clusterId);
    if (!statement.step() || statement.isNull(0)) return std::nullopt;
    return statement.text(0);
  });
  co_return co_await task;
}
