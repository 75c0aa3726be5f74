// A best-group database in a temporary documents root, and rows written directly so that each test states
// the data it starts from.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "face_cluster_data/fc_data_fixture.h"

namespace ogp_test {

// The database, documents root, clock and statement helpers of the face-clustering fixture, with rows of
// the best-group tables.
class OgpDataFixture : public fc_test::FcDataFixture {
 protected:
  // <root>/vexilo_ai/ogp_projects and a folder in it.
  QString projectsRoot() const;
  QString folder(const QString& name) const { return projectsRoot() + u'/' + name; }

  std::int64_t addProject(const QString& name, const QString& path = QStringLiteral("/nowhere"), std::int64_t createdAt = 0);
  std::int64_t addImage(std::int64_t projectId, const QString& path, std::int64_t createdAt = 0, bool isDeleted = false);
  std::int64_t addCluster(std::int64_t projectId, bool isolated = false, std::optional<QString> name = std::nullopt);
  // A face with the given embedding (empty: a two-value one) at box (10, 20, 30, 40).
  std::int64_t addFace(std::int64_t imageId, std::optional<std::int64_t> clusterId = std::nullopt,
                       const std::vector<float>& feature = {});
  std::int64_t addBakedImage(std::int64_t imageId);
  std::int64_t addBakedFace(std::int64_t bakedImageId, std::int64_t imageId, std::optional<std::int64_t> originalFaceId);
  std::int64_t addAiEdit(std::int64_t imageId, std::int64_t blendSeq, const QString& patchRelPath = QStringLiteral("p.jpg"));

  std::optional<double> queryReal(const QString& sql);
};

}  // namespace ogp_test
