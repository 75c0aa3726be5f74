/*
 * Gives each test its own documents and app data folders inside a temporary sandbox, and drops the
 * cached paths before and after it, so that one test's folders don't leak into the next.
 */
#include "persistence_fixture.h"

#include <QFileInfo>

#include "data/app_storage.h"
#include "run_until_done.h"
#include "utils/app_documents_path.h"

namespace persistence_test {

PersistenceTest::PersistenceTest() {
  _platformPaths.documents = documentsDir();
  _platformPaths.applicationSupport = appSupportDir();
  resetAppDocumentsPathCache();
}

PersistenceTest::~PersistenceTest() {
  // Faults go first, so that releasing the storage can't run into an injected error.
  _fileSystem.clearFaults();
  test_support::runUntilDone(releaseAppStorageForReset());
  resetAppDocumentsPathCache();
}

void PersistenceTest::writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

QByteArray PersistenceTest::readFile(const QString& path) {
  QFile file(path);
  // A file that can't be opened reads as empty, just like an empty file; use exists() to tell them
  // apart.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace persistence_test
