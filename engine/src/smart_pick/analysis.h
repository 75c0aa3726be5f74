// The smart-pick analysis of one photo: closed eyes, blur, over- and under-exposure and the duplicate hash,
// each run only when its check is on. Body of the bridge function spAnalyzeImageForSmartPick.
#pragma once

#include <expected>
#include <string>

#include "bridge/records/smart_pick.h"
#include "runtime/engine_error.h"

namespace engine {

// A camera RAW file is developed within 2048 × 2048 (its exposure measured on a linear copy within 512 × 512),
// any other photo opened as it is. Errors: the decoder's or the development's, "RAW → WorkingRgb: {}",
// "人脸检测模型未加载" when a face-based check is on without the detector, and those of the detector and
// of the eye-state check. Blur, exposure and hash never fail.
std::expected<bridge::SpSmartPickAnalysisOutput, EngineError> analyze_image_for_smart_pick(
    std::string path, bridge::SpSmartPickAnalysisParams params);

}  // namespace engine
