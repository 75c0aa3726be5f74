// The splash's start-up sequence: step order, where it ends, what it records, and the retry, which runs
// again from the failed step without repeating the steps that succeeded.
#include <QJsonObject>
#include <gtest/gtest.h>

#include <memory>

#include "controller/splash_startup.h"
#include "run_until_done.h"
#include "scripted_startup_services.h"
#include "support/manual_clock.h"
#include "support/recording_telemetry.h"

using test_support::runUntilDone;

namespace {

const QStringList kAllSteps{
    QStringLiteral("loadEngineLibrary"), QStringLiteral("initEngineSystem"),  QStringLiteral("initVideoPlayback"),
    QStringLiteral("openAppStorage"),    QStringLiteral("applyGpuPreference"), QStringLiteral("startServerIfEnabled"),
    QStringLiteral("packageInfo"),       QStringLiteral("writeVersionInfo"),   QStringLiteral("openDatabase"),
    QStringLiteral("initTelemetry"),     QStringLiteral("fetchSystemConfig"),  QStringLiteral("applySystemConfig"),
    QStringLiteral("prepareModels"),     QStringLiteral("syncGpuAfterLoad"),   QStringLiteral("markLaunched"),
};

class SplashStartupTest : public testing::Test {
 protected:
  std::shared_ptr<SplashStartup> makeStartup() {
    return std::make_shared<SplashStartup>(services, navigator, telemetry, clock);
  }

  QJsonObject launchProps(int index = 0) const {
    return *telemetry.named(QStringLiteral("app_launch")).at(index).fields.eventProps;
  }

