/*
 * Brings the main window to its home size and then fills the frame with the title bar, the
 * navigation pane and the floating poster. Preparation is a coroutine started by the constructor;
 * it ends in reveal(), which builds the content once, and then wakes those waiting in
 * windowPrepared(). From there the controller's change signal drives updates: the title bar is
 * refreshed in place and the poster is created, replaced or removed. Code that resumes after a
 * wait or runs from a callback holds guarded pointers, because the frame, the window or the
 * controller may be gone by then.
 */
#include "page/home/app_home_frame.h"

#include <QDebug>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "controller/app_controller.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/common/teaching_tip.h"
#include "page/component/window/main_window_control.h"
#include "page/component/window/title_bar.h"
#include "page/component/window/window_maximise_wait.h"
#include "page/home/home_theme.h"
#include "page/home/title_bar/home_avatar.h"
#include "page/home/title_bar/promo_clicks.h"
#include "page/home/title_bar/seed_float_button.h"
#include "page/home/title_bar/title_bar_rules.h"
#include "routes/service_registry.h"
#include "service/tracking/crash_hooks.h"
#include "utils/app_clock.h"
#include "utils/app_overlay_context.h"
#include "utils/shared_completion.h"

namespace {
constexpr int kSeedFloatBottom = 20;
constexpr int kNoticeSeconds = 5;
}

// The task is not awaited, but a QCoro task starts running at once. With a saved frame that was
// not maximised nothing suspends, so the content is already built when the constructor returns.
// The completion object must therefore exist before the body runs.
AppHomeFrame::AppHomeFrame(AppHomeFrameDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)), _prepared(std::make_shared<SharedCompletion>()) {
  registerAppOverlayContext(this);
  prepareWindow();
}

// Takes back the sign-out handler and wakes waiters, who would otherwise hang if the frame goes
// before its preparation has ended.
AppHomeFrame::~AppHomeFrame() {
  if (_deps.setSignOutHandler) _deps.setSignOutHandler({});
  _prepared->complete();
}

QCoro::Task<> AppHomeFrame::windowPrepared() { co_await SharedCompletion::wait(_prepared); }

// The completion is held by a shared pointer of its own, so it can be completed even if the frame
// was deleted during the wait. reveal() comes before complete(), so that waiters find the content
// in place.
QCoro::Task<> AppHomeFrame::prepareWindow() {
  QPointer<AppHomeFrame> self = this;
  std::shared_ptr<SharedCompletion> prepared = _prepared;
  std::exception_ptr failure;
  try {
    co_await shapeWindow();
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  // A failed preparation still reveals the frame.
  if (self) reveal();
  prepared->complete();
  if (!failure) co_return;
  // Nobody awaits the preparation: its failure goes to the app's handler of uncaught errors.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    qCritical() << "home window preparation failed:" << error.what();
    CrashHooks::reportEventException(error, nullptr, nullptr);
  }
}

// After its wait this uses only locals and static constants, never a member, so deleting the frame
// meanwhile does no harm.
QCoro::Task<> AppHomeFrame::shapeWindow() {
  QPointer<MainWindowControl> window = _deps.chrome.window;
  // prepareWindow() catches this, still reveals the frame and then reports the error.
  if (!window) throw std::runtime_error("主窗口不存在，无法准备首页窗口");
  window->setResizable(true);
  window->setMaximizable(true);
  window->setMovable(true);
  const std::optional<MainWindowFrame> saved = _deps.savedWindowFrame ? _deps.savedWindowFrame() : std::nullopt;
  // The minimum is set before the saved geometry is applied, and keepOnScreen() comes last so that
  // it judges the final size. Nothing is awaited on this path.
  if (saved && !saved->maximized) {
    window->setMinimumSize(kHomeMinimum);
    window->placeAt(saved->geometry);
    window->keepOnScreen();
    co_return;
  }
  // The smaller minimum of 780 × 480 holds only during the wait for the maximise; the home minimum
  // of 1400 × 720 follows once that wait is over.
  window->setMinimumSize(kPreparingMinimum);
  std::shared_ptr<AppClock> clock = _deps.clock ? _deps.clock : systemAppClock();
  co_await maximizeWithin(window, *clock, kMaximiseWaitMs);
  // The guarded pointer is tested again because the window may have been destroyed during the
  // wait.
  if (!window) throw std::runtime_error("主窗口已关闭，无法准备首页窗口");
  window->setMinimumSize(kHomeMinimum);
  // A window manager that did not maximise leaves the splash's place: the larger frame is brought on screen.
  window->keepOnScreen();
}

// The flag is set before anything is built, and showGpuTip() relies on it. The tip is scheduled
// after buildContent() because it needs the avatar in the title bar.
void AppHomeFrame::reveal() {
  if (_windowReady) return;
  _windowReady = true;
  buildContent();
  update();
  scheduleGpuTip();
  showNotice();
}

void AppHomeFrame::showNotice() {
  if (!_deps.takeNotice) return;
  const std::optional<QString> notice = _deps.takeNotice();
  if (!notice) return;
  OverlayViewUtil(this, _deps.clock ? _deps.clock : systemAppClock())
      .showInfoBar({.content = *notice, .title = {}, .severity = InfoBarSeverity::Warning, .seconds = kNoticeSeconds});
}

