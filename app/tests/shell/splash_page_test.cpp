// The splash screen over a scripted start-up: a solid area until the window has the splash frame, then
// the status line, the retry button after a failure (which resumes the start-up), and the version line.
// The ready screen is saved as a picture for review.
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "controller/app_exit.h"
#include "controller/splash_startup.h"
#include "data/app_database.h"
#include "data/database_fixtures.h"
#include "page/component/window/desktop_window.h"
#include "page/component/window/main_window_control.h"
#include "page/splash/splash_page.h"
#include "run_until_done.h"
#include "scripted_startup_services.h"
#include "support/manual_clock.h"
#include "support/recording_telemetry.h"
#include "utils/method_channel.h"
#include "vexilo_test_paths.h"

namespace {

class NoExit final : public AppExit {
 public:
  void exitApp() override {}
  std::expected<void, QString> restartApp() override { return {}; }
};

class SplashPageTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(300, 200);
    window.show();
    channels.setHandler(QString::fromLatin1(host_channels::kWindowLayout), [this](const QString&, const QVariant& arguments) {
      ++frameCalls;
      const QVariantMap map = arguments.toMap();
      window.setMinimumSize(0, 0);
      window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      window.resize(std::lround(map.value(QStringLiteral("width")).toDouble()),
                    std::lround(map.value(QStringLiteral("height")).toDouble()));
      return MethodReply::success();
    });
  }

  std::unique_ptr<SplashPage> makePage() {
    startup = std::make_shared<SplashStartup>(services, navigator, telemetry, clock);
    auto page = std::make_unique<SplashPage>(
        SplashPageDeps{startup, &desktop, &control, &database, &exit}, &window);
    page->resize(window.size());
    return page;
  }

  QStringList visibleTexts(QWidget& page) {
    QStringList texts;
    for (QLabel* label : page.findChildren<QLabel*>())
      if (label->isVisibleTo(&page) && !label->text().isEmpty()) texts.append(label->text());
    return texts;
  }

  QWidget window;
  MethodChannels channels;
  MainWindowControl control{&window};
  DesktopWindow desktop{control, channels};
  QTemporaryDir dir;
  AppDatabase database{test_database::testConfig(dir.path())};
  NoExit exit;
  ScriptedStartupServices services;
  RecordingNavigator navigator;
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<SplashStartup> startup;
  int frameCalls = 0;
};

TEST_F(SplashPageTest, ShowsItsContentOnlyOnceTheWindowHasTheSplashFrame) {
  auto page = makePage();
  EXPECT_FALSE(page->windowReady());
  EXPECT_TRUE(visibleTexts(*page).isEmpty()) << "only the solid area before the frame is set";
  page->show();  // begins by itself
  EXPECT_TRUE(navigator.shown.isEmpty()) << "the start-up waits behind the first frame";
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(frameCalls, 1);
  EXPECT_EQ(window.size(), QSize(780, 480));
  EXPECT_TRUE(page->windowReady());
  EXPECT_EQ(navigator.shown, QStringList{QStringLiteral("login")});
  const QStringList texts = visibleTexts(*page);
  EXPECT_TRUE(texts.contains(QStringLiteral("墨岚册-DErez")));
  EXPECT_TRUE(texts.contains(QStringLiteral("AI引擎已就绪")));
  EXPECT_TRUE(texts.contains(QStringLiteral("版本 2.3.4")));

  const QString folder = QDir(QString::fromStdString(vexilo::test_path("VEXILO_TEST_OUTPUT_DIR"))).filePath(QStringLiteral("screenshots"));
  ASSERT_TRUE(QDir().mkpath(folder));
  page->resize(window.size());
  EXPECT_TRUE(page->grab().save(QDir(folder).filePath(QStringLiteral("splash_ready.png"))));
}

TEST_F(SplashPageTest, AFailureShowsTheRetryButtonWhichResumesTheStartUp) {
  services.failOnce(QStringLiteral("prepareModels"), QStringLiteral("模型准备失败"));
  window.resize(780, 480);
  auto page = makePage();
  page->show();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(frameCalls, 0) << "a window that already has the splash frame is left as it is";
  auto* retry = page->findChild<QPushButton*>();
  ASSERT_NE(retry, nullptr);
  EXPECT_TRUE(retry->isVisibleTo(page.get()));
  EXPECT_TRUE(page->statusText().startsWith(QStringLiteral("初始化失败：")));
  retry->click();
  EXPECT_FALSE(retry->isVisibleTo(page.get()));
  EXPECT_EQ(navigator.shown, QStringList{QStringLiteral("login")});
  EXPECT_EQ(services.calls.count(QStringLiteral("loadEngineLibrary")), 1);
}

}  // namespace
