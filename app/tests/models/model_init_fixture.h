// Shared fixture of the model-management tests: a sandbox with its own documents, app data and installed
// resources folders, the settings store open in it, a scripted engine, an in-memory model host, recorded
// telemetry and a manual clock.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "manual_clock.h"
#include "memory_model_host.h"
#include "persistence_fixture.h"
#include "recording_telemetry.h"
#include "scripted_model_engine.h"
#include "service/native/model_init_manager.h"
#include "service/native/onnx_infer_telemetry.h"
#include "utils/app_install_paths.h"

namespace model_init_test {

class FixedInstallPaths final : public AppInstallPaths {
 public:
  QString folder;
  QString resourcesFolder() const override { return folder; }
};

class ModelInitTest : public persistence_test::PersistenceTest {
 protected:
  ModelInitTest();

  QString resourcesDir() const { return sandboxPath() + QStringLiteral("/share/vexilo_ai"); }
  QString installedModelsDir() const { return resourcesDir() + QStringLiteral("/models"); }
  QString downloadedModelsDir() const { return documentsDir() + QStringLiteral("/vexilo_ai/model"); }

  // Installed copies of every start-up model file (content: the relative path), so nothing is missing.
  void installAllStartupFiles();
  // Removes an installed copy and serves `size` bytes for it from the host.
  void moveToHost(const QString& relativePath, qsizetype size);
  // The stored GPU choice; none clears it.
  static void storeGpuChoice(std::optional<bool> enabled);

  ScriptedModelEngine engine;
  MemoryModelHost host;
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  OnnxInferTelemetry inferTelemetry{engine, telemetry, clock};
  ModelInitManager manager{engine, host, telemetry, inferTelemetry, clock};

 private:
  FixedInstallPaths _installPaths;
  ScopedAppInstallPaths _installInstallPaths{_installPaths};
};

// The event's props, or an empty object.
QJsonObject propsOf(const RecordedTrackEvent& event);

}  // namespace model_init_test
