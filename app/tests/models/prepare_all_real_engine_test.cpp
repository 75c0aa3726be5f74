// Start-up preparation from an empty data folder, end to end: the model files come over HTTP from the local
// model host, the basic models load in the real engine library, and a second start downloads nothing.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <optional>

#include "bridge_client/engine_eye_smart_pick_api.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "data/app_storage.h"
#include "model_host_process.h"
#include "model_init_fixture.h"
#include "run_until_done.h"
#include "service/ai_model/models.h"
#include "service/ai_model/qt_model_http_client.h"
#include "vexilo_test_paths.h"

namespace model_init_test {
namespace {

using test_support::runUntilDone;

const QString kPublicModels = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/models");
const QString kContractModels = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/contract_models");

// The relative paths of the files under a folder.
QStringList filesUnder(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(QDir(folder).relativeFilePath(it.next()));
  files.sort();
  return files;
}

class PrepareAllOnRealEngine : public persistence_test::PersistenceTest {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }

  void SetUp() override {
    _installPaths.folder = sandboxPath() + QStringLiteral("/share/vexilo_ai");  // an empty build-tree install
    runUntilDone(initAppStorage());
    for (const QString& root : {kPublicModels, kContractModels}) {
      ASSERT_TRUE(QFileInfo(root).isDir()) << root.toStdString() << " is made by scripts/setup.sh";
    }
    const std::expected<QString, QString> address = _host.start({kPublicModels, kContractModels});
    ASSERT_TRUE(address.has_value()) << address.error().toStdString();
    Models::setDownloadHost(*address);
  }

  // One start of the app: a fresh manager over the process's engine and a fresh HTTP client.
  std::optional<QString> runStart(RecordingTelemetry& telemetry, int& downloadCallbacks) {
    QtModelHttpClient http;
    OnnxInferTelemetry inferTelemetry(_engine, telemetry, systemAppClock());
    ModelInitManager manager(_engine, http, telemetry, inferTelemetry, systemAppClock());
    ModelPrepareCallbacks callbacks;
    callbacks.onDownloadProgress = [&downloadCallbacks](double, const QString&) { ++downloadCallbacks; };
    try {
      runUntilDone(manager.prepareAll(callbacks));
    } catch (const std::exception& error) {
      return QString::fromUtf8(error.what());
    }
    if (!manager.isReady()) return QStringLiteral("prepareAll returned without being ready");
    return std::nullopt;
  }

  QString downloadedModelsDir() const { return documentsDir() + QStringLiteral("/vexilo_ai/model"); }

 private:
  FixedInstallPaths _installPaths;
  ScopedAppInstallPaths _installInstallPaths{_installPaths};
  BridgeModelEngineClient _engine;
  ModelHostProcess _host;
};

TEST_F(PrepareAllOnRealEngine, FirstStartDownloadsEveryFileAndLoadsTheBasicModelsSecondStartDownloadsNothing) {
  runUntilDone(EngineApi::clearBasicModels());
  RecordingTelemetry firstTelemetry;
  int firstDownloads = 0;
  const std::optional<QString> firstFailure = runStart(firstTelemetry, firstDownloads);
  ASSERT_FALSE(firstFailure) << firstFailure->toStdString();

  ASSERT_EQ(firstTelemetry.named("model_mgr_download_start").size(), 1);
  EXPECT_EQ(propsOf(firstTelemetry.named("model_mgr_download_start").front()).value("file_count").toInt(), 30);
  EXPECT_EQ(firstTelemetry.named("model_mgr_download_finish").front().fields.result, 1);
  EXPECT_GT(firstDownloads, 30);
  // The host also serves the models the tools fetch when first used; the start-up takes only its own.
  const QStringList served = filesUnder(kPublicModels) + filesUnder(kContractModels);
  QStringList downloaded = filesUnder(downloadedModelsDir());
  downloaded.removeAll(QStringLiteral("model_metadata.json"));
  EXPECT_EQ(downloaded.size(), 30);
  for (const QString& file : downloaded) EXPECT_TRUE(served.contains(file)) << file.toStdString();
  for (const QString& onDemand : {QStringLiteral("codeformer/codeformer.onnx"), QStringLiteral("real_esrgan/RealESRGAN_x4.onnx"),
                                  QStringLiteral("birefnet_portrait/birefnet_portrait_fp16.onnx")}) {
    EXPECT_TRUE(served.contains(onDemand)) << onDemand.toStdString();
    EXPECT_FALSE(downloaded.contains(onDemand)) << onDemand.toStdString();
  }
  const QList<RecordedTrackEvent> loads = firstTelemetry.named("model_mgr_load_finish");
  ASSERT_EQ(loads.size(), 1);
  EXPECT_EQ(loads.front().fields.result, 1);
  EXPECT_EQ(propsOf(loads.front()).value("model_count").toInt(), 9);

  // The detector really is in the engine: a check that needs it runs instead of failing with "未加载".
  const QString photo = sandboxPath() + QStringLiteral("/photo.png");
  QImage image(320, 240, QImage::Format_RGB888);
  image.fill(Qt::black);
  ASSERT_TRUE(image.save(photo, "PNG"));
  EXPECT_EQ(runUntilDone(EngineApi::detectEyeState(photo, 0.9f)).image_width, 320u);

  runUntilDone(EngineApi::clearBasicModels());
  RecordingTelemetry secondTelemetry;
  int secondDownloads = 0;
  const std::optional<QString> secondFailure = runStart(secondTelemetry, secondDownloads);
  ASSERT_FALSE(secondFailure) << secondFailure->toStdString();
  EXPECT_EQ(secondDownloads, 0);
  EXPECT_TRUE(secondTelemetry.named("model_mgr_download_start").isEmpty());
  EXPECT_EQ(secondTelemetry.named("model_mgr_load_finish").front().fields.result, 1);
}

}  // namespace
}  // namespace model_init_test
