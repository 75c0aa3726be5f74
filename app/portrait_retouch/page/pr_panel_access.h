// What a panel offers the sections it hosts: the shown state, the disabled flag, the original histogram
// and the three change operations.
#pragma once

#include <functional>

#include "portrait_retouch/page/pr_change_protocol.h"
#include "portrait_retouch/page/pr_histogram_data.h"

struct PrPanelAccess {
  PrChangeProtocol* protocol = nullptr;
  std::function<bool()> disabled;
  std::function<PrHistogramPtr()> originalHistogram;

  const PrAdjustStatePtr& shown() const { return protocol->shown(); }
};
