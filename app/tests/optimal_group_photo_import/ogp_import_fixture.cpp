/*
 * Gives each test a fresh database, progress sink and import session, and turns the service's
 * coroutines into plain calls. A test adds project and photo rows, scripts the engine's output,
 * then runs an import or only its preparation and waits for the result. Each run builds its own
 * service, while engine, sink and session are shared, so what they recorded carries over between
 * runs in one test.
 */
#include "ogp_import_fixture.h"

#include <QCoreApplication>
#include <QDir>

namespace ogp_import_test {

void OgpImportFixture::SetUp() {
  OgpDataFixture::SetUp();
  session = std::make_unique<OgpImageImportSession>(sink);
}

void OgpImportFixture::TearDown() {
  window.reset();
  // Widgets released through deleteLater go now, before the base fixture is torn down, since no
  // event loop runs in between to delete them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  OgpDataFixture::TearDown();
}

void OgpImportFixture::openWindow() {
  window = std::make_unique<QWidget>();
  window->resize(1400, 800);
  window->show();
}

std::int64_t OgpImportFixture::addFolderProject(const QString& name, bool clustered, bool detectClosedEyes) {
  const QString path = folder(name);
  QDir().mkpath(path);
  const std::int64_t id = addProject(name, path);
  exec(QStringLiteral("UPDATE ogp_projects SET is_clustered = %1, auto_detect_closed_eye = %2 WHERE id = %3")
           .arg(clustered ? 1 : 0)
           .arg(detectClosedEyes ? 1 : 0)
           .arg(id));
  return id;
}

std::int64_t OgpImportFixture::addPhoto(std::int64_t projectId, const QString& path, std::optional<QString> sourcePath) {
  const std::int64_t id = addImage(projectId, path);
  if (sourcePath) exec(QStringLiteral("UPDATE ogp_images SET source_path = '%1' WHERE id = %2").arg(*sourcePath).arg(id));
  return id;
}

OgpImageImportOutcome OgpImportFixture::runImport(std::int64_t projectId, const QStringList& paths) {
  OgpImageImportService service(database(), engine, projectId, clock());
  OgpImageImportOutcome outcome = await(service.import(paths, *session));
  // Phase texts are queued from the database thread; when its answers came back before the import awaited
  // them, no event loop ran in between, so the texts are still waiting for the sink.
  QCoreApplication::sendPostedEvents();
  return outcome;
}

OgpImageImportBatch OgpImportFixture::prepare(std::int64_t projectId, const QStringList& paths) {
  OgpImageImportService service(database(), engine, projectId, clock());
  return await(service.prepareBatch(paths));
}

void OgpImportFixture::engineAnswers(const QStringList& paths, int faces) {
  // Clears the previous script, so a second call replaces the earlier answers instead of adding to
  // them.
  engine.importOutput = {};
  for (const QString& path : paths) engine.importOutput.image_results.push_back(analysedPhoto(path, faces));
}

}  // namespace ogp_import_test
