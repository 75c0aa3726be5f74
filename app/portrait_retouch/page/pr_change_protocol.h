// How a panel's edits reach the page: a drag holds one pending state and sends it once at its end; a
// change without a drag is sent at once. Both end with the commit. A new state from the page (a different
// object) drops the pending one.
#pragma once

#include <functional>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"

struct PrPanelCallbacks {
  std::function<void(PrAdjustStatePtr)> onStateChanged;
  std::function<void()> onChangeCommitted;
};

class APP_EXPORT PrChangeProtocol {
 public:
  PrChangeProtocol(PrAdjustStatePtr state, PrPanelCallbacks callbacks, std::function<void()> redraw);

  // What the panel shows: the pending state of a drag, else the page's.
  const PrAdjustStatePtr& shown() const { return _pending ? _pending : _state; }
  bool hasPending() const { return static_cast<bool>(_pending); }

  void preview(PrAdjustStatePtr state);
  void commitPending();
  void applyImmediate(PrAdjustStatePtr state);
  // The page's state; the pending one is dropped only when this is a different object.
  void setPageState(PrAdjustStatePtr state);

 private:
  PrAdjustStatePtr _state;
  PrAdjustStatePtr _pending;
  PrPanelCallbacks _callbacks;
  std::function<void()> _redraw;
};
