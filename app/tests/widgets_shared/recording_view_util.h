// A ViewUtil that keeps the info bars it was asked to show and counts the releases of the loading overlay.
#pragma once

#include <vector>

#include "utils/view_util.h"

class RecordingViewUtil final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.push_back(options); }
  void releaseAllLoading() override { ++loadingReleases; }
  std::vector<InfoBarOptions> bars;
  int loadingReleases = 0;
};
