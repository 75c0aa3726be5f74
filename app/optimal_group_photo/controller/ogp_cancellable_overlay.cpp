/*
 * Holds one reference of the shared loading overlay and gives it back through whichever comes
 * first: cancel, close() or the destructor. The open flag lives in a shared state that the cancel
 * handler sees only weakly, so a late cancel does nothing.
 */
#include "optimal_group_photo/controller/ogp_cancellable_overlay.h"

#include "page/component/common/view_util_loading.h"

OgpCancellableOverlay::OgpCancellableOverlay(std::function<void()> onCancel) {
  std::weak_ptr<State> weak = _state;
  ViewUtilLoading::acquire(LoadingAcquireOptions{QString(),
                                                 [weak, onCancel = std::move(onCancel)] {
                                                   const std::shared_ptr<State> state = weak.lock();
                                                   if (!state || !state->open) return;
                                                   // Cleared before onCancel runs, so a close() made
                                                   // from there doesn't release a second time.
                                                   state->open = false;
                                                   ViewUtilLoading::release();
                                                   if (onCancel) onCancel();
                                                 },
                                                 0.0});
}

OgpCancellableOverlay::~OgpCancellableOverlay() { close(); }

void OgpCancellableOverlay::setPercent(double percent, const QString& text) {
  if (_state->open) ViewUtilLoading::setProgress(text, loadingPhaseFraction(percent));
}

void OgpCancellableOverlay::close() {
  if (!_state->open) return;
  _state->open = false;
  ViewUtilLoading::release();
}
