/*
 * Fills a project with clusters, photos and faces and gives tests a controller over it, either
 * bare or already loaded. Setup keeps the cluster ids by position, and the label and image helpers
 * turn ids and paths back into short names that tests can compare. Loading is asynchronous, so
 * opening a controller starts it and then runs a local event loop until the loading flag falls.
 * The controllers share the fixture's event bus, so an event emitted by a test reaches those still
 * listening.
 */
#include "fc_clustered_controller_fixture.h"

#include <QEventLoop>
#include <QTimer>

#include "face_cluster/data/project_repository.h"

namespace fc_test {

void FcClusteredFixture::SetUp() {
  FcDataFixture::SetUp();
  projectId = addProject(QStringLiteral("婚礼"));
  // Counts fall from 80 for P0 to 10 for P7. They are stored values: each cluster still gets just
  // one photo row.
  for (int position = 0; position < kPersons; ++position)
    personIds.push_back(addClusterWithPhoto(QStringLiteral("P%1").arg(position), 80 - 10 * position, false));
  // I0's 100 exceeds every person's count, so a sort that mixed isolated clusters with persons
  // would put it first.
  const std::int64_t isolatedCounts[kIsolated] = {100, 50, 5};
  for (int position = 0; position < kIsolated; ++position)
    isolatedIds.push_back(addClusterWithPhoto(QStringLiteral("I%1").arg(position), isolatedCounts[position], true));
  addImage(projectId, QStringLiteral("/p/U0.jpg"));
  addImage(projectId, QStringLiteral("/p/U1.jpg"));
}

std::int64_t FcClusteredFixture::addClusterWithPhoto(const QString& name, std::int64_t imageCount, bool isolated) {
  const std::int64_t clusterId = addCluster(projectId, imageCount, isolated, std::nullopt, name);
  const std::int64_t imageId = addImage(projectId, QStringLiteral("/p/%1.jpg").arg(name));
  addFace(imageId, clusterId, 0.9);
  imageOfCluster[clusterId] = imageId;
  return clusterId;
}

std::unique_ptr<FcClusteredController> FcClusteredFixture::newController() {
  ProjectRepository projects(database(), clock());
  const std::optional<Project> project = await(projects.getProject(projectId));
  // ASSERT_TRUE cannot be used in a function that returns a value, so a missing project is
  // recorded here and an empty one is passed on.
  EXPECT_TRUE(project.has_value());
  return std::make_unique<FcClusteredController>(project.value_or(Project{}), database(), events, clock());
}

std::unique_ptr<FcClusteredController> FcClusteredFixture::openController() {
  std::unique_ptr<FcClusteredController> controller = newController();
  controller->onInit();
  waitUntilLoaded(*controller);
  return controller;
}

void FcClusteredFixture::waitUntilLoaded(FcClusteredController& controller) {
  // If loading is already over, no further signal may come and the loop would run until the
  // timeout.
  if (!controller.isLoading()) return;
  QEventLoop loop;
  // The loop is the connection's context object, so the lambda is disconnected when the loop goes
  // out of scope.
  QObject::connect(&controller, &FcClusteredController::changed, &loop, [&controller, &loop] {
    if (!controller.isLoading()) loop.quit();
  });
  QTimer safety;  // a reload that never ends fails the test instead of hanging it
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, &loop, &QEventLoop::quit);
  safety.start(test_support::kSafetyTimeout);
  loop.exec();
  // The timer also ends the loop, so this check tells a finished reload from a timeout.
  EXPECT_FALSE(controller.isLoading());
}

void FcClusteredFixture::drainDatabase() {
  // The database thread answers in order, and its answers reach the event loop in that order.
  queryInt(QStringLiteral("SELECT 1"));
}

QString FcClusteredFixture::label(std::int64_t clusterId) const {
  for (std::size_t i = 0; i < personIds.size(); ++i)
    if (personIds[i] == clusterId) return QStringLiteral("P%1").arg(i);
  for (std::size_t i = 0; i < isolatedIds.size(); ++i)
    if (isolatedIds[i] == clusterId) return QStringLiteral("I%1").arg(i);
  return QStringLiteral("?");
}

std::vector<QString> FcClusteredFixture::labels(const std::vector<std::int64_t>& ids) const {
  std::vector<QString> result;
  for (std::int64_t id : ids) result.push_back(label(id));
  return result;
}

std::vector<QString> FcClusteredFixture::imageNames(const std::vector<ImageModel>& images) const {
  std::vector<QString> names;
  for (const ImageModel& image : images) names.push_back(image.path.section(QLatin1Char('/'), -1));
  return names;
}

ClusterModel FcClusteredFixture::person(const FcClusteredController& controller, int position) const {
  // The position is in the controller's current order, not in personIds: after an ascending sort
  // by count, position 0 is P7. An index past the end throws.
  return controller.clusters().at(static_cast<std::size_t>(position));
}

ClusterModel FcClusteredFixture::isolated(const FcClusteredController& controller, int position) const {
  return controller.isolatedClusters().at(static_cast<std::size_t>(position));
}

}  // namespace fc_test
