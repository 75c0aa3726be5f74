// An import's world: the best-group database of the data tests, the scripted engine and a recording
// progress sink, with the service and a session over them.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "ogp_import_doubles.h"
#include "optimal_group_photo/service/import/ogp_image_import_service.h"
#include "optimal_group_photo/service/import/ogp_image_import_session.h"
#include "optimal_group_photo_data/ogp_data_fixture.h"

namespace ogp_import_test {

class OgpImportFixture : public ogp_test::OgpDataFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A shown window for dialogs; gone at the end of the test.
  void openWindow();

  // A project in its own folder; its id.
  std::int64_t addFolderProject(const QString& name, bool clustered = false, bool detectClosedEyes = true);
  std::int64_t addPhoto(std::int64_t projectId, const QString& path, std::optional<QString> sourcePath = std::nullopt);
  OgpImageImportOutcome runImport(std::int64_t projectId, const QStringList& paths);
  OgpImageImportBatch prepare(std::int64_t projectId, const QStringList& paths);

  std::int64_t count(const QString& table) { return queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
  // The engine's output for the given paths, each photo with `faces` faces.
  void engineAnswers(const QStringList& paths, int faces);

  FakeImportEngine engine;
  RecordingProgressSink sink;
  std::unique_ptr<OgpImageImportSession> session;
  std::unique_ptr<QWidget> window;
};

}  // namespace ogp_import_test
