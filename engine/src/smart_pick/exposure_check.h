// The over- and under-exposure verdicts of one photo: the share of it in large, flat, blown-out (crushed)
// patches. The 8-bit route measures the decoded photo, the RAW route the linear development.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "bridge/records/smart_pick.h"
#include "image/decoded_image.h"
#include "image/raw/raw_linear.h"
#include "smart_pick/exposure_common.h"

namespace engine {

// Pixels whose luma (0..255) is at least (at most) the level of the sensitivity and whose 5 × 5 deviation is
// below its flatness bound.
std::vector<uint8_t> bright_flat_mask(std::span<const float> luma, std::span<const float> deviation,
                                      Sensitivity level);
std::vector<uint8_t> dark_flat_mask(std::span<const float> luma, std::span<const float> deviation, Sensitivity level);

// The 8-bit route, on a copy of at most 512 pixels on its long side. The path only names the photo in log
// lines. Never fails.
ExposureFlags smart_pick_exposure_check(const DecodedImage& photo, const std::string& path,
                                        const bridge::SpSmartPickAnalysisParams& params);
// The RAW route, on linear ProPhoto RGB that fits within 512 × 512 (raw_exposure.h).
ExposureFlags smart_pick_exposure_check(const LinearRgbF32& linear, const bridge::SpSmartPickAnalysisParams& params);

}  // namespace engine
