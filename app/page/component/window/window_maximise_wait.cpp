/*
 * Awaits one shared completion that the maximised signal, the window's destruction or a timer can
 * end, then asks the window itself for the answer.
 */
#include "page/component/window/window_maximise_wait.h"

#include <memory>

#include "page/component/window/main_window_control.h"
#include "utils/app_clock.h"
#include "utils/shared_completion.h"

QCoro::Task<bool> maximizeWithin(QPointer<MainWindowControl> window, AppClock& clock, qint64 limitMs) {
  if (!window) co_return false;
  if (window->isMaximized()) co_return true;
  auto done = std::make_shared<SharedCompletion>();
  // Context of both connections: it lives in the coroutine's frame, so they end with the wait.
  QObject connections;
  // Later: the wait ends from the event loop, not inside the window's signal.
  QObject::connect(window.data(), &MainWindowControl::maximized, &connections, [done] { SharedCompletion::completeLater(done); });
  QObject::connect(window.data(), &QObject::destroyed, &connections, [done] { SharedCompletion::completeLater(done); });
  // Asked after connecting, so a signal sent during this call is not missed.
  window->maximize();
  const std::unique_ptr<AppTimer> limit = clock.singleShot(limitMs, [done] { done->complete(); });
  co_await SharedCompletion::wait(done);
  // The window may have been destroyed during the wait, so the pointer is tested again.
  co_return window && window->isMaximized();
}
