// Shared fixture of the model tests: a sandbox holding the documents root (R/vexilo_ai/model is the
// downloaded-models folder) and the installed resources folder (<resources>/models, <resources>/vxai.bin),
// a file system that can fail chosen operations, and the download host restored afterwards.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "persistence/persistence_fixture.h"
#include "service/ai_model/models.h"
#include "utils/app_documents_path.h"
#include "utils/app_install_paths.h"

namespace model_test {

// The folder is read on each call, so the fixture's constructor body can fill it in after the
// object has been installed.
class SandboxInstallPaths : public AppInstallPaths {
 public:
  QString folder;
  QString resourcesFolder() const override { return folder; }
};

class ModelFilesTest : public testing::Test {
 protected:
  ModelFilesTest() {
    _installPaths.folder = _sandbox.path() + QStringLiteral("/share/vexilo_ai");
    registerAppDocumentsRoot(_sandbox.path() + QStringLiteral("/Documents"));
  }
  ~ModelFilesTest() override {
    resetAppDocumentsPathCache();
    Models::setDownloadHost(_previousHost);
  }

  QString installedDir() const { return _installPaths.folder + QStringLiteral("/models"); }
  QString downloadedDir() const { return _sandbox.path() + QStringLiteral("/Documents/vexilo_ai/model"); }
  QString metadataPath() const { return downloadedDir() + QStringLiteral("/model_metadata.json"); }

  // ASSERT macros return from the function they stand in, which is why this returns void. A failed
  // write ends writeFile() and marks the test failed, but the calling test carries on.
  static void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // A file that cannot be opened gives empty bytes, the same as an empty file, so use exists()
  // where the difference matters.
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static bool exists(const QString& path) { return QFileInfo::exists(path); }

  void writeMetadataText(const QByteArray& json) { writeFile(metadataPath(), json); }
  // Text that does not parse, or whose root is not an object, comes back as an empty object.
  QJsonObject metadataOnDisk() const { return QJsonDocument::fromJson(readFile(metadataPath())).object(); }

  QTemporaryDir _sandbox;
  persistence_test::FaultyFileSystem _fileSystem;

 private:
  // Members are destroyed in reverse order, so the scoped installers below go before the objects
  // they refer to. Keep each installer after its target.
  SandboxInstallPaths _installPaths;
  ScopedAppFileSystem _installFileSystem{_fileSystem};
  ScopedAppInstallPaths _installInstallPaths{_installPaths};
  // Read while the members are initialised, before a test body can set another host, so the
  // destructor restores the value from before the test.
  QString _previousHost = Models::downloadHost();
};

}  // namespace model_test
