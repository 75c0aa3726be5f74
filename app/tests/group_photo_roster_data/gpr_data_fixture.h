// A roster database in a temporary documents root, with rows written directly so that each test states
// the data it starts from.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "face_cluster_data/fc_data_fixture.h"
#include "group_photo_roster/data/gpr_store_repository.h"

namespace gpr_test {

class GprDataFixture : public fc_test::FcDataFixture {
 protected:
  // <root>/vexilo_ai/gpr_projects and a folder in it.
  QString gprRoot() const;
  QString folder(const QString& name) const { return gprRoot() + u'/' + name; }

  std::int64_t addGprProject(const QString& name, const QString& path, std::int64_t createdAt = 0);
  std::int64_t addIdImage(std::int64_t projectId, const QString& name, const QString& storedPath);
  // A face at box (10 × i, 20, 30, 40) with a seat, bound to the single photo when given.
  std::int64_t addGroupFace(std::int64_t projectId, int i, std::optional<std::int64_t> idImageId = std::nullopt);

  // A face to insert: a square box at (x, y) seated in row 1 at the column, with the stored embedding.
  static GprGroupFaceInsertRow seatedFrontRowFace(double x, double y, double side, std::int64_t column,
                                                  QByteArray feature);

  static void makeFolder(const QString& path);
  static void touch(const QString& path);
};

}  // namespace gpr_test
