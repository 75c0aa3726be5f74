/*
 * Each change to what shown() returns is followed by the redraw function, which must be set; the
 * two page callbacks may be empty.
 */
#include "portrait_retouch/page/pr_change_protocol.h"

PrChangeProtocol::PrChangeProtocol(PrAdjustStatePtr state, PrPanelCallbacks callbacks, std::function<void()> redraw)
    : _state(std::move(state)), _callbacks(std::move(callbacks)), _redraw(std::move(redraw)) {}

void PrChangeProtocol::preview(PrAdjustStatePtr state) {
  _pending = std::move(state);
  _redraw();
}

void PrChangeProtocol::commitPending() {
  if (_pending) {
    PrAdjustStatePtr sent = std::move(_pending);
    // Cleared before the callbacks run, so a page that answers at once through setPageState()
    // finds no drag pending. Until it answers, the redraw shows the old page state.
    _pending.reset();
    _redraw();
    if (_callbacks.onStateChanged) _callbacks.onStateChanged(std::move(sent));
  }
  if (_callbacks.onChangeCommitted) _callbacks.onChangeCommitted();
}

void PrChangeProtocol::applyImmediate(PrAdjustStatePtr state) {
  if (_pending) {
    _pending.reset();
    _redraw();
  }
  if (_callbacks.onStateChanged) _callbacks.onStateChanged(std::move(state));
  if (_callbacks.onChangeCommitted) _callbacks.onChangeCommitted();
}

void PrChangeProtocol::setPageState(PrAdjustStatePtr state) {
  if (state == _state) return;
  _state = std::move(state);
  _pending.reset();
  _redraw();
}
