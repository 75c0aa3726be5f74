// A pick database in a temporary documents root with a manual clock, and rows written directly so that each
// test states the data it starts from.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "face_cluster_data/fc_data_fixture.h"

namespace pp_test {

class PpDataFixture : public fc_test::FcDataFixture {
 protected:
  // <root>/vexilo_ai
  QString appDataDir() const;
  // <root>/vexilo_ai/pp_projects and a folder in it.
  QString ppRoot() const { return appDataDir() + QStringLiteral("/pp_projects"); }
  QString ppFolder(const QString& name) const { return ppRoot() + u'/' + name; }
  // The database file the fixture's AppDatabase opens on first use.
  QString databaseFile() const { return appDataDir() + QStringLiteral("/db/vexilo_ai.db"); }

  std::int64_t addProject(const QString& name, std::int64_t createdAt = 0);
  std::int64_t addImage(std::int64_t projectId, const QString& name, std::int64_t status = 0, std::int64_t stars = 0,
                        std::int64_t flag = 0);
  // A preset with the given watermark type and image file; the columns without a default are given.
  std::int64_t addPreset(const QString& name, std::int64_t isDefault = 0, std::int64_t wmType = 0,
                         std::optional<QString> wmImageFile = std::nullopt);
  std::int64_t addPresetPackage(std::int64_t presetId, const QString& name, std::int64_t sortOrder,
                                std::int64_t isRecommended = 0, std::int64_t isRequired = 0);
  std::int64_t count(const QString& table);

  // Creates the folder (with parents) and, when given, a file in it with the bytes.
  static void makeFolder(const QString& folder);
  static void writeFile(const QString& path, const QByteArray& bytes);
  static QByteArray readFile(const QString& path);
};

}  // namespace pp_test
