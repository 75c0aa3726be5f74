// A ViewUtil that keeps the info bars it was asked to show.
#pragma once

#include <vector>

#include "utils/view_util.h"

class RecordingViewUtil final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.push_back(options); }
  std::vector<InfoBarOptions> bars;
};
