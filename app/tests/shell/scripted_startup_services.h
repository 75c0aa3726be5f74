// Start-up services that record every call and fail, stop or report progress as a test scripts them.
#pragma once

#include <QMap>
#include <QSet>
#include <QStringList>

#include <stdexcept>

#include "controller/startup_navigator.h"
#include "controller/startup_services.h"

// Stands in for the start-up work so that a test can check the order of the steps and what follows
// when one goes wrong. Most methods go through step(), which notes the name in calls and then
// throws if a failure was scripted for it. What the code under test passes in is kept in public
// fields, and the answers it gets back come from other public fields that a test sets beforehand.
class ScriptedStartupServices final : public StartupServices {
 public:
  // The named call throws once (the next call of it succeeds).
  void failOnce(const QString& call, QString message = QStringLiteral("scripted failure")) { _failures.insert(call, message); }

  // A throw from step() inside a coroutine is stored in the task and reaches the caller at
  // co_await; the plain methods, such as packageInfo, throw straight from the call.
  QCoro::Task<> loadEngineLibrary() override { co_return step(QStringLiteral("loadEngineLibrary")); }
  QCoro::Task<> initEngineSystem() override { co_return step(QStringLiteral("initEngineSystem")); }
  QCoro::Task<> initVideoPlayback() override { co_return step(QStringLiteral("initVideoPlayback")); }
  QCoro::Task<> openAppStorage() override { co_return step(QStringLiteral("openAppStorage")); }
  QCoro::Task<> applyGpuPreference() override { co_return step(QStringLiteral("applyGpuPreference")); }
  QCoro::Task<> startServerIfEnabled() override { co_return step(QStringLiteral("startServerIfEnabled")); }
  PackageInfo packageInfo() override {
    step(QStringLiteral("packageInfo"));
    return {QStringLiteral("2.3.4"), 234};
  }
  void writeVersionInfo(const PackageInfo& info) override {
    step(QStringLiteral("writeVersionInfo"));
    // Set after step(), so a scripted failure leaves the earlier value in place.
    writtenVersion = info;
  }
  QCoro::Task<bool> openDatabase() override {
    step(QStringLiteral("openDatabase"));
    // A database that reports false is a different case from one that throws, which failOnce
    // scripts.
    co_return databaseOpens;
  }
  QCoro::Task<> initTelemetry() override { co_return step(QStringLiteral("initTelemetry")); }
  QCoro::Task<QMap<QString, QString>> fetchSystemConfig() override {
    step(QStringLiteral("fetchSystemConfig"));
    co_return QMap<QString, QString>(systemConfig);  // a copy: co_return of a member moves from it
  }
  void applySystemConfig(const QMap<QString, QString>& config) override {
    step(QStringLiteral("applySystemConfig"));
    appliedConfig = config;
  }
  QCoro::Task<> prepareModels(ModelPrepareCallbacks callbacks) override {
    // Runs before the step is recorded or can fail, so a test can report progress first and let
    // the preparation fail afterwards.
    if (duringModels) duringModels(callbacks);
    co_return step(QStringLiteral("prepareModels"));
  }
  QCoro::Task<> resetModels() override { co_return step(QStringLiteral("resetModels")); }
  QCoro::Task<> syncGpuAfterLoad() override { co_return step(QStringLiteral("syncGpuAfterLoad")); }
  // A plain query that is not entered in calls.
  bool hasLaunched() override { return launched; }
  void markLaunched() override {
    step(QStringLiteral("markLaunched"));
    launched = true;
  }
  bool hasStoredAccount() override { return storedAccount; }
  void trackEngineError(const std::exception& error) override { trackedErrors.append(QString::fromUtf8(error.what())); }
  QCoro::Task<> flushGpuReports() override {
    ++gpuReportFlushes;
    co_return;
  }

  QStringList calls;
  bool databaseOpens = true;
  bool launched = false;
  bool storedAccount = false;
  QMap<QString, QString> systemConfig;
  QMap<QString, QString> appliedConfig;
  PackageInfo writtenVersion;
  std::function<void(const ModelPrepareCallbacks&)> duringModels;
  QStringList trackedErrors;
  int gpuReportFlushes = 0;

 private:
  void step(const QString& call) {
    // Recorded before the failure check, so a failed call is listed too, and a retry adds a second
    // entry.
    calls.append(call);
    const auto failure = _failures.constFind(call);
    if (failure == _failures.constEnd()) return;
    // Copied out before remove() drops the entry that the iterator points to.
    const QString message = *failure;
    _failures.remove(call);
    throw std::runtime_error(message.toStdString());
  }

  QMap<QString, QString> _failures;
};

class RecordingNavigator final : public StartupNavigator {
 public:
  void showLogin() override { shown.append(QStringLiteral("login")); }
  void showHome() override { shown.append(QStringLiteral("home")); }
  QStringList shown;
};