void AppHomeFrame::buildContent() {
  ServiceRegistry& registry = *_deps.registry;
  // A controller left registered (the same account's frame built again) stays. It may outlive this frame,
  // so its view is the app-wide one.
  std::shared_ptr<AppClock> clock = _deps.clock ? _deps.clock : systemAppClock();
  AppController* registered = registry.put(std::make_unique<AppController>(
      this, *_deps.services, *_deps.title.telemetry, std::make_shared<OverlayViewUtil>(nullptr, std::move(clock))));
  // Signed out while starting: the router is already on its way to the login page.
  if (!registered) return;
  AppController& controller = *registered;
  _controller = registered;
  if (_deps.setSignOutHandler) {
    QPointer<ServiceRegistry> registryRef = &registry;
    // Captures the registry instead of the frame or the controller and looks the controller up at
    // the time of the call, so a sign-out reaches whichever one is registered then.
    _deps.setSignOutHandler([registryRef] {
      if (!registryRef) return;
      if (AppController* app = registryRef->find<AppController>()) app->logout();
    });
  }
  _content = new QWidget(this);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _navPane = new CustomAppNavPane(controller, *_deps.title.telemetry, _deps.tools, _deps.panes, _content);
  column->addWidget(_navPane, 1);
  // The frame itself has no layout, so the content is sized by hand here and again in
  // resizeEvent(). The explicit show() is needed because a child added to a visible parent stays
  // hidden.
  _content->setGeometry(rect());
  _content->show();
  rebuildTitle();
  syncSeedFloat();
  connect(&controller, &AppController::changed, this, [this] {
    rebuildTitle();
    syncSeedFloat();
  });
}

// Needs _content, whose layout receives the bar. The first call builds it; later calls only
// refresh both halves.
void AppHomeFrame::rebuildTitle() {
  if (!_controller) return;
  // Refreshed in place: the avatar keeps anchoring the tips and menus opened at it.
  if (_titleBar) {
    _leading->refresh(*_controller);
    _trailing->refresh(*_controller);
    return;
  }
  _leading = new HomeTitleLeading(*_controller, _deps.title);
  _trailing = new HomeTitleTrailing(*_controller, _deps.title);
  _titleBar = new TitleBar(_deps.chrome, _leading, _trailing, true, _content);
  // Index 0 puts the bar above the navigation pane, which was added to the column earlier.
  static_cast<QVBoxLayout*>(_content->layout())->insertWidget(0, _titleBar);
}

// Brings the poster in line with the controller: drop it if it is unwanted or its icon changed,
// create it if missing, then apply the collapsed state and the position. The configuration is
// dereferenced only once showsSeedFloat() has agreed.
void AppHomeFrame::syncSeedFloat() {
  if (!_controller) return;
  const auto& config = _controller->seedEnableConfig();
  const bool wanted = showsSeedFloat(config, _controller->photog());
  // A new poster image starts a new poster (and its measuring) from the default height.
  if (_seedFloat && (!wanted || _seedFloatIcon != config->icon)) {
    // Deletion is deferred because the change may have been set off by a callback of this very
    // button, which must be able to return first.
    _seedFloat->deleteLater();
    _seedFloat = nullptr;
  }
  if (!wanted) return;
  if (!_seedFloat) {
    QPointer<AppController> app = _controller;
    SeedFloatCallbacks callbacks{
        .onCollapse = [app] { if (app) app->collapseSeedFloat(); },
        .onExpand = [app] { if (app) app->expandSeedFloat(); },
        .onOpenPoster =
            [app, urls = _deps.title.urls, url = config->url] {
              if (!app || !urls) return;
              const std::optional<qint64> id = app->photog() ? std::optional(app->photog()->id) : std::nullopt;
              openSeedPoster(*urls, url, id);
            },
    };
    _seedFloat = new SeedFloatButton(*config, _controller->seedFloatCollapsed(), std::move(callbacks),
                                     _deps.title.images, this);
    _seedFloatIcon = config->icon;
    connect(_seedFloat, &SeedFloatButton::geometryWanted, this, &AppHomeFrame::placeSeedFloat);
    _seedFloat->show();
  }
  _seedFloat->setCollapsed(_controller->seedFloatCollapsed());
  placeSeedFloat();
}

void AppHomeFrame::placeSeedFloat() {
  if (!_seedFloat) return;
  // Flush with the right edge and 20 pixels above the bottom: in a 1400 × 720 frame a 200 × 100
  // button lands at (1200, 600). raise() keeps it above the content.
  _seedFloat->move(width() - _seedFloat->width(), height() - kSeedFloatBottom - _seedFloat->height());
  _seedFloat->raise();
}

// A hook that is not set counts as no reason for the tip: both must be present, the preference off
// and an adapter found.
bool AppHomeFrame::gpuTipApplies() const {
  const bool accelerationOff = _deps.gpuPrefForLoad && !_deps.gpuPrefForLoad();
  return accelerationOff && _deps.gpuAdapterPresent && _deps.gpuAdapterPresent();
}

void AppHomeFrame::scheduleGpuTip() {
  if (!gpuTipApplies()) return;
  // After the content has been laid out, so the tip finds the avatar where it is drawn.
  QTimer::singleShot(0, this, &AppHomeFrame::showGpuTip);
}

void AppHomeFrame::showGpuTip() {
  // _trailing is null when buildContent() stopped early for lack of a controller. The condition is
  // asked again below because the preference may have changed since scheduling.
  if (_gpuTipShown || !_windowReady || !_trailing) return;
  if (!gpuTipApplies()) return;
  _gpuTipShown = true;
  _gpuTip = TeachingTip::showFor(_trailing->avatar(), QStringLiteral("当前未开启 GPU 加速"),
                                 QStringLiteral("可在设置中开启 GPU 加速。"));
}

void AppHomeFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(home_theme::kEmptyArea));
}

void AppHomeFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizes can arrive before the content exists, while the window is still being prepared.
  if (_content) _content->setGeometry(rect());
  placeSeedFloat();
}
