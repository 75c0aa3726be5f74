// The services the start-up sequence drives, one call per step, so that the sequence itself (order,
// statuses, retry, telemetry) does not depend on the engine, the network or the disk.
#pragma once

#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>

#include "app_export.h"
#include "constants/package_info.h"
#include "service/native/model_init_manager.h"

class APP_EXPORT StartupServices {
 public:
  virtual ~StartupServices();

  virtual QCoro::Task<> loadEngineLibrary() = 0;
  virtual QCoro::Task<> initEngineSystem() = 0;
  virtual QCoro::Task<> initVideoPlayback() = 0;
  virtual QCoro::Task<> openAppStorage() = 0;
  virtual QCoro::Task<> applyGpuPreference() = 0;
  virtual QCoro::Task<> startServerIfEnabled() = 0;
  virtual PackageInfo packageInfo() = 0;
  // Writes "version", "versionName" and "platform" into the settings store, in memory.
  virtual void writeVersionInfo(const PackageInfo& info) = 0;
  // True when the database is open; false when the recovery took over (dialogs, restart).
  virtual QCoro::Task<bool> openDatabase() = 0;
  virtual QCoro::Task<> initTelemetry() = 0;
  // Empty when the fetch fails.
  virtual QCoro::Task<QMap<QString, QString>> fetchSystemConfig() = 0;
  virtual void applySystemConfig(const QMap<QString, QString>& config) = 0;
  virtual QCoro::Task<> prepareModels(ModelPrepareCallbacks callbacks) = 0;
  virtual QCoro::Task<> resetModels() = 0;
  virtual QCoro::Task<> syncGpuAfterLoad() = 0;
  // The stored "has_launched" is exactly true.
  virtual bool hasLaunched() = 0;
  virtual void markLaunched() = 0;
  virtual bool hasStoredAccount() = 0;
  // A failed start-up: tags engine errors with the source "splash", then flushes the GPU failure reports.
  virtual void trackEngineError(const std::exception& error) = 0;
  virtual QCoro::Task<> flushGpuReports() = 0;
};
