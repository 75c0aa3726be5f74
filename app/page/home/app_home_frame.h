// The home frame: prepares the window (resizable, movable, maximisable, maximised, at least 1400 × 720)
// behind a plain dark area, then registers the home controller and shows the title bar over the rail and
// the current pane, with the seed-user poster floating at the right edge. With GPU acceleration off on a
// machine that has a GPU adapter it points the user at the setting once, from the avatar.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "data/main_window_frame_memory.h"
#include "page/component/window/window_chrome.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/home_dialog_hooks.h"
#include "page/home/home_title_content.h"
#include "page/home/home_tools.h"

class AppClock;
class AppController;
class AppHomeServices;
class ServiceRegistry;
class SeedFloatButton;
class TeachingTip;
class TitleBar;

struct AppHomeFrameDeps {
  ServiceRegistry* registry = nullptr;
  AppHomeServices* services = nullptr;
  std::shared_ptr<AppClock> clock;
  WindowChrome chrome;
  HomeTitleDeps title;  // telemetry, links, dialogs and images of the title bar
  HomeToolHooks tools;
  HomePaneFactory panes;
  // The GPU preference for loading models (on when the user never chose).
  std::function<bool()> gpuPrefForLoad;
  // Whether the engine found a GPU adapter (none: no adapter). Without one the GPU tip would advise what
  // the machine cannot do.
  std::function<bool()> gpuAdapterPresent;
  // Where the cloud client's sign-out goes while this frame is up; given an empty function on the way out.
  std::function<void(std::function<void()>)> setSignOutHandler;
  // The window as the user last left it; none (or no answer): the window is maximised.
  std::function<std::optional<MainWindowFrame>()> savedWindowFrame;
  // A warning to show once the content is shown (the sign-in kept for this run only), given once.
  std::function<std::optional<QString>()> takeNotice;
};

class APP_EXPORT AppHomeFrame : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kPreparingMinimum{780, 480};
  static constexpr QSize kHomeMinimum{1400, 720};
  // How long the window manager is given to carry out the maximise.
  static constexpr int kMaximiseWaitMs = 2000;

  explicit AppHomeFrame(AppHomeFrameDeps deps, QWidget* parent = nullptr);
  ~AppHomeFrame() override;

  bool windowReady() const { return _windowReady; }
  bool gpuTipShown() const { return _gpuTipShown; }
  QPointer<TeachingTip> gpuTip() const { return _gpuTip; }
  TitleBar* titleBar() const { return _titleBar; }
  HomeTitleTrailing* titleTrailing() const { return _trailing; }
  HomeTitleLeading* titleLeading() const { return _leading; }
  CustomAppNavPane* navPane() const { return _navPane; }
  SeedFloatButton* seedFloat() const { return _seedFloat; }
  // Completes when the window preparation has ended (the content is shown then).
  QCoro::Task<> windowPrepared();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> prepareWindow();
  QCoro::Task<> shapeWindow();
  void reveal();
  void buildContent();
  void rebuildTitle();
  void syncSeedFloat();
  void placeSeedFloat();
  bool gpuTipApplies() const;
  void scheduleGpuTip();
  void showNotice();
  void showGpuTip();

  AppHomeFrameDeps _deps;
  QPointer<AppController> _controller;
  bool _windowReady = false;
  bool _gpuTipShown = false;
  QPointer<TeachingTip> _gpuTip;
  std::shared_ptr<class SharedCompletion> _prepared;
  QWidget* _content = nullptr;
  TitleBar* _titleBar = nullptr;
  HomeTitleLeading* _leading = nullptr;
  HomeTitleTrailing* _trailing = nullptr;
  CustomAppNavPane* _navPane = nullptr;
  SeedFloatButton* _seedFloat = nullptr;
  QString _seedFloatIcon;
};
