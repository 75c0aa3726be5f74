// From the recognised blocks of a photo to the texts that naming uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text_recognition/ocr_types.h"

namespace engine {

// A single character read with a lower score is too often noise.
inline constexpr float kSingleCharacterMinScore = 0.35f;

// Texts by text score, highest first (ties in detector order); blank texts and low-scored single characters
// dropped. Kept texts are returned as recognised, surrounding blanks included. `path` is for log lines.
std::vector<std::string> filter_ocr_texts(std::vector<OcrTextBlock> blocks, std::string_view path);

}  // namespace engine