  ScriptedStartupServices services;
  RecordingNavigator navigator;
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(SplashStartupTest, RunsEveryStepInOrderAndGoesToTheLoginPageWithoutAStoredAccount) {
  services.systemConfig = {{QStringLiteral("dn_host"), QStringLiteral("https://h.example")}};
  auto startup = makeStartup();
  runUntilDone(startup->start());
  EXPECT_EQ(services.calls, kAllSteps);
  EXPECT_EQ(services.appliedConfig, services.systemConfig);
  EXPECT_EQ(navigator.shown, QStringList{QStringLiteral("login")});
  EXPECT_EQ(startup->state().status, QStringLiteral("AI引擎已就绪"));
  EXPECT_EQ(startup->state().versionText, QStringLiteral("版本 2.3.4"));
  EXPECT_EQ(services.writtenVersion.buildNumber, 234);
  EXPECT_TRUE(startup->state().coreReady);
  EXPECT_FALSE(startup->state().hasError);
  EXPECT_TRUE(startup->finished());
}

TEST_F(SplashStartupTest, AStoredAccountGoesToTheHomeFrameAndOnlyTheFirstLaunchIsFirst) {
  services.storedAccount = true;
  for (bool expectedFirst : {true, false}) {
    telemetry.events.clear();
    runUntilDone(makeStartup()->start());
    ASSERT_EQ(telemetry.named(QStringLiteral("app_launch")).size(), 1);
    EXPECT_EQ(launchProps().value(QStringLiteral("is_first_launch")).toBool(), expectedFirst);
  }
  EXPECT_EQ(navigator.shown, (QStringList{QStringLiteral("home"), QStringLiteral("home")}));
}

TEST_F(SplashStartupTest, ADatabaseThatDoesNotOpenStopsWithoutErrorOrNavigation) {
  services.databaseOpens = false;
  auto startup = makeStartup();
  runUntilDone(startup->start());
  EXPECT_EQ(services.calls.last(), QStringLiteral("openDatabase"));
  EXPECT_FALSE(startup->state().hasError);
  EXPECT_FALSE(startup->state().coreReady);
  EXPECT_TRUE(navigator.shown.isEmpty());
  EXPECT_TRUE(telemetry.named(QStringLiteral("app_launch")).isEmpty());
}

// For each step that can fail: the failure shows "初始化失败：" and the retry button; the retry runs
// that step again and everything after it, never what succeeded before.
TEST_F(SplashStartupTest, ARetryRunsAgainFromTheFailedStepOnly) {
  const QStringList failing{QStringLiteral("loadEngineLibrary"), QStringLiteral("initEngineSystem"),
                            QStringLiteral("openAppStorage"),    QStringLiteral("startServerIfEnabled"),
                            QStringLiteral("writeVersionInfo"),  QStringLiteral("openDatabase"),
                            QStringLiteral("initTelemetry"),     QStringLiteral("fetchSystemConfig"),
                            QStringLiteral("prepareModels"),     QStringLiteral("syncGpuAfterLoad")};
  for (const QString& step : failing) {
    SCOPED_TRACE(step.toStdString());
    ScriptedStartupServices scripted;
    RecordingNavigator shown;
    scripted.failOnce(step, QStringLiteral("步骤失败"));
    auto startup = std::make_shared<SplashStartup>(scripted, shown, telemetry, clock);
    runUntilDone(startup->start());
    EXPECT_TRUE(startup->state().hasError);
    EXPECT_TRUE(startup->state().status.startsWith(QStringLiteral("初始化失败：")));
    EXPECT_EQ(scripted.trackedErrors, QStringList{QStringLiteral("步骤失败")});
    EXPECT_EQ(scripted.gpuReportFlushes, 1);
    EXPECT_TRUE(shown.shown.isEmpty());

    const qsizetype firstRun = scripted.calls.size();
    runUntilDone(startup->retry());
    QStringList again = scripted.calls.mid(firstRun);
    again.removeAll(QStringLiteral("resetModels"));
    // The retry starts where the failing call's step begins (the version step reads the package first).
    const QString firstAgain = step == QStringLiteral("writeVersionInfo") ? QStringLiteral("packageInfo") : step;
    EXPECT_EQ(again, kAllSteps.mid(kAllSteps.indexOf(firstAgain)));
    EXPECT_FALSE(startup->state().hasError);
    EXPECT_EQ(shown.shown, QStringList{QStringLiteral("login")});
  }
}

TEST_F(SplashStartupTest, ARetryOfTheModelsResetsTheModelManagerFirst) {
  services.failOnce(QStringLiteral("prepareModels"));
  auto startup = makeStartup();
  runUntilDone(startup->start());
  EXPECT_FALSE(services.calls.contains(QStringLiteral("resetModels")));
  const qsizetype firstRun = services.calls.size();
  runUntilDone(startup->retry());
  EXPECT_EQ(services.calls.mid(firstRun, 2), (QStringList{QStringLiteral("resetModels"), QStringLiteral("prepareModels")}));
}

TEST_F(SplashStartupTest, TheLaunchDurationIncludesTheTimeBeforeARetry) {
  services.failOnce(QStringLiteral("initTelemetry"));
  auto startup = makeStartup();
  clock->advanceBy(1000);
  runUntilDone(startup->start());
  clock->advanceBy(2500);
  runUntilDone(startup->retry());
  ASSERT_EQ(telemetry.named(QStringLiteral("app_launch")).size(), 1);
  const RecordedTrackEvent launch = telemetry.named(QStringLiteral("app_launch")).at(0);
  EXPECT_EQ(launch.moduleCode, QStringLiteral("app"));
  EXPECT_EQ(launch.fields.durationMs, 2500);
  EXPECT_EQ(launchProps().value(QStringLiteral("launch_duration_ms")).toInteger(), 2500);
}

TEST_F(SplashStartupTest, ShowsDownloadAndLoadProgressWhileTheModelsArePrepared) {
  std::vector<SplashState> seen;
  services.duringModels = [&](const ModelPrepareCallbacks& callbacks) {
    callbacks.downloadProgress(0.25, QStringLiteral("25% 10MB/40MB"));
    callbacks.loadProgress(0.426);
    callbacks.loadProgress(1.7);
    callbacks.status(QStringLiteral("正在加载模型"));
  };
  auto startup = makeStartup();
  QObject::connect(startup.get(), &SplashStartup::changed, [&] { seen.push_back(startup->state()); });
  runUntilDone(startup->start());

  const auto find = [&](auto predicate) {
    const auto it = std::find_if(seen.begin(), seen.end(), predicate);
    return it == seen.end() ? std::optional<SplashState>() : std::optional<SplashState>(*it);
  };
  const auto downloading = find([](const SplashState& s) { return s.isDownloading; });
  ASSERT_TRUE(downloading);
  EXPECT_EQ(downloading->status, QStringLiteral("正在下载模型文件..."));
  EXPECT_EQ(downloading->progressText, QStringLiteral("25% 10MB/40MB"));
  EXPECT_DOUBLE_EQ(downloading->downloadProgress, 0.25);

  const auto loading = find([](const SplashState& s) { return s.isLoading && s.loadProgress < 1; });
  ASSERT_TRUE(loading);
  EXPECT_FALSE(loading->isDownloading);
  EXPECT_EQ(loading->status, QStringLiteral("正在准备AI引擎，请稍候..."));
  EXPECT_EQ(loading->progressText, QStringLiteral("43%"));
  const auto overfull = find([](const SplashState& s) { return s.isLoading && s.loadProgress > 1; });
  ASSERT_TRUE(overfull);
  EXPECT_EQ(overfull->progressText, QStringLiteral("100%"));

  const auto status = find([](const SplashState& s) { return s.status == QStringLiteral("正在加载模型"); });
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->isLoading);
  EXPECT_FALSE(status->progressText.has_value());
}

TEST_F(SplashStartupTest, NothingIsShownOrNavigatedOnceThePageIsGone) {
  auto startup = makeStartup();
  int redraws = 0;
  int redrawsAtUnmount = -1;
  services.duringModels = [&](const ModelPrepareCallbacks& callbacks) {
    redrawsAtUnmount = redraws;
    startup->unmount();
    callbacks.status(QStringLiteral("late"));
    callbacks.loadProgress(0.5);
  };
  QObject::connect(startup.get(), &SplashStartup::changed, [&] { ++redraws; });
  runUntilDone(startup->start());
  EXPECT_GT(redrawsAtUnmount, 0);
  EXPECT_EQ(redraws, redrawsAtUnmount);
  EXPECT_NE(startup->state().status, QStringLiteral("late"));
  EXPECT_FALSE(startup->state().isLoading);
  EXPECT_TRUE(navigator.shown.isEmpty());
  EXPECT_TRUE(telemetry.named(QStringLiteral("app_launch")).isEmpty());
}

}  // namespace
