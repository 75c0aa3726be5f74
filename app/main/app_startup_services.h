// The start-up steps on the app's real services: the engine library and its client, the settings store,
// the client-selection server, telemetry, the cloud's system configuration and the model manager. They own
// the process's AI image settings, kept in the settings store and the credential store.
//
// The splash waits for the model files only: the basic models load behind the next page (the home frame),
// then the GPU state is read. Whoever needs them meanwhile waits through the model manager. A failed load is
// tracked as the splash's engine error and shown where the app shows its notices.
#pragma once

#include <functional>
#include <memory>

#include "app_export.h"
#include "controller/startup_services.h"

class AiEngineErrorTracker;
class AiImageApiSettingsStorage;
class CredentialStore;
class DetachedTasks;
class ModelEngineClient;
class OnnxInferTelemetry;
class Server;
class SystemConfigService;

struct AppStartupDeps {
  ModelEngineClient* engine = nullptr;
  ModelInitManager* models = nullptr;
  OnnxInferTelemetry* inferTelemetry = nullptr;
  AiEngineErrorTracker* engineErrors = nullptr;
  Server* server = nullptr;
  std::function<QCoro::Task<bool>()> openDatabase;  // the splash's recovery flow
  // Where the session token and the AI provider keys are kept; none: the desktop session's.
  std::shared_ptr<CredentialStore> credentials;
  // Keeps the basic models' load running behind the pages until it ends (drained at quitting).
  DetachedTasks* detachedTasks = nullptr;
  // Shows the user a failed basic load's message; none: it is only logged.
  std::function<void(const QString& message)> showModelFailure;
};

class APP_EXPORT AppStartupServices final : public StartupServices {
 public:
  explicit AppStartupServices(AppStartupDeps deps);
  ~AppStartupServices() override;

  void setDatabaseOpener(std::function<QCoro::Task<bool>()> opener) { _deps.openDatabase = std::move(opener); }

  QCoro::Task<> loadEngineLibrary() override;
  QCoro::Task<> initEngineSystem() override;
  QCoro::Task<> initVideoPlayback() override;
  QCoro::Task<> openAppStorage() override;
  QCoro::Task<> applyGpuPreference() override;
  QCoro::Task<> startServerIfEnabled() override;
  PackageInfo packageInfo() override;
  void writeVersionInfo(const PackageInfo& info) override;
  QCoro::Task<bool> openDatabase() override;
  QCoro::Task<> initTelemetry() override;
  QCoro::Task<QMap<QString, QString>> fetchSystemConfig() override;
  void applySystemConfig(const QMap<QString, QString>& config) override;
  // The model files; then the basic models start loading behind the next page.
  QCoro::Task<> prepareModels(ModelPrepareCallbacks callbacks) override;
  QCoro::Task<> resetModels() override;
  // Nothing here: the background load reads the GPU state once it has ended.
  QCoro::Task<> syncGpuAfterLoad() override;
  bool hasLaunched() override;
  void markLaunched() override;
  bool hasStoredAccount() override;
  void trackEngineError(const std::exception& error) override;
  QCoro::Task<> flushGpuReports() override;

  // The one AI image settings storage of the process, over the settings store once it is open and the
  // credential store that also keeps the session token.
  AiImageApiSettingsStorage& aiImageApiSettings() const { return *_aiImageApiSettings; }

 private:
  QCoro::Task<> loadBasicModelsBehind();

  AppStartupDeps _deps;
  std::unique_ptr<SystemConfigService> _systemConfig;
  std::unique_ptr<AiImageApiSettingsStorage> _aiImageApiSettings;
};
