/*
 * Prepares the files, host contents and settings that the model-management tests start from. Tests
 * call installAllStartupFiles() first and moveToHost() afterwards for the files they want missing,
 * because installing again would write the removed copies back.
 */
#include "model_init_fixture.h"

#include <QFile>

#include "data/app_storage.h"
#include "run_until_done.h"
#include "service/ai_model/models.h"
#include "utils/app_key_value_store.h"

namespace model_init_test {

ModelInitTest::ModelInitTest() {
  _installPaths.folder = resourcesDir();
  test_support::runUntilDone(initAppStorage());
}

void ModelInitTest::installAllStartupFiles() {
  for (const ModelFolderUrls& folder : Models::startupFolders()) {
    for (const QString& url : folder.urls) {
      const QString relativePath = Models::relativePathOfUrl(url);
      // Using the path as content gives each file different, non-empty bytes.
      writeFile(installedModelsDir() + u'/' + relativePath, relativePath.toUtf8());
    }
  }
}

void ModelInitTest::moveToHost(const QString& relativePath, qsizetype size) {
  QFile::remove(installedModelsDir() + u'/' + relativePath);
  host.files.insert(Models::modelUrl(relativePath), QByteArray(size, 'm'));
}

// Removing the key differs from storing false: the CPU retry treats "no choice" and "switched off"
// differently.
void ModelInitTest::storeGpuChoice(std::optional<bool> enabled) {
  const QString key = QLatin1StringView(app_storage_keys::kGpuAccelerationEnabled);
  if (enabled) {
    appStorage().write(key, *enabled);
  } else {
    appStorage().remove(key);
  }
}

QJsonObject propsOf(const RecordedTrackEvent& event) { return event.fields.eventProps.value_or(QJsonObject()); }

}  // namespace model_init_test
