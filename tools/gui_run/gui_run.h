// A whole first run of the desktop program in this process, driven through its widgets: the local cloud
// stand-in and model host start, the host's window and the app layer come up on an empty data folder, the
// splash downloads and loads the models, the sign-in form is filled with a development number and code,
// and the run ends on the home frame with its rail. Any failed start-up ("初始化失败") ends it with an error.
// Run it on a real window system (Xvfb) after isolateUserFolders and with the host's application object.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class AppLauncher;
class CredentialStore;
class MainAppWindow;
class MethodChannels;
class PainterWarnings;
class QObject;
class QWidget;
class StandInProcess;

enum class GuiRunStage { Splash, Login, Home };

struct GuiRunOptions {
  QString sourceDir;  // the repository: its stand-ins and the models set-up placed under .deps
  std::chrono::milliseconds safety{std::chrono::minutes(2)};  // per stage
  QString mobileNumber = QStringLiteral("13800000000");
  QString code = QStringLiteral("123456");
  // Serve the public models set-up fitted (.deps/public_models) ahead of the stand-ins, as scripts/run.sh does.
  bool publicModels = false;
  // Remote picking possible on this machine: the cloud stand-in's configuration allows direct IPv6 connections
  // and its reachability ping connects, and the pick server names the loopback address ::1 as its own; its
  // servers listen on free ports (VEXILO_PICK_PORTS), which the ping and a client's browser are sent to.
  bool remotePicking = false;
  // Passed on to the model host after its folders and port, such as "--slow" and a model file's relative path.
  QStringList modelHostArguments = {};
  // Where the app keeps the session token; none: the desktop session's keyring.
  std::shared_ptr<CredentialStore> credentials = {};
  // Called at the splash while models download, at the ready sign-in page and at the home frame.
  std::function<void(GuiRunStage stage, QWidget& window)> onStage;
};

struct GuiRunReport {
  QStringList splashStatuses;  // every status line the splash showed, in order, repeats folded
  QStringList startupModelFiles;  // relative paths of the start-up model files
  QStringList missingModelFiles;  // those not in the downloaded model folder with the served size
  QStringList painterWarnings;    // Qt's warnings of a painter refused or used inactive, during the run
  QStringList clippedTexts;       // one-line texts of the splash cut by their labels, as seen
};

class GuiRun {
 public:
  explicit GuiRun(GuiRunOptions options);
  ~GuiRun();
  GuiRun(const GuiRun&) = delete;
  GuiRun& operator=(const GuiRun&) = delete;

  std::expected<GuiRunReport, QString> run();

 private:
  std::expected<void, QString> startStandIns();
  std::expected<void, QString> startApp();
  std::expected<void, QString> passSplash();
  std::expected<void, QString> signIn();
  std::expected<void, QString> reachHome();
  std::expected<void, QString> awaitBasicModels();
  std::expected<void, QString> checkHomeWindowFrame();
  void recordClippedTexts(const QWidget& page);
  std::expected<void, QString> checkDownloadedModels();
  std::optional<QString> startupFailure() const;
  void recordSplashStatus();
  QWidget* currentPage() const;
  void announce(GuiRunStage stage);

  GuiRunOptions _options;
  GuiRunReport _report;
  std::unique_ptr<PainterWarnings> _painterWarnings;  // first made, last gone: it outlives the app's handler
  std::unique_ptr<StandInProcess> _modelHost;
  std::unique_ptr<StandInProcess> _cloud;
  std::unique_ptr<MethodChannels> _channels;
  std::unique_ptr<MainAppWindow> _window;
  std::unique_ptr<AppLauncher> _launcher;
  std::unique_ptr<QObject> _watch;  // context of the splash status recorder
};
