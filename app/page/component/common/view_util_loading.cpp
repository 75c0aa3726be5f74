/*
 * Keeps one process-wide record of a reference count, the overlay widget, the cancel handler and
 * the text and progress to show. Acquiring raises the count, replaces the contents and creates or
 * refreshes the overlay; releasing lowers the count and removes the overlay at 0. The setters
 * change the record first and then push it to the widget, so the record stays right even while
 * there is no widget. The shorthands and the scoped hold are thin layers over these calls.
 */
#include "page/component/common/view_util_loading.h"

#include "page/component/common/loading_overlay.h"
#include "utils/app_overlay_context.h"

namespace {

// The overlay's process-wide values: shared by every feature that shows it.
struct LoadingState {
  int count = 0;
  // Turns null by itself if the widget is destroyed elsewhere; the next acquire then builds a new
  // one.
  QPointer<LoadingOverlay> overlay;
  std::function<void()> onCancel;
  LoadingUi ui;
};

LoadingState& state() {
  static LoadingState loading;
  return loading;
}

void refreshOverlay() {
  LoadingState& loading = state();
  if (loading.overlay) loading.overlay->rebuild(loading.ui.message, loading.ui.progress, loading.onCancel);
}

// Shows the overlay over the home frame's window when there is one; without it the count still holds and
// the next acquire tries again.
void ensureOverlay() {
  LoadingState& loading = state();
  if (!loading.overlay) {
    QWidget* context = appOverlayContext();
    if (context == nullptr) return;
    // The overlay's callback gives back one reference, so with nested operations the overlay can
    // stay up after it.
    loading.overlay = new LoadingOverlay(context->window(), [] { ViewUtilLoading::release(); });
  }
  refreshOverlay();
}

void removeOverlay() {
  LoadingState& loading = state();
  if (loading.overlay) {
    // Hidden at once, since the deletion waits for the event loop.
    loading.overlay->hide();
    loading.overlay->deleteLater();
  }
  // Cleared here because the old widget still exists until then; an acquire straight after must
  // build a new overlay, not reuse the one about to be deleted.
  loading.overlay = nullptr;
  // Also frees whatever the handler had captured.
  loading.onCancel = nullptr;
  loading.ui = LoadingUi{};
}

}  // namespace

LoadingUi LoadingUi::copyWith(const QString& newMessage, std::optional<double> newProgress) const {
  // No new progress means keep the old one, so this cannot turn a fraction back into an endless
  // ring; a new acquire can.
  return LoadingUi{newMessage, newProgress ? newProgress : progress};
}

LoadingProgressStep loadingCountStep(const QString& message, int done, int total) {
  // Avoids a division by zero: with done 0 and total 0 the fraction is 0 / 1 = 0 and the text gets
  // no suffix. For 3 of 12 the suffix is "3/12" and the fraction 0.25.
  const int bound = total > 0 ? total : 1;
  const int clampedDone = std::min(std::max(done, 0), bound);
  const QString suffix = total < 1 ? QString() : QStringLiteral("%1/%2").arg(done).arg(total);
  const QString text = suffix.isEmpty() ? message : message + QLatin1Char(' ') + suffix;
  return {text, static_cast<double>(clampedDone) / bound};
}

// For example, 37.5 gives 0.375, 150 gives 1 and -5 gives 0.
double loadingPhaseFraction(double percent) { return std::min(100.0, std::max(0.0, percent)) / 100.0; }

void ViewUtilLoading::acquire(LoadingAcquireOptions options) {
  LoadingState& loading = state();
  // Counted before the overlay is tried, so the matching release balances even when no window was
  // there to show it.
  ++loading.count;
  // Replaced as a whole: the progress of an outer operation does not carry over into a nested one.
  loading.ui = LoadingUi{options.message, options.progress};
  loading.onCancel = std::move(options.onCancel);  // none removes an earlier cancel button
  ensureOverlay();
}

void ViewUtilLoading::release() {
  LoadingState& loading = state();
  // A surplus release is ignored, so the count never goes below 0.
  if (loading.count == 0) return;
  // From 2 to 1 the overlay stays and goes on showing the latest contents; the outer operation's
  // message is not restored.
  if (--loading.count == 0) removeOverlay();
}

void ViewUtilLoading::releaseAll() {
  state().count = 0;
  removeOverlay();
}

void ViewUtilLoading::setMessage(const QString& message) {
  LoadingState& loading = state();
  if (loading.count == 0) return;
  loading.ui = loading.ui.copyWith(message);
  refreshOverlay();
}

void ViewUtilLoading::setProgress(const QString& message, double progress) {
  LoadingState& loading = state();
  if (loading.count == 0) return;
  loading.ui = loading.ui.copyWith(message, progress);
  refreshOverlay();
}

int ViewUtilLoading::referenceCount() { return state().count; }
LoadingUi ViewUtilLoading::ui() { return state().ui; }
bool ViewUtilLoading::hasCancelHandler() { return static_cast<bool>(state().onCancel); }
QWidget* ViewUtilLoading::overlay() { return state().overlay.data(); }

void ViewUtilLoading::showLoading(const QString& message) { acquire(LoadingAcquireOptions{message, nullptr, std::nullopt}); }

void ViewUtilLoading::hideLoading() { release(); }

std::function<void(const QString&)> ViewUtilLoading::showLoadingWithProgress(const QString& message,
                                                                              std::function<void()> onCancel) {
  acquire(LoadingAcquireOptions{message, std::move(onCancel), std::nullopt});
  // Captures nothing and works on the shared record, so it holds no pointer to the overlay.
  return [](const QString& newMessage) { setMessage(newMessage); };
}

std::function<void(int, int)> ViewUtilLoading::showLoadingWithProgressBar(const QString& message) {
  acquire(LoadingAcquireOptions{message, nullptr, 0.0});
  // Keeps its own copy of the message, which is the base text for each step.
  return [message](int done, int total) {
    const LoadingProgressStep step = loadingCountStep(message, done, total);
    setProgress(step.message, step.progress);
  };
}

std::function<void(double, const QString&)> ViewUtilLoading::showLoadingBarPhases(std::function<void()> onCancel) {
  // Starts at 0 with an empty message; the first phase call supplies the text.
  acquire(LoadingAcquireOptions{QString(), std::move(onCancel), 0.0});
  return [](double percent, const QString& message) { setProgress(message, loadingPhaseFraction(percent)); };
}

LoadingOverlayHold::LoadingOverlayHold(LoadingAcquireOptions options) { ViewUtilLoading::acquire(std::move(options)); }
LoadingOverlayHold::LoadingOverlayHold(const QString& message) { ViewUtilLoading::acquire(LoadingAcquireOptions{message, nullptr, std::nullopt}); }
LoadingOverlayHold::~LoadingOverlayHold() { ViewUtilLoading::release(); }
