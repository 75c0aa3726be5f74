// A best-group database in a temporary documents root, a manual clock, and rows written directly so that
// each test states the data it starts from.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/app_database.h"
#include "run_until_done.h"
#include "support/manual_clock.h"

namespace ogp_test {

class OgpDataFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  template <class T>
  T await(QCoro::Task<T> task) {
    return test_support::runUntilDone(std::move(task));
  }

  AppDatabase& database() { return *_database; }
  std::shared_ptr<ManualClock> clock() { return _clock; }
  // <root>/vexilo_ai/ogp_projects and a folder in it.
  QString projectsRoot() const;
  QString folder(const QString& name) const { return projectsRoot() + u'/' + name; }
  std::int64_t nowMs() const { return _clock->now().toMSecsSinceEpoch(); }

  std::int64_t addProject(const QString& name, const QString& path = QStringLiteral("/nowhere"), std::int64_t createdAt = 0);
  std::int64_t addImage(std::int64_t projectId, const QString& path, std::int64_t createdAt = 0, bool isDeleted = false);
  std::int64_t addCluster(std::int64_t projectId, bool isolated = false, std::optional<QString> name = std::nullopt);
  // A face with the given embedding (empty: a two-value one) at box (10, 20, 30, 40).
  std::int64_t addFace(std::int64_t imageId, std::optional<std::int64_t> clusterId = std::nullopt,
                       const std::vector<float>& feature = {});
  std::int64_t addBakedImage(std::int64_t imageId);
  std::int64_t addBakedFace(std::int64_t bakedImageId, std::int64_t imageId, std::optional<std::int64_t> originalFaceId);
  std::int64_t addAiEdit(std::int64_t imageId, std::int64_t blendSeq, const QString& patchRelPath = QStringLiteral("p.jpg"));

  void exec(const QString& sql);
  // The first column of the first row (-1 for none or NULL).
  std::int64_t queryInt(const QString& sql);
  std::optional<QString> queryText(const QString& sql);
  std::optional<double> queryReal(const QString& sql);
  std::int64_t write(std::function<std::int64_t(SqliteConnection&)> action);

 private:
  QTemporaryDir _dir;
  std::unique_ptr<AppDatabase> _database;
  std::shared_ptr<ManualClock> _clock = std::make_shared<ManualClock>();
};

}  // namespace ogp_test
