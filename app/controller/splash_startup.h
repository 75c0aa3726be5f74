// The splash screen's start-up work and the state it shows: engine, settings, server, version, database,
// telemetry, system configuration, models, then the sign-in page or the home frame. A failure stops on
// the splash with a retry, which runs again from the step that failed: the steps that succeeded are not
// repeated (the engine library, for one, starts only once per process).
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

#include "app_export.h"

class AppClock;
class AppTelemetry;
class StartupNavigator;
class StartupServices;

enum class StartupStep {
  EngineLibrary,
  EngineSystem,
  VideoPlayback,
  AppStorage,
  GpuPreference,
  Server,
  VersionInfo,
  Database,
  Telemetry,
  SystemConfig,
  Models,
  GpuSync,
  Launch,
};

namespace splash_texts {
inline constexpr char16_t kStarting[] = u"正在启动DErez...";
inline constexpr char16_t kBeginning[] = u"即将开启您的AI之旅...";
inline constexpr char16_t kServices[] = u"正在初始化服务...";
inline constexpr char16_t kSystemConfig[] = u"正在拉取系统配置...";
inline constexpr char16_t kDownloading[] = u"正在下载模型文件...";
inline constexpr char16_t kLoading[] = u"正在准备AI引擎，请稍候...";
inline constexpr char16_t kReady[] = u"AI引擎已就绪";
inline constexpr char16_t kFailedPrefix[] = u"初始化失败：";
inline constexpr char16_t kVersionPrefix[] = u"版本 ";
}  // namespace splash_texts

struct SplashState {
  QString status = QString::fromUtf16(splash_texts::kStarting);
  QString versionText;
  double downloadProgress = 0;
  double loadProgress = 0;
  std::optional<QString> progressText;
  bool isDownloading = false;
  bool isLoading = false;
  bool hasError = false;
  bool coreReady = false;  // everything up to the opened database succeeded once
};

class APP_EXPORT SplashStartup : public QObject, public std::enable_shared_from_this<SplashStartup> {
  Q_OBJECT

 public:
  SplashStartup(StartupServices& services, StartupNavigator& navigator, AppTelemetry& telemetry,
                std::shared_ptr<AppClock> clock);

  // Runs every step from the first. Completes when the start-up has ended (navigated, stopped or failed).
  QCoro::Task<> start();
  // After a failure: runs again from the failed step.
  QCoro::Task<> retry();

  const SplashState& state() const { return _state; }
  // The step that runs next (or failed last); Launch + 1 is never reached: navigation ends the sequence.
  StartupStep nextStep() const { return _nextStep; }
  bool finished() const { return _finished; }

  // The page is gone: nothing is shown or navigated from now on.
  void unmount() { _mounted = false; }
  bool isMounted() const { return _mounted; }
  // Sets the status line (the database recovery writes it too).
  void updateStatus(const QString& status);

 Q_SIGNALS:
  void changed();

 private:
  enum class StepOutcome { Next, Stop };

  QCoro::Task<> runFrom(StartupStep first);
  QCoro::Task<StepOutcome> runStep(StartupStep step);
  QCoro::Task<> prepareModels();
  QCoro::Task<> handleFailure(std::exception_ptr failure);
  void recordLaunch();
  void navigate();
  void redraw();

  StartupServices& _services;
  StartupNavigator& _navigator;
  AppTelemetry& _telemetry;
  std::shared_ptr<AppClock> _clock;
  SplashState _state;
  StartupStep _nextStep = StartupStep::EngineLibrary;
  std::optional<qint64> _launchStartedMs;
  bool _modelsAttempted = false;
  bool _mounted = true;
  bool _running = false;
  bool _finished = false;
};
