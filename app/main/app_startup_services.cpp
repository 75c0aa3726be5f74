#include "main/app_startup_services.h"

#include <QDebug>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "constants/app_platform.h"
#include "controller/splash_startup.h"
#include "data/app_storage.h"
#include "data/session_token_storage.h"
#include "entity/photog.h"
#include "server/server.h"
#include "service/ai_image/ai_image_api_settings_storage.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "service/api/account_cloud_session.h"
#include "service/api/cloud_service_context.h"
#include "service/api/system_config_service.h"
#include "service/error_format.h"
#include "service/my_strings.h"
#include "service/native/ai_engine_error_tracker.h"
#include "service/native/model_engine_client.h"
#include "service/native/onnx_infer_telemetry.h"
#include "service/native/performance_settings.h"
#include "service/tracking/tracking_service.h"
#include "utils/app_key_value_store.h"
#include "utils/detached_tasks.h"
#include "utils/keychain_credential_store.h"

namespace keys = app_storage_keys;

AppStartupServices::AppStartupServices(AppStartupDeps deps) : _deps(std::move(deps)) {
  if (!_deps.credentials) _deps.credentials = std::make_shared<KeychainCredentialStore>();
  _aiImageApiSettings = std::make_unique<AiImageApiSettingsStorage>(
      []() -> AppKeyValueStore& { return appStorage(); }, _deps.credentials);
}

AppStartupServices::~AppStartupServices() = default;

QCoro::Task<> AppStartupServices::loadEngineLibrary() {
  initEngineLib();
  co_return;
}

QCoro::Task<> AppStartupServices::initEngineSystem() {
  const QString status = co_await EngineApi::initSystem();
  qInfo().noquote() << "[STARTUP] initSystem" << status;
}

QCoro::Task<> AppStartupServices::initVideoPlayback() {
  // Qt's media playback needs no process-wide start: each player sets itself up when it is created.
  co_return;
}

QCoro::Task<> AppStartupServices::openAppStorage() {
  co_await initAppStorage();
  co_await initSessionTokenStorage(_deps.credentials);
}

QCoro::Task<> AppStartupServices::applyGpuPreference() { co_await PerformanceSettings::applyForModelLoad(*_deps.engine); }

QCoro::Task<> AppStartupServices::startServerIfEnabled() { co_await _deps.server->startIfEnabled(); }

PackageInfo AppStartupServices::packageInfo() { return ::packageInfo(); }

void AppStartupServices::writeVersionInfo(const PackageInfo& info) {
  AppKeyValueStore& store = appStorage();
  store.writeInMemory(QString::fromLatin1(keys::kVersion), QString::number(info.buildNumber));
  store.writeInMemory(QString::fromLatin1(keys::kVersionName), info.versionName);
  store.writeInMemory(QString::fromLatin1(keys::kPlatform), QString::fromLatin1(kAppPlatformName));
}

QCoro::Task<bool> AppStartupServices::openDatabase() { co_return co_await _deps.openDatabase(); }

QCoro::Task<> AppStartupServices::initTelemetry() {
  TrackingService& tracking = TrackingService::instance();
  tracking.setGpuReportDrain([infer = _deps.inferTelemetry](bool force) { return infer->flushReports(force); });
  co_await tracking.init();
}

QCoro::Task<QMap<QString, QString>> AppStartupServices::fetchSystemConfig() {
  if (!_systemConfig)
    _systemConfig = std::make_unique<SystemConfigService>(
        makeCloudServiceContext(appCloudSession()));
  co_return co_await _systemConfig->getConfigMap();
}

void AppStartupServices::applySystemConfig(const QMap<QString, QString>& config) {
  MyStrings::applySystemConfig(config);
  AiInpaintRemoteConfig::instance().apply(config);
}

QCoro::Task<> AppStartupServices::prepareModels(ModelPrepareCallbacks callbacks) {
  co_await _deps.models->prepareModelFiles(std::move(callbacks));
  // The splash's callbacks are not handed on: the splash goes while the load runs.
  _deps.detachedTasks->keep(loadBasicModelsBehind());
}

QCoro::Task<> AppStartupServices::loadBasicModelsBehind() {
  std::optional<QString> failure;
  try {
    co_await _deps.models->loadBasicModelSet({});
    co_await PerformanceSettings::syncAfterModelLoad(*_deps.engine);
  } catch (const std::exception& error) {
    trackEngineError(error);
    failure = QString::fromUtf16(splash_texts::kFailedPrefix) + formatUserError(error);
  }
  if (!failure) co_return;
  qWarning().noquote() << "[STARTUP]" << *failure;
  if (_deps.showModelFailure) _deps.showModelFailure(*failure);
}

QCoro::Task<> AppStartupServices::resetModels() { co_await _deps.models->resetLoadedState(); }

QCoro::Task<> AppStartupServices::syncGpuAfterLoad() { co_return; }

bool AppStartupServices::hasLaunched() {
  return appStorage().readBool(QString::fromLatin1(keys::kHasLaunched)) == std::optional<bool>(true);
}

void AppStartupServices::markLaunched() { appStorage().write(QString::fromLatin1(keys::kHasLaunched), true); }

bool AppStartupServices::hasStoredAccount() { return Photog::getFromLocal().has_value(); }

void AppStartupServices::trackEngineError(const std::exception& error) {
  _deps.engineErrors->trackAiEngineError(error, QStringLiteral("splash"));
}

QCoro::Task<> AppStartupServices::flushGpuReports() {
  // Telemetry about the failure must not hide the failure itself.
  std::optional<QString> failure;
  try {
    co_await _deps.inferTelemetry->flushReports(true);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (failure) qWarning().noquote() << "[STARTUP] GPU 失败报告未能发送:" << *failure;
}
