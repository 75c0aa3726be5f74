// A face-clustering database in a temporary documents root, a manual clock, and rows written directly so
// that each test states the data it starts from.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "data/app_database.h"
#include "run_until_done.h"
#include "support/manual_clock.h"

namespace fc_test {

class FcDataFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  template <class T>
  T await(QCoro::Task<T> task) {
    return test_support::runUntilDone(std::move(task));
  }

  AppDatabase& database() { return *_database; }
  std::shared_ptr<ManualClock> clock() { return _clock; }
  // <root>/vexilo_ai/projects
  QString projectsRoot() const;
  std::int64_t nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

  // Rows as they would stand in the tables; ids as given by the database.
  std::int64_t addProject(const QString& name, const QString& path = QStringLiteral("/nowhere"), std::int64_t createdAt = 0);
  std::int64_t addImage(std::int64_t projectId, const QString& path, std::int64_t createdAt = 0,
                        std::optional<std::int64_t> isDeleted = 0, std::optional<std::int64_t> width = std::nullopt,
                        std::optional<std::int64_t> height = std::nullopt);
  std::int64_t addCluster(std::int64_t projectId, std::int64_t imageCount = 0, bool isolated = false,
                          std::optional<std::int64_t> targetPersonId = std::nullopt,
                          std::optional<QString> name = std::nullopt);
  std::int64_t addFace(std::int64_t imageId, std::optional<std::int64_t> clusterId = std::nullopt,
                       std::optional<double> confidence = std::nullopt);
  void setRepresentativeFace(std::int64_t clusterId, std::int64_t faceId);
  std::int64_t addScene(std::int64_t projectId, const QString& name, std::int64_t sortOrder);
  void link(std::int64_t imageId, std::int64_t sceneId);

  // Runs SQL that returns no rows.
  void exec(const QString& sql);
  // The first column of the first row (-1 for none or NULL).
  std::int64_t queryInt(const QString& sql);
  std::optional<QString> queryText(const QString& sql);
  std::int64_t write(std::function<std::int64_t(SqliteConnection&)> action);

 private:
  QTemporaryDir _dir;
  std::unique_ptr<AppDatabase> _database;
  std::shared_ptr<ManualClock> _clock = std::make_shared<ManualClock>();
};

}  // namespace fc_test
