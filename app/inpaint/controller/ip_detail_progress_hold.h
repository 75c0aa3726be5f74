// The loading overlay's hold of one import or run of the inpaint editor.
#pragma once

#include <functional>
#include <memory>

#include "inpaint/controller/ip_project_detail_state.h"

// An overlay hold that goes however its run ends, and not at all once the state or its view has gone.
struct IpProjectDetailState::ProgressHold {
  IpProjectDetailState* owner = nullptr;  // set while the overlay shows
  std::shared_ptr<bool> alive;
  std::function<void(int, int)> report;

  ProgressHold() = default;
  ProgressHold(const ProgressHold&) = delete;
  ProgressHold& operator=(const ProgressHold&) = delete;
  ~ProgressHold() {
    if (owner && *alive) owner->endProgressHold();
  }
  void begin(IpProjectDetailState& state, const QString& message) {
    report = state._view->beginProgress(message);
    ++state._progressHolds;
    owner = &state;
    alive = state._alive;
  }
  void progress(int done, int total) const {
    if (owner && *alive && owner->_progressHolds > 0 && report) report(done, total);
  }
};
