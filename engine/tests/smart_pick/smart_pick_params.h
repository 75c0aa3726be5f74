// Analysis parameters for the smart-pick tests.
#pragma once

#include <cstdint>

#include "bridge/records/smart_pick.h"

namespace engine::testing {

// Only the exposure checks, each on or off at its own sensitivity index.
inline bridge::SpSmartPickAnalysisParams exposure_params(bool over, uint32_t over_sens, bool under,
                                                         uint32_t under_sens) {
  bridge::SpSmartPickAnalysisParams params;
  params.overexposure_enabled = over;
  params.overexposure_sensitivity = over_sens;
  params.underexposure_enabled = under;
  params.underexposure_sensitivity = under_sens;
  return params;
}

}  // namespace engine::testing
